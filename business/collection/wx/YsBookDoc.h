// 预收款业务 (1105): the prepayment receipts, refunds and charge payments of
// a day or period as a grid; on a single day its operator enters, corrects
// and deletes unreviewed receipts and refunds, and a reviewer reviews them.
// 预收款明细账 (1108): the running ledger of one settlement number.
#pragma once
#include <string>
#include <vector>

#include "business/collection/YsBook.h"
#include "business/model/UserInfoRec.h"
#include "controls/wx/VyDlg.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

class wxTextCtrl;

class CYsBookDoc : public CVyDoc {
 public:
  void InitQueryParams() override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  bool FetchRows(bool fetch) override;
  void Requery() override;
  void DefineTopWords(CVyFormDef& def) override;

  // The six query parameters.
  std::string& Param(size_t i);
  const std::string& First() { return Param(0); }
  const std::string& Last() { return Param(5); }
  const std::string& OperatorFilter() { return Param(1); }
  const std::string& ReviewerFilter() { return Param(2); }

  wxDECLARE_DYNAMIC_CLASS(CYsBookDoc);
};

class CYsBookView : public CForthView {
 public:
  CYsBookDoc* GetBookDoc() const;

  void GetNoteValue(CVyFormHeadNote& note) override;
  void AddContextCommands(wxMenu* menu) override;
  bool UpdateContextCommands(int command) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  void OnNewEntry();
  void OnModifyEntry();
  void OnDeleteEntries();
  void OnReviewEntries();
  void OnCancelReview();
  bool ReadRowEntry(int row, CYSBookRec& e);
  // The selected rows when the selection spans every shown column, else
  // the current row.
  std::vector<CYSBookRec> RowsActedOn();

  wxDECLARE_DYNAMIC_CLASS(CYsBookView);
};

class CYsBookBookDoc : public CVyDoc {
 public:
  void InitQueryParams() override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  bool FetchRows(bool fetch) override;
  void Requery() override;
  void DefineTopWords(CVyFormDef& def) override;

  std::string m_sName;  // of the customer the dialog found

  wxDECLARE_DYNAMIC_CLASS(CYsBookBookDoc);
};

// 打开预收款明细账 (989): the settlement number, refused while no customer
// carries it.
class CYsBookBookOpenDlg : public CVyDlg {
 public:
  explicit CYsBookBookOpenDlg(wxWindow* parent);
  bool ValidateData() override;

  CUserInfoRec m_user;  // JO in; the customer found out
  wxTextCtrl* m_jo;

 protected:
  void OnInitDialog() override;
};

// Gives entries 1105 and 1108 their documents (before the modules register).
void InstallPrepaymentDocuments();
