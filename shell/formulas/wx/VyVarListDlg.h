// The variable list (dialog 820) that adds, modifies, deletes, copies,
// pastes and resets the variables of a table copy, and the variable editor
// (dialog 822).
#pragma once
#include <functional>
#include <string>

#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "shell/formulas/VyVarTable.h"

class wxButton;
class wxRadioButton;
class wxTextCtrl;
class CVyEdit;

class CVyVarListCtrl : public CVyListCtrl {
 public:
  CVyVarListCtrl(wxWindow* parent, wxWindowID id);

  // Refills the list from the table in table order.
  void FillList();
  // Makes the item visible, selected and focused, alone.
  void SelectOnly(long item);

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  int GetClipboardFormat() const override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemOpen() override { OnItemModify(); }
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnEditCopy() override;
  void OnEditPaste() override;
  void OnSelectAll() override;
  // "取默认值": the owner's default variables in place of the table.
  void OnDefaults();

  CVyVarTable m_table;
  CVyVarItem m_pasteItem;
  // Called whenever the selection or the items may have changed.
  std::function<void()> m_onChange;

 private:
  void Changed() {
    if (m_onChange) m_onChange();
  }
};

class CVyVarListDlg : public CVyDlg {
 public:
  CVyVarListDlg(const CVyVarTable& table, wxWindow* parent);

  CVyVarListCtrl* GetList() const { return m_list; }
  // 修改 with exactly one item selected, 删除 with at least one.
  void UpdateButtons();

  CVyVarTable m_result;

 protected:
  void OnInitDialog() override;
  bool ValidateData() override;

 private:
  CVyVarListCtrl* m_list;
  wxButton* m_modify;
  wxButton* m_delete;
};

class CVyVarEditDlg : public CVyItemDlg {
 public:
  // table: the list's table, against which a new name is checked.
  CVyVarEditDlg(const std::string& caption, const std::string& oldName, const CVyVarTable* table, wxWindow* parent);

  // The type of the flags: 5, 4 or 100.
  int GetType() const;
  void SetType(const std::string& typeText);
  // Presses OK (1062) as the button does.
  void Confirm() { OnOK(); }

  std::string m_strCaption;
  std::string m_strOldName;
  std::string m_strName, m_strExp, m_strNote;
  bool m_bString = false, m_bNumber = false, m_bAuto = true;

 protected:
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;
  void OnInitDialog() override;

 private:
  const CVyVarTable* m_pTable;
  CVyEdit* m_name;
  wxTextCtrl* m_exp;
  CVyEdit* m_note;
  wxRadioButton* m_radio[3];
};
