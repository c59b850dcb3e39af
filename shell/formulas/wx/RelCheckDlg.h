// The data relation check dialog (797): the topics of the signed-in year
// database with the outcome of their last check as their images, their
// maintenance and the system variables; and the topic dialog (798).
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"

class wxButton;
class wxComboBox;
class CVyEdit;
class CVyCheckDlg;

class CVyCheckList : public CVyListCtrl {
 public:
  CVyCheckList(CVyCheckDlg* dlg, wxWindowID id);

  // Refills from SysCsTab; each topic keeps the status its number had.
  virtual bool FillList(bool keepSelection);
  // The topic numbers of the selected items, in list order.
  std::vector<int> SelectedNumbers() const;

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  int GetClipboardFormat() const override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnEditCopy() override;
  void OnEditPaste() override;

 private:
  void SelectNumbers(const std::vector<int>& numbers);
  CVyCheckDlg* m_pDlg;
};

class CVyCheckDlg : public CVyDlg {
 public:
  explicit CVyCheckDlg(wxWindow* parent);

  // 检测: tests the selected topics (all when none is selected) for the
  // chosen month. Needs the right 0003.
  void RunCheck();
  // 变量表: edits the system variables. Needs the right 0004.
  void EditVariables();

  CVyCheckList* GetList() const { return m_list; }
  wxComboBox* GetMonthCombo() const { return m_month; }

  std::vector<int> m_statuses;  // per list item, in list order
  std::vector<int> m_numbers;   // the topic number of each status

 protected:
  void OnOK() override { RunCheck(); }

 private:
  void EnableControls(bool enable);
  CVyCheckList* m_list;
  wxComboBox* m_month;
  wxButton* m_vars;
  wxButton* m_ok;
  wxButton* m_cancel;
};

class CVyCheckTopicDlg : public CVyItemDlg {
 public:
  CVyCheckTopicDlg(bool add, int number, wxWindow* parent);

  // Shows "无此主题！" and gives Cancel at once when the topic is missing.
  int ShowModal() override;
  void Confirm() { OnOK(); }

  bool m_bAdd;
  int m_nNumber;  // the topic being modified; after OK the stored number
  std::string m_strNumber, m_strTopic, m_strFormula;

 protected:
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

 private:
  bool m_bMissing = false;
  CVyEdit* m_number;
  CVyEdit* m_topic;
  CVyEdit* m_formula;
};
