// The editors of the month-dated parameter tables: one dialog with its
// list of the shown sheet's rows and one row editor (971) serve the
// power-factor, transformer-loss and meter-loss tables; the tariff editor
// (TariffDlg.h) builds on the same frame. What they decide lives in
// DlEditors.h.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlEditors.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"

class wxComboBox;
class wxStaticText;

inline constexpr int IDC_PARAM_KIND = 1211;
inline constexpr int IDC_PARAM_BAND = 1119;
inline constexpr int IDD_PARAM_ROW = 971;

class CParamTableList : public CVyListCtrl {
 public:
  CParamTableList(CDlParamSheet& sheet, wxWindow* parent, int id);

  // The columns of the shown kind, then the rows.
  void Rebuild();
  void FillList();
  // Selects, focuses and shows the row (the last one when past the end).
  void SelectAt(long item);
  bool IsEditable() const { return m_sheet.m_bEditable; }
  DlRow GetRow(long item) const;

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  int GetColumnFormat(int column) const override;
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemModify() override;
  void OnItemDelete() override;
  // The version list; the shown sheet changes when another one is chosen.
  virtual void ChooseSheet();

  CDlParamSheet& m_sheet;

 protected:
  // Runs when the shown sheet changed (the dialog's month display).
  void SheetChanged();
};

class CParamTableDlg : public CVyDlg {
 public:
  CParamTableDlg(int cl, wxWindow* parent);
  // Never shown when there is no sheet to show.
  int ShowModal() override;
  void UpdateMonth();

  CDlParamSheet m_sheet;
  CParamTableList* m_list = nullptr;
  wxStaticText* m_month = nullptr;
  wxComboBox* m_selector = nullptr;  // the kinds or the bands; null for the others

 protected:
  CParamTableDlg(int cl, wxWindow* parent, CParamTableList* (*makeList)(CDlParamSheet&, wxWindow*));
  void OnInitDialog() override;
  // Esc and the close box: an empty sheet goes first.
  void OnCancel() override;

 private:
  void Build(CParamTableList* list);
  void HandleSelector(wxCommandEvent& e);
};

class CLLiPercentDlg : public CParamTableDlg {
 public:
  explicit CLLiPercentDlg(wxWindow* parent) : CParamTableDlg(kSheetLLiPercent, parent) {}
};
class CBh1Dlg : public CParamTableDlg {
 public:
  explicit CBh1Dlg(wxWindow* parent) : CParamTableDlg(kSheetBh1, parent) {}
};
class CBh2Dlg : public CParamTableDlg {
 public:
  explicit CBh2Dlg(wxWindow* parent) : CParamTableDlg(kSheetBh2, parent) {}
};
class CDnbDlDlg : public CParamTableDlg {
 public:
  explicit CDnbDlDlg(wxWindow* parent) : CParamTableDlg(kSheetDnbDl, parent) {}
};

// The row editor of the power-factor, transformer-loss and meter-loss
// tables; OK means the row was written.
class CParamItemDlg : public CVyItemDlg {
 public:
  // listRow: the row shown in the list (its values), null for zeros.
  CParamItemDlg(const CDlParamSheet& sheet, const DlRow* listRow, bool fresh, const std::string& kno,
                wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  const CDlParamSheet& m_sheet;
  bool m_bFresh;
  std::string m_sKno;
  DlRowEditorSpec m_spec;
  DlRow m_old, m_values;
  std::vector<CVyEdit*> m_edits;

 protected:
  void OnInitDialog() override;
};
