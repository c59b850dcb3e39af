// The version list of a dated table: the editors of the parameter tables
// and the supply network open it to choose the version they show, and in it
// the operator starts a new version, moves or deletes the latest one. The
// start month is edited in a text box of the list's own, laid over the
// row: whatever ends the editing (Enter, Esc, a click elsewhere) hands its
// text on.
#pragma once
#include <wx/textctrl.h>

#include <string>

#include "business/model/DirSheet.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"

inline constexpr int IDD_VERSION = 955;
inline constexpr int IDC_VERSION_LIST = 1056;

class CVyVersionList : public CVyListCtrl {
 public:
  CVyVersionList(int cl, wxWindow* parent);

  void FillList();
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemModify() override;
  void OnItemDelete() override;

  // The in-place editing of a row's start month.
  void BeginEdit(long item, const std::string& text, bool newRow);
  void EndEdit();
  bool IsEditing() const { return m_editItem >= 0; }
  wxTextCtrl* GetEditBox() const { return m_edit; }

  int m_nClass;

 private:
  void SelectOnly(long item);
  void HandleLeftDown(wxMouseEvent& e);
  void FinishEdit(long item, bool newRow, const std::string& month);

  wxTextCtrl* m_edit = nullptr;
  long m_editItem = -1;
  bool m_bNewRow = false;
};

class CVyVersionDlg : public CVyDlg {
 public:
  // cl: the table class 0 to 5; preset: the start month the caller shows.
  CVyVersionDlg(int cl, const std::string& preset, wxWindow* parent);

  bool ValidateData() override;

  int m_nClass;
  std::string m_sPreset;
  CDirSheetRec m_sheet;  // the chosen version after OK
  CVyVersionList* m_list;

 protected:
  void OnInitDialog() override;
  void OnCancel() override;
};
