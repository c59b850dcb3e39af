/*
 * Lists the integer, real and text system parameters as one flat list and edits them one at a
 * time. FillList stores how many integers and reals it listed, and OnItemModify uses those counts
 * to turn a row number back into a kind and a place within it. The edit dialog works on copies of
 * the value and name and passes the typed text to ValidateParamEdit; after OK the list is reloaded
 * and filled again. The table dialog has no result of its own: its default button only starts the
 * editing of the selected row.
 */
#include "business/model/wx/SysParamDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "business/model/DlParams.h"
#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"

// --- CSysParamList --------------------------------------------------------------

CSysParamList::CSysParamList(wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(600, 380),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES) {}

// The rows mirror the parameter vectors place by place, so commands that add, remove or paste are
// refused; the rest, modifying included, pass.
bool CSysParamList::AllowCommand(int command) {
  switch (command) {
    case ID_ITEM_ADD:
    case ID_ITEM_DELETE:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
      return false;
    default:
      return true;
  }
}

void CSysParamList::FillList() {
  ReloadBusinessParams();
  CDlParams* p = GetDlParams();
  DeleteAllItems();
  if (!p) return;
  std::vector<std::string> names[3];
  CDlParams::GetParamNames(names[0], names[1], names[2]);
  // The rows run integers, reals, texts. With 3 integers and 2 reals, rows 0 to 2 are integers, 3
  // and 4 reals, and the texts start at row 5. OnItemModify relies on this order and on both
  // counts.
  m_nIntCount = int(p->m_nParams.size());
  m_nRealCount = int(p->m_dParams.size());
  const int counts[3] = {m_nIntCount, m_nRealCount, int(p->m_sParams.size())};
  // Names and values are paired by place alone; at() throws if a kind has more values than names.
  for (int kind = 0; kind < 3; ++kind)
    for (int pos = 0; pos < counts[kind]; ++pos)
      AppendItem({names[kind].at(size_t(pos)), ParamListText(*p, kind, pos)});
}

void CSysParamList::OnItemModify() {
  if (GetSelectedItemCount() != 1) return;
  const long r = GetFirstSelected();
  ReloadBusinessParams();
  CDlParams* p = GetDlParams();
  if (!p || r < 0) return;
  std::vector<std::string> names[3];
  CDlParams::GetParamNames(names[0], names[1], names[2]);
  // Starts from text and corrects for the other kinds. With 3 integers and 2 reals, row 6 is text
  // 6 - 3 - 2 = 1, and row 4 is real 4 - 3 = 1.
  int kind = 2, pos = int(r) - m_nIntCount - m_nRealCount;
  if (r < m_nIntCount) {
    kind = 0;
    pos = int(r);
  } else if (r < m_nIntCount + m_nRealCount) {
    kind = 1;
    pos = int(r) - m_nIntCount;
  }
  if (pos < 0 || size_t(pos) >= names[kind].size()) return;
  // An integer is edited from ParamValueText, not from the text its row shows; reals and texts
  // start from their list text.
  const std::string value = kind == 0 ? ParamValueText(*p, 0, pos) : ParamListText(*p, kind, pos);
  CSysParamEditDlg dlg(kind, pos, value, names[kind][size_t(pos)], wxGetTopLevelParent(this));
  if (dlg.ShowModal() != wxID_OK) return;
  FillList();
  // Refilling deleted every row and the selection with them, so the edited row is selected again
  // by its number.
  if (r < GetItemCount()) {
    EnsureVisible(r);
    SetItemState(r, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
}

// --- CSysParamDlg ----------------------------------------------------------------

CSysParamDlg::CSysParamDlg(wxWindow* parent) : CVyDlg(IDD_SYSPARAM, parent, 128, vy::ToWx("系统参数表")) {
  m_list = new CSysParamList(this, IDC_SYSPARAM_LIST);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* modify = new wxButton(this, wxID_OK, vy::ToWx("&M.修改"));
  modify->SetDefault();
  buttons->Add(modify, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxALL | wxEXPAND, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
}

void CSysParamDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({450, 120}, {"参数名", "参数值"});
  m_list->FillList();
}

// Returning false keeps the table open whether or not the edit went through.
bool CSysParamDlg::ValidateData() {
  m_list->OnItemModify();
  return false;
}

// --- CSysParamEditDlg ------------------------------------------------------------

CSysParamEditDlg::CSysParamEditDlg(int kind, int pos, const std::string& value, const std::string& name,
                                   wxWindow* parent)
    : CVyItemDlg(IDD_SYSPARAM_EDIT, parent, 128, vy::ToWx("修改系统参数：")),
      m_nKind(kind), m_nPos(pos), m_sValue(value), m_sName(name) {
  m_name = new wxTextCtrl(this, IDC_SYSPARAM_NAME, wxString(), wxDefaultPosition, wxSize(320, 60),
                          wxTE_MULTILINE | wxTE_READONLY);
  m_value = new CVyEdit(this, IDC_SYSPARAM_VALUE, wxString(), wxDefaultPosition, wxSize(320, -1));
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确定")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_name, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 12);
  top->Add(m_value, 0, wxALL | wxEXPAND, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
}

void CSysParamEditDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  // The kind decides which characters the box takes: integers digits and a minus sign, reals a
  // number, anything else text.
  switch (m_nKind) {
    case 0: m_value->SetInputClass("STRING 0123456789-", 8, -1); break;
    case 1: m_value->SetInputClass("NUMBER", 8, -1); break;
    default: m_value->SetInputClass("MDBSTRING", 200, -1); break;
  }
  TransferDataToWindow();
  m_value->SetFocus();
  m_value->SelectAll();
}

bool CSysParamEditDlg::TransferDataToWindow() {
  m_name->ChangeValue(vy::ToWx(m_sName));
  m_value->ChangeValue(vy::ToWx(m_sValue));
  return true;
}

bool CSysParamEditDlg::TransferDataFromWindow() {
  m_sValue = m_value->CurrentText();
  return true;
}

// Judges m_sValue, not the edit box, so TransferDataFromWindow must have run first.
bool CSysParamEditDlg::ValidateData() { return ValidateParamEdit(m_nKind, m_nPos, m_sValue); }
