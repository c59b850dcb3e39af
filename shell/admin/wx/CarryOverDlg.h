// Dialog 809 "年末转账": carries the chosen table groups of the modules from
// the nearest earlier year file into the signed-in one.
#pragma once
#include <wx/timer.h>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "shell/admin/YearFile.h"

class CVySession;
class CCarryOverDlg;
class wxButton;
class wxGauge;
class wxStaticText;

class CCarryOverList : public CVyListCtrl {
 public:
  CCarryOverList(CCarryOverDlg* dlg, wxWindow* parent, wxWindowID id);
  void PrepareContextMenu(wxMenu* menu) override;
  void OnItemOpen() override;

 private:
  CCarryOverDlg* m_pDlg;
};

class CCarryOverDlg : public CVyDlg {
 public:
  enum {
    IDC_LIST = 1026,
    IDC_PROGRESS = 1101,
    IDC_STATUS = 1092,
    IDC_UNIT = 1089,
    IDC_TARGET_YEAR = 1091,
    IDC_SOURCE_YEAR = 1090,
    IDC_ARROW = 1062,
  };
  CCarryOverDlg(CVySession* session, wxWindow* parent);

  // False when there is no earlier year file (the dialog is then not shown).
  bool Prepare();
  void FillGroups();
  // OK and the list's open command: the carry-over of the selected groups.
  void CarryOver();
  bool ValidateData() override;

  CVySession* m_pSession;
  CCarryOver m_carry;
  CCarryOverList* m_list = nullptr;
  wxGauge* m_progress = nullptr;
  wxStaticText* m_status = nullptr;
  wxStaticText* m_arrow = nullptr;
  wxStaticText* m_sourceYear = nullptr;
  wxButton* m_ok = nullptr;

 private:
  wxTimer m_timer;
};
