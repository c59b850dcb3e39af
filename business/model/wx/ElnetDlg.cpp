/*
 * Shows one level of the supply network sheet in a list and edits its nodes. A node is keyed by
 * the sheet month T and a code KNO that joins the segments of its ancestors, so the length of the
 * current code tells which level is on screen. CElnetDlg supplies the hooks of the base list
 * dialog, with m_sheet and m_strCurrent deciding what they read and write. EditCode opens
 * CElnetEditDlg, which checks and stores the node itself and hands back the final code.
 * Editability is read from the database again before changes, because it depends on the sheet
 * still being the latest.
 */
#include "business/model/wx/ElnetDlg.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "business/model/DlCodes.h"
#include "business/model/DlEditors.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/VyListCtrl.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyCode.h"

namespace {

// In the order of m_buttons and of the labels in the constructor. The first three edit and are
// switched by UpdateButtons; the last enters a level.
constexpr int kButtonIds[4] = {1006, 1007, 1008, 1009};

// Copying is left out on purpose: it changes nothing, so it stays possible on a read-only sheet.
bool IsEditCommand(int command) {
  switch (command) {
    case ID_ITEM_ADD:
    case ID_ITEM_MODIFY:
    case ID_ITEM_DELETE:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE: return true;
    default: return false;
  }
}

}  // namespace

// --- CElnetDlg ------------------------------------------------------------------

CElnetDlg::CElnetDlg(CVyDatabase* db, int mode, const std::string& code, wxWindow* parent)
    : CVyCodeListDlg(IDD_ELNET, 1004, db, mode, parent) {
  SetTitle(vy::ToWx("供电网络"));
  m_strCurrent = code;
  // Codes carry no separator: a child's code is the parent's code with the segment appended
  // directly.
  m_strSeparator.clear();
  m_strMaxLength = std::string(size_t(CElnet::MaxCodeLength()), '9');
  m_list->SetMinSize(wxSize(740, 300));

  // The base dialog has already laid out the list, so the parent line is inserted above it and the
  // buttons are added below.
  wxSizer* top = GetSizer();
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("父项：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_parentText = new wxStaticText(this, 1005, wxString(), wxDefaultPosition, wxSize(300, -1));
  head->Add(m_parentText, 1, wxALIGN_CENTER_VERTICAL);
  top->Insert(0, head, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* foot = new wxBoxSizer(wxHORIZONTAL);
  foot->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("启用时间：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_monthText = new wxStaticText(this, 1010, wxString(), wxDefaultPosition, wxSize(120, -1));
  foot->Add(m_monthText, 0, wxALIGN_CENTER_VERTICAL);
  foot->AddStretchSpacer();
  const char* labels[4] = {"&A.新增", "&M.修改", "&D.删除", "进子项"};
  for (int i = 0; i < 4; ++i) {
    m_buttons[i] = new wxButton(this, kButtonIds[i], vy::ToWx(labels[i]));
    foot->Add(m_buttons[i], 0, wxLEFT, 4);
  }
  auto* open = new wxButton(this, wxID_OK, vy::ToWx("&O.打开"));
  open->SetDefault();
  foot->Add(open, 0, wxLEFT, 4);
  m_cancel = new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭"));
  foot->Add(m_cancel, 0, wxLEFT, 4);
  top->Add(foot, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, 1006);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnModify(); }, 1007);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, 1008);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEnterLevel(); }, 1009);
  m_list->Bind(wxEVT_MENU, [this](wxCommandEvent&) { PreCommand(ID_CHOOSE_SHEET); },
               vyid::ToMenuId(ID_CHOOSE_SHEET));
}

// Fills in the key only; the other fields keep their defaults until Select reads the row.
CElnet CElnetDlg::Node(const std::string& code) const {
  CElnet n;
  n.T = m_sheet.T;
  n.KNO = code;
  return n;
}

void CElnetDlg::UpdateMonthText() {
  // For example, 202403 is shown as 2024年03月. A month shorter than four characters is shown as it
  // is.
  m_strMonthText = m_sheet.T.size() >= 4 ? m_sheet.T.substr(0, 4) + "年" + m_sheet.T.substr(4) + "月" : m_sheet.T;
  m_monthText->SetLabel(vy::ToWx(m_strMonthText));
}

