/*
 * Shows the operation log of one customer in a read-only list, and lets the user pick a month from
 * 1 to 12. The log dialog keeps the customer number from its constructor and loads the rows in
 * OnInitDialog, once the list has its columns. The month dialog turns month text into a zero-based
 * list index and, at OK, back into two-digit text.
 */
#include "business/customers/wx/UserLogDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "business/customers/CustomerRegister.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/VyApp.h"

CUserLogListCtrl::CUserLogListCtrl(wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(400, 260), wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES |
                                                                      wxLC_VRULES) {}

void CUserLogListCtrl::FillLog(const std::string& ho) {
  DeleteAllItems();
  std::vector<int> kinds, versions;
  std::vector<std::string> dates, opnos;
  CUserInfoRec::LoadLog(ho, kinds, versions, dates, opnos);
  // LoadLog fills four parallel vectors. The loop runs on kinds alone, so the other three must be
  // at least as long.
  for (size_t i = 0; i < kinds.size(); ++i) AppendItem(LogEntryTexts(kinds[i], versions[i], dates[i], opnos[i]), 0);
}

// Position 0 is removed each time because the remaining items move up; the count test ends the
// loop early on a shorter menu.
void CUserLogListCtrl::PrepareContextMenu(wxMenu* menu) {
  // 新增 to 全选: a log is only read.
  for (int i = 0; i < 9 && menu->GetMenuItemCount() > 0; ++i) menu->Destroy(menu->FindItemByPosition(0));
}

void CUserLogListCtrl::GetIcons(std::vector<wxBitmap>& icons) {
  icons = {VyIcon("log")};
}

std::string CUserLogListCtrl::GetListName() const {
  const CVyApp* app = GetApp();
  return app ? app->m_session.GetDatabaseName() : std::string();
}

bool CUserLogListCtrl::GetPrintInfo(int* printId, std::string* title) const {
  if (printId) *printId = 974;
  if (title) title->clear();
  return true;
}

CUserLogDlg::CUserLogDlg(const std::string& ho, wxWindow* parent)
    : CVyDlg(974, parent, 128, vy::ToWx("用户信息表操作日志"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER), m_sHo(ho) {
  m_list = new CUserLogListCtrl(this, 1149);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
}

void CUserLogDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({120, 150, 100}, {"操作时间", "操作事项", "操作员"});
  m_list->FillLog(m_sHo);
}

CStartMonthDlg::CStartMonthDlg(const std::string& month, wxWindow* parent)
    : CVyDlg(995, parent, 128, vy::ToWx("用户信息表启用月")), m_sMonth(month) {
  // Text 12 gives index 11; empty text gives -1, which later selects nothing.
  m_nIndex = month.empty() ? -1 : StrToInt(month) - 1;
  m_list = new wxChoice(this, 1230, wxDefaultPosition, wxSize(120, -1));
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxALL, 4);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 0, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
}

void CStartMonthDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->Clear();
  for (int m = 1; m <= 12; ++m) m_list->Append(vy::ToWx(vy::Format("%02d 月", m)));
  // Text 13 would give index 12, past the last entry, so it too falls back to no selection.
  m_list->SetSelection(m_nIndex >= 0 && m_nIndex < 12 ? m_nIndex : wxNOT_FOUND);
}

bool CStartMonthDlg::ValidateData() {
  m_nIndex = m_list->GetSelection();
  // Without a choice the index is -1 and m_sMonth keeps its old text. Index 6 yields 07.
  if (m_nIndex < 0) return false;
  m_sMonth = vy::Format("%02d", m_nIndex + 1);
  return true;
}
