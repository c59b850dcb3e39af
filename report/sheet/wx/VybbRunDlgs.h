// The report-engine dialogs: calculation (834), audit (838) and
// summarising (839). Each drives its engine; the report window's commands
// read the results after OK and write them back as one undo step.
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyDlg.h"
#include "report/sheet/VybbRuns.h"
#include "report/sheet/VybbSum.h"

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxSpinButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace vybbrun {
enum : int {
  IDD_CALC = 834, IDD_AUDIT = 838, IDD_SUM = 839,
  IDC_RUN = 1049, IDC_PAUSE = 1050, IDC_CELL = 1051, IDC_NEXT = 1052, IDC_RESULT = 1053, IDC_OUTCOME = 1054,
  IDC_AREA = 1055, IDC_FORMULA = 1045,
  IDC_AUDIT_LIST = 1058, IDC_AUDIT_AREA = 1059, IDC_AUDIT_PAUSE = 1060, IDC_AUDIT_NEXT = 1062, IDC_AUDIT_RUN = 1063,
  IDC_SUM_TARGET = 1137, IDC_SUM_TEXT = 1135, IDC_SHOW_PROGRAM = 1094, IDC_GENERATE = 1093, IDC_SHOW_SOURCES = 1096,
  IDC_SCALE = 1045, IDC_SCALE_SPIN = 1069, IDC_DECIMALS = 1070, IDC_DECIMALS_SPIN = 1071, IDC_CLEAR = 1067,
};
}

class CVybbCalcDlg : public CVyDlg {
 public:
  CVybbCalcDlg(VybbSheetParts parts, wxWindow* parent);
  CVybbCalcRun& Run() { return m_run; }
  void OnRun();
  void OnNextCell();
  void OnPause();

 private:
  void ShowCell();
  void SetButtonText();
  CVybbCalcRun m_run;
  wxStaticText *m_cell, *m_result, *m_outcome;
  wxTextCtrl* m_formula;
  wxButton *m_go, *m_next;
  wxCheckBox* m_pause;
};

class CVybbAuditDlg : public CVyDlg {
 public:
  CVybbAuditDlg(VybbSheetParts parts, wxWindow* parent);
  CVybbAuditRun& Run() { return m_run; }
  wxListCtrl* List() { return m_list; }
  void OnRun();
  void OnNextCell();
  void OnPause();

 private:
  void ShowRows();
  void SetButtonText();
  CVybbAuditRun m_run;
  wxListCtrl* m_list;
  wxButton *m_go, *m_next;
  wxCheckBox* m_pause;
};

class CVybbSumDlg : public CVyDlg {
 public:
  CVybbSumDlg(VybbSumTarget target, wxWindow* parent);
  CVybbSumRun& Run() { return m_run; }
  void ShowText(int which);
  void OnGenerate();
  void OnScaleStep(bool up);
  // OK "汇总(&S)": the sources added into the working copy; false keeps
  // the dialog open.
  bool ValidateData() override;
  // Whether the program was stored into the sheet's text (NewFmtText).
  bool ProgramChanged() const { return m_bProgramChanged; }

 protected:
  void OnCancel() override;

 private:
  void StoreShown();
  void ReadSettings();
  CVybbSumRun m_run;
  int m_nShown = 0;
  bool m_bProgramChanged = false;
  wxTextCtrl *m_text, *m_scale;
  wxButton *m_showProgram, *m_showSources;
  wxSpinCtrl* m_decimals;
  wxCheckBox* m_clear;
};
