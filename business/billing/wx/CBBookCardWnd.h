// 抄表卡: per customer of a card book two years of monthly readings and
// reading days, the book's customers listed on the left; the book, the kind
// of meters and the years chosen in dialog 992.
#pragma once
#include <wx/choice.h>
#include <wx/radiobut.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/billing/CBBookCard.h"
#include "business/model/wx/KBookDlg.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyListView.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/VyDoc.h"

inline constexpr int IDD_CARD_BOOK_YEAR = 992;
inline constexpr int ID_PRINT_SELECTED_CARDS = 44337;
inline constexpr int ID_PRINT_ALL_CARDS = 44338;

class CCardBookYearDlg : public CKBookDlg {
 public:
  CCardBookYearDlg(int dataYear, wxWindow* parent);
  bool ValidateData() override;

  int m_nReactive = 0;
  int m_nYearChoice = 0;
  wxRadioButton* m_active;
  wxRadioButton* m_reactive;
  wxChoice* m_years;

 protected:
  void OnInitDialog() override;

 private:
  int m_nDataYear;
};

class CCBBookView;
class CCBBookListView;

class CCBBookDoc : public CVyDoc {
 public:
  CCBBookDoc();
  ~CCBBookDoc() override;

  void InitQueryParams() override;
  void BuildForm() override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  bool FetchRows(bool fetch) override;
  void Requery() override;
  void DefineTopWords(CVyFormDef& def) override;
  bool IsReadOnly() override { return true; }

  // The card view (list false) or the customer list of the document.
  CCBBookView* FindView() const;
  CCBBookListView* FindListView() const;
  // The header blocks with this customer's texts.
  std::vector<CVyFormTopWord> GetShownTopWords() const;

  CKBookRec m_Book;
  int m_nReactive = 0;
  int m_nYearChoice = 0;
  std::unique_ptr<CVyDatabase> m_pAdjacentDb;
  vy::sql::Connection* m_pYearDb[2] = {};
  CCBBookCard m_Card;
  std::string m_sCustomer;
  std::vector<std::string> m_Customers;
  std::vector<CVyFormTopWord> m_TopWords;
  bool m_bPrinting = false;
  // The list of the frame (set when the frame makes it).
  CCBBookListView* m_pList = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CCBBookDoc);
};

class CCBBookView : public CForthView {
 public:
  CCBBookDoc* GetBookDoc() const;
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnUpdate(wxView* sender, wxObject* hint) override;
  void InitLayout() override;
  bool OnPreparePrinting(CVyPrintInfo& info) override;
  void GetNoteValue(CVyFormHeadNote& note) override;
  // The framework's print of the card shown.
  bool PrintCard();
  // Puts the customer's header texts into the grid.
  void ShowCard();

  // How one card prints (tests print into files).
  std::function<bool(CCBBookView& view)> m_printer;

  wxDECLARE_DYNAMIC_CLASS(CCBBookView);
};

class CCBBookListView : public CVyListView {
 public:
  CCBBookListView(CCBBookDoc* doc, wxWindow* parent);
  void GetColumns(std::vector<int>& widths, std::vector<std::string>& titles) override;
  void FillList() override;
  void PrepareContextMenu(wxMenu* popup) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  bool AllowCommand(int command) override;
  bool GetPrintInfo(int* printId, std::string* title) override;
  void OnItemChanged();
  void OnPrintSelected();
  void OnPrintAll();

  CCBBookDoc* m_pDoc;
};

// One row of two panes: the customer list and the card.
class CCBBookFrm : public CFormChildFrm {
 public:
  explicit CCBBookFrm(wxMDIParentFrame* parent) : CFormChildFrm(parent) {}
  // Splits the client area once the card view has its window.
  void OnCreateClient(CCBBookView* view);
};

// Installs the document of 1014 抄表卡 (before the business modules register).
void InstallCBBookCardDocument();