void CElnetDlg::UpdateButtons() {
  for (int i = 0; i < 3; ++i) m_buttons[i]->Enable(m_bEditable);
}

// Without a sheet, a user holding the right 0051 gets one created for the current year, which is
// then loaded. If that fails too, or the right is missing, a blank sheet remains and
// UpdateEditable keeps the window read-only.
void CElnetDlg::OnBeforeInit() {
  if (!m_sheet.LoadLatest(0)) {
    m_sheet = CDirSheetRec();
    if (HasPermission("0051")) {
      m_sheet.AddForCurrentYear(0);
      if (!m_sheet.LoadLatest(0)) m_sheet = CDirSheetRec();
    }
  }
  UpdateMonthText();
}

// Reads the latest sheet again on each call, so a newer sheet created while the window is open
// turns this one read-only. The result is also kept in m_bEditable, which the buttons and list
// commands consult.
bool CElnetDlg::UpdateEditable() {
  CDirSheetRec latest;
  m_bEditable = HasPermission("0051") && latest.LoadLatest(0) && latest.T == m_sheet.T;
  return m_bEditable;
}

void CElnetDlg::DefineColumns() {
  // Only the two columns shared by all levels; LoadLevel removes and rebuilds the ones after them.
  m_list->InsertColumns({80, 150}, {"代码", "名称"});
  UpdateEditable();
  UpdateButtons();
}

// Rebuilds the window for m_strCurrent: parent line, cancel label, extra columns and rows. An
// empty code means the top level, where there is no parent row to read.
void CElnetDlg::LoadLevel() {
  CElnet node = Node(m_strCurrent);
  if (!m_strCurrent.empty()) node.Select(m_db, 0);
  m_parentText->SetLabel(vy::ToWx(m_strCurrent + "  " + (m_strCurrent.empty() ? std::string() : node.NA)));
  // Matches OnCancel, which goes back one level until the top is reached and closes the window
  // only there.
  m_cancel->SetLabel(vy::ToWx(m_strCurrent.empty() ? "&X.关闭" : "&X.后退"));
  std::vector<CElnet> children;
  Node(m_strCurrent).SelectAll(m_db, children, 2);

  // Level 0 lists substations, 1 the lines of a substation, 2 the transformers of a line. If
  // Width(0) were 3, the current code 001 would give level 1 and any longer code level 2.
  const int level = m_strCurrent.empty() ? 0 : (int(m_strCurrent.size()) <= CElnet::Width(0) ? 1 : 2);
  while (m_list->GetColumnCount() > 2) m_list->DeleteColumn(2);
  auto column = [this](const char* title, int width) {
    const int c = m_list->GetColumnCount();
    m_list->InsertColumn(c, vy::ToWx(title), wxLIST_FORMAT_LEFT, width);
  };
  column(level == 1 ? "终点地址" : "地址", 170);
  if (level == 2) {
    column("容量", 80);
    column("规格型号", 120);
    column("生产厂家", 140);
    column("生产日期", 80);
  }
  m_list->DeleteAllItems();
  for (const CElnet& c : children) {
    std::vector<std::string> texts = {c.KNO, c.NA, c.ADR};
    // The texts must follow the order of the columns added above: capacity, model, maker,
    // production date.
    if (level == 2) {
      texts.push_back(vy::Format("%d", c.RONL));
      texts.insert(texts.end(), {c.SPE, c.SCC, c.T0});
    }
    m_list->AppendItem(texts, level);
  }
  m_list->SetFocus();
}

bool CElnetDlg::PreCommand(int command) {
  if (command == ID_CHOOSE_SHEET) {
    ChooseSheet();
    return false;
  }
  // A read-only sheet refuses the editing commands silently, also when they
  // come from a key.
  if (IsEditCommand(command)) return m_list->IsCommandEnabled(command);
  return true;
}

