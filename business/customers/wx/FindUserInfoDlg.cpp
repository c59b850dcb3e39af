/*
 * Collects the terms of a customer search in a dialog and checks them. The public members carry
 * data both ways: the caller sets them before the dialog opens, OnInitDialog puts them into the
 * controls, and ValidateData reads them back. The kind number steers the rest, deciding which
 * fields are enabled, which of two layouts is visible and what the browse button does. File and
 * code choices go through two replaceable functions, for which the constructor installs real
 * dialogs.
 */
#include "business/customers/wx/FindUserInfoDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "business/customers/CustomerRegister.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/ElnetDlg.h"
#include "business/model/wx/KBookDlg.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

namespace {

// The position is the kind number tested throughout this code, for example 11 for 收费方式 and 13 for
// the SQL condition, so a new entry in the middle would shift those tests. The last entry is the
// one month mode leaves out.
const char* const kKinds[] = {"户号",       "结算号",     "卡本",     "供电网络",   "用电行业",
                              "户名",       "地址",       "联系电话", "母表号",     "电能表型号",
                              "电能表表号", "收费方式",   "电价类别", "SQL条件语句", "异常用户"};
// Shares its index with m_states and with the ids and names in the constructor: index 3 is 已销户 and
// stands for 7. All of them must keep the same order.
const int kStateValues[5] = {-1, 0, 1, 7, 8};

void Error(const std::string& text) { vy::ui::Stop(text); }

}  // namespace

CFindUserInfoDlg::CFindUserInfoDlg(wxWindow* parent) : CVyDlg(972, parent, 128, vy::ToWx("检索用户户号")) {
  // The controls are children of the dialog, which destroys them with itself, so the raw pointers
  // are not deleted here.
  m_kind = new wxChoice(this, IDC_KIND);
  m_valueLabel = new wxStaticText(this, IDC_VALUE_LABEL, vy::ToWx("&W.主检索值:"));
  m_value = new CVyEdit(this, IDC_VALUE, wxString(), wxDefaultPosition, wxSize(220, -1));
  m_browse = new wxButton(this, IDC_BROWSE, vy::ToWx("&B..."), wxDefaultPosition, wxSize(40, -1));
  m_save = new wxButton(this, IDC_SAVE, vy::ToWx("&S..."), wxDefaultPosition, wxSize(40, -1));
  m_condition = new wxTextCtrl(this, IDC_CONDITION, wxString(), wxDefaultPosition, wxSize(300, 90),
                               wxTE_MULTILINE | wxVSCROLL);
  m_group = new wxStaticBox(this, IDC_STATE_GROUP, vy::ToWx("状态"));
  const int ids[5] = {IDC_STATE_ALL, IDC_STATE_NEW, IDC_STATE_USED, IDC_STATE_CLOSED, IDC_STATE_CUT};
  const char* const names[5] = {"&A.所有", "&F.未审核", "&U.在使用", "&D.已销户", "&T.被停电"};
  // wxRB_GROUP on the first button opens the group and the next four join it, so choosing one
  // clears the others.
  for (int i = 0; i < 5; ++i)
    m_states[i] = new wxRadioButton(this, ids[i], vy::ToWx(names[i]), wxDefaultPosition, wxDefaultSize,
                                    i == 0 ? wxRB_GROUP : 0);
  m_monthLabel = new wxStaticText(this, IDC_MONTH_LABEL, vy::ToWx("&T.月份:"));
  m_month = new wxChoice(this, IDC_MONTH);

  auto* grid = new wxFlexGridSizer(3, 6, 6);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&J.检索类别:")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_kind, 0, wxEXPAND);
  grid->Add(m_save);
  grid->Add(m_valueLabel, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_value, 0, wxEXPAND);
  grid->Add(m_browse);
  grid->AddGrowableCol(1);
  auto* states = new wxStaticBoxSizer(m_group, wxHORIZONTAL);
  for (wxRadioButton* r : m_states) states->Add(r, 0, wxALL, 4);
  auto* month = new wxBoxSizer(wxHORIZONTAL);
  month->Add(m_monthLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  month->Add(m_month);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&O.确认")), 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxALL, 4);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  top->Add(m_condition, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(states, 0, wxEXPAND | wxALL, 10);
  top->Add(month, 0, wxLEFT | wxRIGHT, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
  // Both layouts share the place of the condition: it starts hidden.
  m_condition->Hide();
  // UpdateLayout takes the enabled state of this control as the sign of the layout in use. If it
  // were hidden but still enabled, opening with kind 13 would look already switched and the
  // condition would stay hidden.
  m_condition->Disable();
  m_save->Hide();
  m_save->Disable();

  // At most 1000 characters (the toolkit limits single-line edits only).
  m_condition->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    e.Skip();
    const wxString v = m_condition->GetValue();
    // ChangeValue sends no text event, so cutting the text does not call this handler again as
    // SetValue would.
    if (v.length() > 1000) m_condition->ChangeValue(v.Left(1000));
  });
  m_kind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnKindChanged(); });
  m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
  m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveCondition(); });

  m_chooseFile = [this](bool saving, std::string& path) {
    const CVyApp* app = GetApp();
    wxFileDialog dlg(this, wxString(), wxString(), vy::ToWx(app ? app->m_session.GetUnitName() : std::string()),
                     vy::ToWx("SQL条件语句(*.Where)|*.Where"),
                     saving ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK) return false;
    path = vy::FromWx(dlg.GetPath());
    // Only the part after the last slash is searched for a dot, so /data/a.b/list becomes
    // /data/a.b/list.Where. Without a slash rfind gives npos, and npos + 1 wraps to 0, which
    // searches the whole name.
    if (saving && path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".Where";
    return true;
  };
  // code is written only after the picker is confirmed, so a cancelled choice leaves the caller's
  // value as it was.
  m_pickCode = [this](int kind, std::string& code) {
    switch (kind) {
      case 2: {
        CKBookDlg dlg(963, 1, this);
        dlg.m_rec.KNO = code;
        if (dlg.ShowModal() != wxID_OK) return false;
        code = dlg.m_rec.KNO;
        return true;
      }
      case 3: {
        CElnetDlg dlg(DlSessionDb(), 1, code, this);
        if (dlg.ShowModal() != wxID_OK) return false;
        code = dlg.m_strCurrent;
        return true;
      }
      default: {
        // OnBrowse comes here with kinds 4, 9 and 12; whatever is neither 4 nor 9 opens the tariff
        // classes.
        const DlCodeTableKind table =
            kind == 4 ? DlCodeTableKind::UserClass : kind == 9 ? DlCodeTableKind::Dnb : DlCodeTableKind::ElPriceCl;
        CCodeTableDlg dlg(table, 1, this);
        // Confirming without a row counts as a cancel, which also protects the access to the first
        // element below.
        if (dlg.ShowModal() != wxID_OK || dlg.m_row.empty()) return false;
        code = dlg.m_row[0];
        return true;
      }
    }
  };
}

void CFindUserInfoDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_value->SetInputClass("MDBSTRING", 40);
  m_kind->Clear();
  // m_bMonthMode must be set before the dialog opens, since it decides here whether 14 or 15 kinds
  // are offered.
  for (int i = 0; i < (m_bMonthMode ? 14 : 15); ++i) m_kind->Append(vy::ToWx(kKinds[i]));
  m_month->Clear();
  for (int m = 1; m <= 12; ++m) m_month->Append(vy::ToWx(vy::Format("%02d", m)));
  for (int i = 0; i < 5; ++i) m_states[i]->SetValue(kStateValues[i] == m_nState);
  // Must come after both lists are filled, as a selection needs its entry, and before
  // OnKindChanged, which begins by reading the controls and would otherwise replace the caller's
  // values with empty ones.
  WriteControls();
  OnKindChanged();
}

// The state buttons are not read here; ValidateData does that. A list without a selection gives
// -1, and the month counts from 0, so 03 is 2.
void CFindUserInfoDlg::ReadControls() {
  m_sValue = m_value->CurrentText();
  m_sCondition = vy::FromWx(m_condition->GetValue());
  m_nKind = m_kind->GetSelection();
  m_nMonth = m_month->GetSelection();
}

void CFindUserInfoDlg::WriteControls() {
  m_value->ChangeValue(vy::ToWx(m_sValue));
  m_condition->ChangeValue(vy::ToWx(m_sCondition));
  // A kind beyond the list selects nothing: 14 is valid among 15 entries but not among the 14 of
  // month mode.
  m_kind->SetSelection(m_nKind >= 0 && m_nKind < static_cast<int>(m_kind->GetCount()) ? m_nKind : wxNOT_FOUND);
  m_month->SetSelection(m_nMonth >= 0 && m_nMonth < 12 ? m_nMonth : wxNOT_FOUND);
}

void CFindUserInfoDlg::OnKindChanged() {
  ReadControls();
  const int k = m_nKind;
  m_browse->Enable(k == 2 || k == 3 || k == 4 || k == 9 || k == 10 || k == 11 || k == 12 || k == 13);
  // Kind 13 takes its input from the condition field and kind 14 needs none.
  m_value->Enable(k < 13);
  UpdateLayout();
}

