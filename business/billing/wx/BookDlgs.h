// The book list of the meter-reading sheet (dialog 973) with the monthly
// workflow of whole books in its context menu, and the book entry dialog
// (962) that records a book's reader and days.
#pragma once
#include <wx/choice.h>
#include <wx/radiobut.h>

#include <string>
#include <vector>

#include "business/billing/CBBookRec.h"
#include "business/billing/ReadingSheet.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"

inline constexpr int IDD_BOOK_LIST = 973;
inline constexpr int IDD_BOOK_ENTRY = 962;
inline constexpr int IDC_BOOK_LIST = 1140;
inline constexpr int IDC_BOOK_OFFICE = 1199;
inline constexpr int IDC_BOOK_MONTH = 1143;
inline constexpr int IDC_BOOK_ACTIVE = 1147;
inline constexpr int IDC_BOOK_REACTIVE = 1146;
inline constexpr int IDC_BOOK_FILTER0 = 1200;  // to 1203
inline constexpr int IDC_ENTRY_READ_DAY = 1152;
inline constexpr int IDC_ENTRY_DAY = 1153;
inline constexpr int IDC_ENTRY_READER = 1106;

class CBookListDlg;

class CBookListCtrl : public CVyListCtrl {
 public:
  CBookListCtrl(CBookListDlg* dlg, wxWindow* parent);

  // Reloads the books of the dialog's office, month and filter.
  void FillList();
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void OnItemOpen() override;
  void OnItemDelete() override;

  // The books of the selected rows, in the list's order.
  std::vector<std::string> SelectedBooks() const;
  void SelectBooks(const std::vector<std::string>& books);

 private:
  void RunCommand(int command);
  CBookListDlg* m_dlg;
  std::vector<CCBBookRec> m_rows;
};

class CBookListDlg : public CVyDlg {
 public:
  CBookListDlg(BookListState& state, wxWindow* parent);
  bool ValidateData() override;
  // The office code of the chosen item (its first characters).
  std::string OfficeCode() const;
  // Ends with OK with the books given as the choice.
  void Choose(const std::vector<std::string>& books);
  void UpdateOpenButton();

  BookListState& m_state;
  CBookListCtrl* m_list;
  wxChoice* m_office;
  wxChoice* m_month;
  wxRadioButton* m_kind[2];
  wxRadioButton* m_filter[4];

 protected:
  void OnInitDialog() override;
};

class CBookEntryDlg : public CVyItemDlg {
 public:
  CBookEntryDlg(BookEntryValues& values, wxWindow* parent);
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  BookEntryValues& m_values;
  CVyEdit* m_readDay;
  CVyEdit* m_entryDay;
  wxChoice* m_reader;

 protected:
  void OnInitDialog() override;
};