void CElnetDlg::PrepareListContextMenu(wxMenu* popup) {
  // The entry goes directly above the add command, or to the top of the menu if that command is
  // not found.
  size_t pos = 0;
  const wxMenuItemList& items = popup->GetMenuItems();
  for (size_t i = 0; i < items.GetCount(); ++i)
    if (items[i]->GetId() == vyid::ToMenuId(ID_ITEM_ADD)) pos = i;
  popup->Insert(pos, vyid::ToMenuId(ID_CHOOSE_SHEET), vy::ToWx("网络表目录..."));
}

// Opening and modifying need exactly one selected row, while deleting takes several. Adding,
// cutting and pasting depend on the sheet alone.
bool CElnetDlg::AllowListCommand(int command) {
  const int selected = m_list->GetSelectedItemCount();
  switch (command) {
    case ID_ITEM_ADD:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE: return m_bEditable;
    case ID_ITEM_OPEN: return selected == 1;
    case ID_ITEM_MODIFY: return m_bEditable && selected == 1;
    case ID_ITEM_DELETE: return m_bEditable && selected >= 1;
    // The version list comes with its own part of the system.
    case ID_CHOOSE_SHEET: return static_cast<bool>(GetDlVersionChooser());
    default: return true;
  }
}

void CElnetDlg::GetIcons(std::vector<wxBitmap>& icons) {
  // Ordered by level number, the same 0 to 2 that LoadLevel passes with each row.
  icons = {VyIcon("substation"), VyIcon("line"), VyIcon("transformer")};
}

bool CElnetDlg::CodeExists(const std::string& code) { return Node(code).Select(m_db, 0) > 0; }
bool CElnetDlg::IsCodeUsed(const std::string& code) { return Node(code).IsReferenced(m_db); }
bool CElnetDlg::IsLowestLevel(const std::string& code) { return Node(code).Select(m_db, 1) == 1; }
// Judges by length alone: any code shorter than the maximum may have children, whether or not some
// exist.
bool CElnetDlg::HasSubCodes(const std::string& code) { return int(code.size()) < CElnet::MaxCodeLength(); }

// The code comes in as the node to modify, or the one whose values a new node starts with, and is
// replaced by the stored code only after the editor was confirmed.
bool CElnetDlg::EditCode(std::string& code, bool adding) {
  if (!UpdateEditable()) return false;
  CElnetEditDlg dlg(m_db, m_sheet, m_strCurrent, code, adding, this);
  // The editor is modal and local to this call, so the captured pointer outlives it.
  dlg.m_editable = [this] { return UpdateEditable(); };
  if (dlg.ShowModal() != wxID_OK) return false;
  code = dlg.m_strResult;
  return true;
}

bool CElnetDlg::CanDeleteCode(const std::string& code) {
  std::string message;
  // Zero means refusal, with the reason placed in the message.
  if (Node(code).CanDelete(m_db, message) != 0) return true;
  vy::ui::MessageBox(message);
  return false;
}

void CElnetDlg::DeleteCode(const std::string& code) { Node(code).Delete(m_db, true); }

void CElnetDlg::CopyToClipboard(bool cut) {
  std::vector<std::string> lines = m_list->SelectedCodes();
  if (lines.empty()) return;
  // The sheet month travels as the last line after the codes, so that a paste can tell which sheet
  // they came from.
  lines.push_back(m_sheet.T);
  PutClipboardText(MakeListClipboardText(cut, m_list->GetListName(), lines), kElnetClipboardFormat, m_list);
}

int CElnetDlg::ReadClipboard(std::vector<std::string>& codes, bool* cut) {
  std::vector<std::string> lines;
  codes.clear();
  // A usable clipboard has at least one code and the month line.
  if (m_list->BaseRead(lines, cut) < 2) return 0;
  // The codes and the month go into statements: only digits pass.
  std::string month;
  if (!ParseElnetClipboard(lines, codes, month)) return 0;
  // Set only after successful parsing. CanMoveCodes and MoveCode rely on it, so the clipboard has
  // to be read before either is used.
  m_strClipMonth = month;
  return int(codes.size());
}

