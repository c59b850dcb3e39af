// Dialog 814 "设置业务月": the start day of each business month and the
// year end of the signed-in year file, changed one at a time.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "shell/admin/BusinessMonth.h"

class CBusinessMonthDlg;
class CVyEdit;
class wxButton;
class wxStaticText;

class CBusinessMonthList : public CVyListCtrl {
 public:
  CBusinessMonthList(CBusinessMonthDlg* dlg, wxWindow* parent, wxWindowID id);
  void FillList();
  bool CheckAndSave(int index, const std::string& date);

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void OnItemModify() override;
  void OnItemOpen() override { OnItemModify(); }

  CBusinessMonthDlg* m_pDlg;
};

class CBusinessMonthDlg : public CVyDlg {
 public:
  enum { IDC_LIST = 1011, IDC_DATE = 1012, IDC_NAME = 1013, IDC_CONFIRM = 1015 };
  CBusinessMonthDlg(CVyDatabase* db, int year, wxWindow* parent);

  // The rules that check and write a date; a derived dialog may refine
  // SaveMonthDate through its own rules object.
  virtual bool SaveMonthDate(int csn, const std::string& newDate, const std::string& oldDate);
  void OnSelect();
  void StartEdit();
  void OnConfirm();

  // Checks and writes a date; its write goes through SaveMonthDate.
  class Rules : public CBusinessMonthRules {
   public:
    Rules(CBusinessMonthDlg* dlg, CVyDatabase* db, int year) : CBusinessMonthRules(db, year), m_pDlg(dlg) {}
    bool SaveMonthDate(int csn, const std::string& n, const std::string& o) override {
      return m_pDlg->SaveMonthDate(csn, n, o);
    }
    CBusinessMonthDlg* m_pDlg;
  };
  Rules m_rules;
  CBusinessMonthList* m_list = nullptr;
  CVyEdit* m_date = nullptr;
  wxStaticText* m_name = nullptr;
  wxButton* m_confirm = nullptr;
  int m_nSelected = -1;
  std::string m_strWord = "业务";

 protected:
  void OnInitDialog() override;
};
