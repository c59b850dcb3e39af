// 检索用户户号 (972): the kind of the customer search, its value or SQL
// condition, the state filter and, for the callers that ask, a month. The
// caller runs the search.
#pragma once
#include <functional>
#include <string>

#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxButton;
class wxChoice;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class CFindUserInfoDlg : public CVyDlg {
 public:
  enum {
    IDC_VALUE = 1136, IDC_KIND = 1137, IDC_STATE_NEW = 1138, IDC_STATE_USED = 1139, IDC_STATE_CLOSED = 1140,
    IDC_STATE_CUT = 1141, IDC_STATE_ALL = 1142, IDC_CONDITION = 1143, IDC_MONTH = 1144, IDC_BROWSE = 1147,
    IDC_SAVE = 1148, IDC_STATE_GROUP = 1214, IDC_MONTH_LABEL = 1215, IDC_VALUE_LABEL = 1236
  };
  explicit CFindUserInfoDlg(wxWindow* parent);

  void OnKindChanged();
  void UpdateLayout();
  void OnBrowse();
  void OnSaveCondition();
  bool ValidateData() override;
  // Members from the controls, and back.
  void ReadControls();
  void WriteControls();

  std::string m_sValue, m_sCondition;
  int m_nKind = 0, m_nState = 0, m_nMonth = 0;
  bool m_bMonthMode = false;

  // The file dialogs (save or open; the chosen path) and the code pickers
  // (kind; the value to preset and to take the code); tests answer them.
  std::function<bool(bool save, std::string& path)> m_chooseFile;
  std::function<bool(int kind, std::string& code)> m_pickCode;

  wxChoice* m_kind = nullptr;
  CVyEdit* m_value = nullptr;
  wxTextCtrl* m_condition = nullptr;
  wxButton *m_browse = nullptr, *m_save = nullptr;
  wxStaticBox* m_group = nullptr;
  wxRadioButton* m_states[5] = {};  // 1142, 1138, 1139, 1140, 1141
  wxStaticText *m_valueLabel = nullptr, *m_monthLabel = nullptr;
  wxChoice* m_month = nullptr;

 protected:
  void OnInitDialog() override;
};