bool CElnetDlg::MoveCode(CVyDatabase* source, const std::string& oldCode, std::string& newCode, bool moving) {
  // A code's length determines its level, so a node can only be placed at the level it came from.
  if (oldCode.size() != newCode.size()) return false;
  CElnet from;
  from.T = m_strClipMonth;
  from.KNO = oldCode;
  from.Select(source, 0);
  CElnet target = from;
  target.T = m_sheet.T;
  target.KNO = newCode;
  bool ok;
  // A real move is possible only within one sheet. Nodes cut from the 202301 sheet and pasted into
  // 202401 are copied by PasteCopy; cut and pasted within 202401 they are changed in place by
  // Modify.
  if (m_strClipMonth != m_sheet.T || !moving)
    ok = target.PasteCopy(m_db, source, from, true);
  else
    ok = target.Modify(m_db, from, true);
  // The stored code is read back, as the caller receives it through this parameter.
  newCode = target.KNO;
  return ok;
}

void CElnetDlg::ChooseSheet() {
  const DlVersionChooser& choose = GetDlVersionChooser();
  if (!choose) return;
  CDirSheetRec chosen;
  if (!choose(0, m_sheet.T, chosen) || chosen.T == m_sheet.T) return;
  // Loaded into a separate record, so a failed load leaves the sheet on display untouched.
  CDirSheetRec sheet;
  if (!sheet.Load(0, chosen.T)) return;
  m_sheet = sheet;
  // The current node may not exist in the other sheet, so browsing starts at the top again. This
  // and m_sheet must be set before LoadLevel, which reads both.
  m_strCurrent.clear();
  LoadLevel();
  m_list->SelectFirst();
  // Must come before UpdateButtons, which uses the flag set here.
  UpdateEditable();
  UpdateMonthText();
  UpdateButtons();
}

void CElnetDlg::OnAdd() {
  // Checked again at the click, since the button may have been enabled before a newer sheet
  // appeared.
  if (UpdateEditable()) m_list->SendCommand(ID_ITEM_ADD);
}

void CElnetDlg::OnModify() {
  if (!m_list->IsCommandEnabled(ID_ITEM_MODIFY)) return;
  wxBusyCursor wait;
  m_list->SendCommand(ID_ITEM_MODIFY);
}

void CElnetDlg::OnDelete() {
  if (UpdateEditable()) m_list->SendCommand(ID_ITEM_DELETE);
}

void CElnetDlg::OnEnterLevel() { m_list->SendCommand(ID_ITEM_NEXT); }

// Below the top level, cancelling steps back to the parent level instead of closing.
void CElnetDlg::OnCancel() {
  if (!m_strCurrent.empty()) {
    m_list->SendCommand(ID_ITEM_PREVIOUS);
    return;
  }
  CVyCodeListDlg::OnCancel();
}

// --- CElnetEditDlg ---------------------------------------------------------------

CElnetEditDlg::CElnetEditDlg(CVyDatabase* db, const CDirSheetRec& sheet, const std::string& parent,
                             const std::string& code, bool adding, wxWindow* owner)
    : CVyItemDlg(IDD_ELNET_EDIT, owner), m_strCode(code), m_strParent(parent), m_bAdding(adding), m_db(db),
      m_sheet(sheet) {
  // The segment width follows from the parent: none means a substation, one of at most Width(0)
  // digits a line, and a longer one a transformer.
  if (parent.empty())
    m_nWidth = CElnet::Width(0);
  else
    m_nWidth = int(parent.size()) <= CElnet::Width(0) ? CElnet::Width(1) : CElnet::Width(2);
  m_bTransformer = int(parent.size()) > CElnet::Width(0);

  auto* grid = new wxFlexGridSizer(2, 6, 8);
  auto label = [&](const char* text, wxWindowID id = wxID_ANY) {
    auto* l = new wxStaticText(this, id, vy::ToWx(text));
    grid->Add(l, 0, wxALIGN_CENTER_VERTICAL);
    return l;
  };
  auto edit = [&](wxWindowID id, int width, long style = 0) {
    auto* e = new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(width, -1), style);
    grid->Add(e);
    return e;
  };
  label("上级代码：");
  m_parentEdit = edit(1011, 120, wxTE_READONLY);
  label("代    码：");
  m_segmentEdit = edit(1012, 60);
  label("名    称：");
  m_nameEdit = edit(1013, 240);
  m_addressLabel = label("地    址：", 1010);
  m_addressEdit = edit(1014, 300);
  // Collects the controls that make sense for a transformer only, labels included, so they can be
  // hidden together.
  m_transformerOnly.push_back(label("容    量："));
  auto* capacity = new wxBoxSizer(wxHORIZONTAL);
  m_capacityEdit = new CVyEdit(this, 1016, wxString(), wxDefaultPosition, wxSize(100, -1));
  capacity->Add(m_capacityEdit);
  auto* kva = new wxStaticText(this, wxID_ANY, "kVA");
  capacity->Add(kva, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  grid->Add(capacity);
  m_transformerOnly.insert(m_transformerOnly.end(), {m_capacityEdit, kva});
  m_transformerOnly.push_back(label("规格型号："));
  m_modelList = new wxChoice(this, 1017, wxDefaultPosition, wxSize(240, -1));
  grid->Add(m_modelList);
  m_transformerOnly.push_back(m_modelList);
  m_transformerOnly.push_back(label("生产厂家："));
  m_makerEdit = edit(1018, 240);
  m_transformerOnly.push_back(m_makerEdit);
  m_transformerOnly.push_back(label("生产日期："));
  m_dateEdit = edit(1015, 100);
  m_transformerOnly.push_back(m_dateEdit);

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&S.确认"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizer(top);
  // Hidden before Fit, because sizers skip hidden windows and the dialog then shrinks to the
  // remaining fields.
  if (!m_bTransformer)
    for (wxWindow* w : m_transformerOnly) w->Hide();
  Fit();
}

void CElnetEditDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_segmentEdit->SetInputClass("STRING DIGIT", m_nWidth);
  m_nameEdit->SetInputClass("MDBSTRING", 30);
  m_addressEdit->SetInputClass("MDBSTRING", 40);
  m_capacityEdit->SetInputClass("STRING DIGIT", 9);
  m_makerEdit->SetInputClass("MDBSTRING", 20);
  m_dateEdit->SetInputClass("STRING DIGIT", 8);

  m_node.T = m_sheet.T;
  m_node.KNO = m_strCode;
  // What follows the parent's code: with parent 001 and code 00102 the segment is 02. When adding,
  // it is replaced below by the next free one.
  m_strSegment = m_strCode.size() > m_strParent.size() ? m_strCode.substr(m_strParent.size()) : std::string();
  // Also done when adding, so a new node starts with the values of the given one.
  if (!m_strCode.empty()) m_node.Select(m_db, 0);
  if (m_bAdding) {
    CElnet parent;
    parent.T = m_sheet.T;
    parent.KNO = m_strParent;
    // The proposal is a full code beginning with the parent's, which is cut off here.
    m_strSegment = parent.GetNextChildCode(m_db).substr(m_strParent.size());
  }
  const char* kind = "变电站";
  if (m_bTransformer) {
    kind = "变压器";
    DlComboItems models;
    CByqRec::FillComboBox(models);
    for (const std::string& m : models) m_modelList->Append(vy::ToWx(m));
    // Entries start with the model and a space. Including that space in the comparison keeps S9
    // from matching an entry that starts with S91. Without a match nothing is selected, and
    // ValidateData asks for a choice.
    for (size_t i = 0; i < models.size(); ++i)
      if (!m_node.SPE.empty() && models[i].compare(0, m_node.SPE.size() + 1, m_node.SPE + " ") == 0) {
        m_modelList->SetSelection(int(i));
        break;
      }
  } else if (!m_strParent.empty()) {
    kind = "线路";
    m_addressLabel->SetLabel(vy::ToWx("终点地址："));
  }
  SetTitle(vy::ToWx(std::string(m_bAdding ? "增加" : "修改") + kind));
  // Has to follow the loading above, as it shows m_node and m_strSegment.
  TransferDataToWindow();
  m_segmentEdit->SetFocus();
  m_segmentEdit->SelectAll();
}

bool CElnetEditDlg::TransferDataToWindow() {
  m_parentEdit->ChangeValue(vy::ToWx(m_strParent));
  m_segmentEdit->ChangeValue(vy::ToWx(m_strSegment));
  m_nameEdit->ChangeValue(vy::ToWx(m_node.NA));
  m_addressEdit->ChangeValue(vy::ToWx(m_node.ADR));
  // A capacity of zero is shown as an empty field.
  m_capacityEdit->ChangeValue(m_node.RONL > 0 ? vy::ToWx(vy::Format("%d", m_node.RONL)) : wxString());
  m_makerEdit->ChangeValue(vy::ToWx(m_node.SCC));
  m_dateEdit->ChangeValue(vy::ToWx(m_node.T0));
  return true;
}

