/*
 * Shows the business month dates in a list and lets one be edited in the field below it. The list
 * and the dialog share m_rules, whose rows are loaded by FillList and read by OnSelect. An edit
 * goes from StartEdit to OnConfirm, then through the list's CheckAndSave to the rules, which call
 * back into the dialog's SaveMonthDate for the write. The date field and the confirm button are
 * enabled only during an edit.
 */
#include "shell/admin/wx/BusinessMonthDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

CBusinessMonthList::CBusinessMonthList(CBusinessMonthDlg* dlg, wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(280, 300), wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES |
                                                                     wxLC_VRULES),
      m_pDlg(dlg) {}

void CBusinessMonthList::FillList() {
  m_pDlg->m_rules.Load();
  DeleteAllItems();
  int n = 0;
  for (const CMonthRow& r : m_pDlg->m_rules.m_rows) {
    // Rows beyond the thirteenth are not listed, so a count other than 13 in OnInitDialog means
    // that there are too few.
    if (n++ >= 13) break;
    AppendItem({r.CsNa, r.CsVal});
  }
}

bool CBusinessMonthList::CheckAndSave(int index, const std::string& date) {
  // The row changes only once the rules have accepted and saved the date; a refused one leaves the
  // old text standing.
  if (!m_pDlg->m_rules.CheckAndSave(index, date)) return false;
  SetItem(index, 1, vy::ToWx(date));
  return true;
}

void CBusinessMonthList::PrepareContextMenu(wxMenu* menu) {
  for (int id : {ID_ITEM_OPEN, ID_ITEM_ADD, ID_ITEM_DELETE, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
    if (menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(vyid::ToMenuId(id));
}

bool CBusinessMonthList::AllowCommand(int command) {
  // Open and modify work on exactly one row, since the dialog has a single edit field.
  if (command == ID_ITEM_OPEN || command == ID_ITEM_MODIFY) return GetSelectedItemCount() == 1;
  return true;
}

std::string CBusinessMonthList::GetListName() const {
  return m_pDlg->m_rules.m_pDb ? m_pDlg->m_rules.m_pDb->GetDatabaseName() : std::string();
}

void CBusinessMonthList::OnItemModify() { m_pDlg->StartEdit(); }

CBusinessMonthDlg::CBusinessMonthDlg(CVyDatabase* db, int year, wxWindow* parent)
    : CVyDlg(814, parent), m_rules(this, db, year) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_list = new CBusinessMonthList(this, this, IDC_LIST);
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_name = new wxStaticText(this, IDC_NAME, wxString(), wxDefaultPosition, wxSize(100, -1));
  m_date = new CVyEdit(this, IDC_DATE, wxString(), wxDefaultPosition, wxSize(100, -1));
  m_confirm = new wxButton(this, IDC_CONFIRM, vy::ToWx("&S.确认"));
  row->Add(m_name, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  row->Add(m_date, 0, wxALL, 4);
  row->Add(m_confirm, 0, wxALL, 4);
  top->Add(row, 0, wxLEFT | wxRIGHT, 4);
  top->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")), 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnSelect(); });
  m_date->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    e.Skip();
    // Text arriving while the field is disabled is not an edit and must not enable the button.
    if (m_date->IsEnabled()) m_confirm->Enable();
  });
  m_confirm->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConfirm(); });
}

bool CBusinessMonthDlg::SaveMonthDate(int csn, const std::string& newDate, const std::string& oldDate) {
  // The qualified name calls the base version directly. An ordinary call would reach the override
  // in Rules, which comes back to this method and would recurse without end.
  return m_rules.CBusinessMonthRules::SaveMonthDate(csn, newDate, oldDate);
}

void CBusinessMonthDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  SetTitle(vy::ToWx("设置" + m_strWord + "月"));
  m_date->SetInputClass("STRING DIGIT", 8, -1);
  m_date->Disable();
  m_confirm->Disable();
  m_list->InsertColumns({150, 100}, {m_strWord + "月", " 年 月日"});
  m_list->InitList();
  m_list->FillList();
  const int count = m_list->GetItemCount();
  if (count != 13) {
    // An empty calendar gets the defaults without a question. With, say, 12 rows the operator
    // decides, and a refusal keeps the rows as they are.
    if (count == 0 ||
        vy::ui::MessageBox("警告：\n\n\t月份参数已被破坏，是否恢复默认值?", vy::ui::Buttons::YesNo) == vy::ui::Answer::Yes) {
      WriteDefaultCalendar(m_rules.m_pDb, m_rules.m_nYear);
      m_list->FillList();
    }
  }
  if (m_list->GetItemCount() > 0) {
    m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(0);
    // Called directly, so the name and date appear whether or not the selection above raised an
    // event; a repeated call gives the same result.
    OnSelect();
  }
}

void CBusinessMonthDlg::OnSelect() {
  long sel = m_list->GetFirstSelected();
  // No selection gives -1, and m_nSelected then keeps its last row.
  if (sel < 0 || sel >= static_cast<long>(m_rules.m_rows.size())) return;
  m_nSelected = static_cast<int>(sel);
  m_name->SetLabel(vy::ToWx(m_rules.m_rows[sel].CsNa));
  m_date->ChangeValue(vy::ToWx(m_rules.m_rows[sel].CsVal));
  // Another selection abandons an edit.
  m_date->Disable();
  m_confirm->Disable();
}

void CBusinessMonthDlg::StartEdit() {
  if (m_nSelected < 0) return;
  // A disabled field cannot take the focus, so enabling comes first.
  m_date->Enable();
  m_date->SetFocus();
  // Selects the characters at 6 and 7, so typing replaces the last two digits: in 20260126 that is
  // 26, the day.
  m_date->SetSelection(6, 8);
}

void CBusinessMonthDlg::OnConfirm() {
  // A refused date leaves the field open for correction. m_nSelected is valid here, because the
  // button can only be enabled after StartEdit has checked it.
  if (m_list->CheckAndSave(m_nSelected, m_date->CurrentText())) {
    m_date->Disable();
    m_confirm->Disable();
  }
}