void CFindUserInfoDlg::UpdateLayout() {
  m_month->Enable(m_bMonthMode);
  m_month->Show(m_bMonthMode);
  m_monthLabel->Enable(m_bMonthMode);
  m_monthLabel->Show(m_bMonthMode);
  const bool sql = m_nKind == 13;
  // Switches only when the layout really changes: going from kind 0 to 5 skips the block, going
  // from 5 to 13 runs it.
  if (m_condition->IsEnabled() != sql) {
    for (int i = 1; i < 5; ++i) m_states[i]->Enable(!sql);
    m_save->Enable(sql);
    m_save->Show(sql);
    m_condition->Enable(sql);
    m_condition->Show(sql);
    m_group->Show(!sql);
    for (wxRadioButton* r : m_states) r->Show(!sql);
    m_valueLabel->Show(!sql);
    m_value->Show(!sql);
  }
  // Hidden controls take no room in the sizers, so the positions and then the dialog size are
  // worked out again.
  Layout();
  Fit();
}

void CFindUserInfoDlg::OnBrowse() {
  // Picks up what has been typed so far; otherwise WriteControls at the end would put older member
  // values back over it.
  ReadControls();
  bool changed = false;
  switch (m_nKind) {
    case 2: case 3: case 4: case 9: {
      std::string code = m_sValue;
      if (m_pickCode && m_pickCode(m_nKind, code)) m_sValue = code, changed = true;
      break;
    }
    case 11:
      vy::ui::Info(std::string("收费方式的检索值由两部份组成，两部份之间用小数点“.”隔开。\n") +
                   "检索值的第一部份为卡本号，第二部份为收费方式代码。\n" + "收费方式代码为：\n" +
                   "\t0 坐收、1 走收、2 银行托收、3 银行代收。\n" + "如：“01001.0”表示01001卡本中的坐收用户。\n" +
                   "当收费方式为“银行托收”时，检索值可多一部份，其中第三部份为托收银行代码。\n" + "如：“01001.2.01”。");
      // The value is unchanged, but the flag lets the method go on to return the focus to the
      // value field after the explanation.
      changed = true;
      break;
    case 12: {
      std::string code;
      // The picker starts from an empty code and its result is combined with the present value,
      // whereas the kinds above replace the value.
      if (m_pickCode && m_pickCode(12, code) && !code.empty()) m_sValue = AddTariffClass(m_sValue, code), changed = true;
      break;
    }
    case 13: {
      std::string path, text;
      // The condition is replaced only if a file was chosen and could be read.
      if (m_chooseFile && m_chooseFile(false, path) && ReadWhereFile(path, text)) m_sCondition = text, changed = true;
      break;
    }
    default: break;
  }
  if (!changed) return;
  WriteControls();
  (m_nKind == 13 ? static_cast<wxWindow*>(m_condition) : m_value)->SetFocus();
}

void CFindUserInfoDlg::OnSaveCondition() {
  ReadControls();
  if (m_nKind != 13 || m_sCondition.empty()) return;
  std::string path;
  // Testing the function first matters because calling an empty std::function throws.
  if (!m_chooseFile || !m_chooseFile(true, path)) return;
  WriteWhereFile(path, m_sCondition);
  m_condition->SetFocus();
}

bool CFindUserInfoDlg::ValidateData() {
  // The members take the new input before the checks, so they hold it even when the result is
  // false.
  ReadControls();
  for (int i = 0; i < 5; ++i)
    if (m_states[i]->GetValue()) {
      m_nState = kStateValues[i];
      break;
    }
  // Kinds 13 and 14 are exempt, as their value field is disabled.
  if (m_nKind < 13 && m_sValue.empty()) {
    Error("检索条件值不能为空！");
    m_kind->SetFocus();
    return false;
  }
  if (m_nKind == 13 && m_sCondition.empty()) {
    Error("SQL条件语句不能为空！");
    m_kind->SetFocus();
    return false;
  }
  // Runs after the test for an empty condition, so that case gets its own message.
  if (m_nKind == 13 && !IsAcceptableSearchCondition(m_sCondition)) {
    Error("SQL条件语句不合适！");
    m_condition->SetFocus();
    return false;
  }
  // Outside month mode the month list is hidden, so -1 is let through there.
  if (m_bMonthMode && m_nMonth < 0) {
    Error("未选择月份！");
    m_month->SetFocus();
    return false;
  }
  return true;
}