bool CElnetEditDlg::TransferDataFromWindow() {
  m_strSegment = m_segmentEdit->CurrentText();
  m_node.NA = m_nameEdit->CurrentText();
  m_node.ADR = m_addressEdit->CurrentText();
  // For other nodes these fields are hidden, so the loaded values are kept. The chosen model is
  // taken over in ValidateData.
  if (m_bTransformer) {
    m_node.RONL = StrToInt(m_capacityEdit->CurrentText());
    m_node.SCC = m_makerEdit->CurrentText();
    m_node.T0 = m_dateEdit->CurrentText();
  }
  return true;
}

// Checks the fields in turn and, once all pass, stores the node. The first failure shows a
// message, or moves the focus if storing failed, and returns false.
bool CElnetEditDlg::ValidateData() {
  std::string segment = m_strSegment;
  NormalizeCode(segment, m_nWidth, true);
  // Emptiness is tested on the text as typed, the width on the normalized copy. A segment of zeros
  // such as 00 has the right digits but is refused, since numbering starts at 1.
  if (m_strSegment.empty() || int(segment.size()) != m_nWidth || StrToInt(segment) < 1) {
    vy::ui::MessageBox("代码不合适!", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    m_segmentEdit->SetFocus();
    return false;
  }
  m_strSegment = segment;
  m_segmentEdit->ChangeValue(vy::ToWx(segment));
  if (vy::TrimRight(m_node.NA).empty()) {
    vy::ui::MessageBox("名称不能为空，请重输!", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    m_nameEdit->SetFocus();
    return false;
  }
  if (m_bTransformer) {
    const int chosen = m_modelList->GetSelection();
    if (chosen == wxNOT_FOUND) {
      vy::ui::MessageBox("未选择变压器型号!", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
      m_modelList->SetFocus();
      return false;
    }
    // The list entry begins with the model key, so only the first DlIntParam(11) bytes are taken
    // and trailing blanks removed.
    m_node.SPE = vy::TrimRight(vy::FromWx(m_modelList->GetString(chosen)).substr(0, size_t(DlIntParam(11))));
    CByqRec model;
    if (!model.Load(m_node.SPE)) {
      vy::ui::MessageBox("变压器型号不存在!", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
      m_modelList->SetFocus();
      return false;
    }
    // Four-digit years compare correctly as text: 1899 is refused and 1900 accepted.
    if (CheckDate(m_node.T0) != 0 || m_node.T0.compare(0, 4, "1900") < 0) {
      vy::ui::MessageBox("变压器生产时间不合适!", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
      m_dateEdit->SetFocus();
      return false;
    }
  }
  // Asked last, just before storing, because the sheet may have stopped being the latest while the
  // dialog was open.
  if (m_editable && !m_editable()) {
    vy::ui::MessageBox("不能修改此记录!", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  // Stores from a copy, so a failed attempt leaves the fields being edited as they were.
  CElnet node = m_node;
  node.T = m_sheet.T;
  node.KNO = m_strParent + segment;
  bool ok;
  if (m_bAdding) {
    ok = node.Insert(m_db, true);
  } else {
    // Carries the key the dialog was opened with, since the segment may have been changed and the
    // row must be found under its old code.
    CElnet old;
    old.T = m_sheet.T;
    old.KNO = m_strCode;
    ok = node.Modify(m_db, old, true);
  }
  if (!ok) {
    m_segmentEdit->SetFocus();
    return false;
  }
  m_strResult = node.KNO;
  return true;
}

void InstallElnetDialog() {
  // The window is created anew for each command, with the session database current at that moment
  // and an empty code, so it opens at the top level.
  SetDlSetupAction(44301, [] {
    CElnetDlg dlg(DlSessionDb(), 0, std::string(), nullptr);
    dlg.ShowModal();
  });
}
