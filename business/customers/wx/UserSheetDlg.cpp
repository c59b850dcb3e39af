/*
 * Enters and changes customer records through one shared form, CUserSheetDlg, with two dialogs
 * built on it. Data travels between the controls and m_sheet.m_rec: ReadControls takes the form
 * into the record, ShowRecord writes it back and then sets which controls are enabled, so a
 * handler that changes the record calls the first before and the second after. CUserInitDlg adds a
 * list of one card book's customers whose last row stands for a new one; CUserModifyDlg edits a
 * single record given by its opener. InstallCustomerEntryDialogs hooks the dialogs and pickers
 * into the program.
 */
#include "business/customers/wx/UserSheetDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/customers/CustomerRegister.h"
#include "business/customers/wx/UserMeterDlg.h"
#include "business/customers/wx/SheetControls.h"
#include "business/customers/wx/UserSplitDlg.h"
#include "business/model/DirSheet.h"
#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/ElnetDlg.h"
#include "business/model/wx/KBookDlg.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDbRd.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

using namespace usersheet;
using namespace sheetctl;
using vy::Format;

namespace {

// The static inside the function is built on first use, so a picker can be installed at any point
// of startup. While none is set the function object is empty, and callers test for that and fall
// back to ChooseCode.
UserBookPicker& BookPicker() {
  static UserBookPicker p;
  return p;
}
UserNodePicker& NodePicker() {
  static UserNodePicker p;
  return p;
}

// A plain choice among code/name rows; true with the chosen code.
bool ChooseCode(wxWindow* parent, const char* title, const std::string& sql, std::string& code) {
  CVyDbRd rd(0, 0, 2, DlSessionDb());
  std::vector<std::string> codes;
  wxArrayString items;
  if (rd.OpenSql(sql))
    for (; !rd.IsEOF(); rd.MoveNext()) {
      // codes and items grow together, so the index chosen in the dialog also finds the bare code.
      codes.push_back(rd.m_sValues[0]);
      items.Add(vy::ToWx(rd.m_sValues[0] + " " + rd.m_sValues[1]));
    }
  wxSingleChoiceDialog dlg(parent, vy::ToWx(title), vy::ToWx(title), items);
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) dlg.SetSelection(int(i));
  // The test for an empty list comes first and keeps an empty dialog from appearing. On every
  // false return code keeps its old value.
  if (codes.empty() || dlg.ShowModal() != wxID_OK || dlg.GetSelection() < 0) return false;
  code = codes[size_t(dlg.GetSelection())];
  return true;
}

}  // namespace

void SetUserBookPicker(UserBookPicker picker) { BookPicker() = std::move(picker); }
void SetUserNodePicker(UserNodePicker picker) { NodePicker() = std::move(picker); }

// --- The list -------------------------------------------------------------------

CUserSheetListCtrl::CUserSheetListCtrl(CUserSheetDlg* parent, wxWindowID id, const wxSize& size, long style)
    : CVyListCtrl(parent, id, wxDefaultPosition, size, style), m_dlg(parent) {
  // Bound after the base's handlers, so it sees each command first.
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    // True from the dialog lets the event travel on to the base list's own handlers; false would
    // end it here.
    if (m_dlg->OnListCommand(vyid::FromMenuId(e.GetId()))) e.Skip();
  });
}

void CUserSheetListCtrl::PrepareContextMenu(wxMenu* menu) {
  // The edit commands go first, so PrepareListMenu receives the menu already shortened and looks
  // up its positions in that state.
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    if (wxMenuItem* item = menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(item);
  m_dlg->PrepareListMenu(menu);
}

bool CUserSheetListCtrl::AllowCommand(int command) { return m_dlg->IsListCommandEnabled(command); }
void CUserSheetListCtrl::OnItemAdd() { m_dlg->OnListAdd(); }
void CUserSheetListCtrl::OnItemModify() { m_dlg->OnListModify(); }
void CUserSheetListCtrl::OnItemDelete() { m_dlg->OnListDelete(); }

// --- The form ---------------------------------------------------------------------

CUserSheetDlg::CUserSheetDlg(int dialogId, wxWindow* parent) : CVyDlg(dialogId, parent, 128) {
  SetFont(wxFont(wxFontInfo(10).FaceName("WenQuanYi Micro Hei")));
  Build();
}

void CUserSheetDlg::Build() {
  // Only the entry dialog shows the list and the tick boxes. The other one still creates the list,
  // tiny and hidden, so that shared code can use m_list without a null test.
  const bool boxes = GetDialogId() == IDD_USER_INIT;
  m_list = new CUserSheetListCtrl(this, kList, boxes ? wxSize(110, 440) : wxSize(1, 1), wxLC_REPORT | wxLC_HRULES |
                                                                                           wxLC_VRULES);
  auto edit = [this](int id, int width = 150) { return new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(width, -1)); };
  m_ho = edit(kHO), m_ha = edit(kHA), m_adr = edit(kADR), m_mman = edit(kMMAN), m_telno = edit(kTELNO);
  m_jo = edit(kJO), m_ko = edit(kKO), m_wo = edit(kWO, 112);
  m_trade = DropList(this, kUO, true), m_dnfs = DropList(this, kDNFS, false), m_cci = DropList(this, kCCI, true);
  m_mbo = edit(kMBO);
  m_dya = edit(kDYA, 110), m_dlron = edit(kDLRon, 110), m_zb = edit(kZB, 110), m_gdf = edit(kGDF, 110);
  m_gdfNote = edit(kGDFNote);
  m_dfjs = DropList(this, kDFJS, true), m_bank = DropList(this, kTSBank, true);
  m_bankAccount = edit(kTSBankZH), m_entryDate = edit(kEntryDate);
  m_entryOpno = new wxStaticText(this, kEntryOpno, wxString(), wxDefaultPosition, wxSize(150, -1));
  // Flags count from 1, so index 0 is unused. Without the list there are no boxes at all, and code
  // that touches m_boxes tests the pointer first.
  if (boxes)
    for (int f = 1; f <= kFlagCount; ++f) {
      m_boxes[f] = new wxCheckBox(this, FlagBox(f), wxString());
      m_boxes[f]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControlStates(); });
    }

  // Each call adds exactly three cells: label, tick box or spacer, and control. Flag 0 marks a
  // field that has no box. A missing cell would shift all the rows after it.
  auto row = [&](wxFlexGridSizer* g, const char* label, int flag, wxWindow* control, wxSizer* cell = nullptr) {
    g->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
    if (boxes && flag > 0)
      g->Add(m_boxes[flag], 0, wxALIGN_CENTER_VERTICAL);
    else
      g->AddSpacer(boxes ? 16 : 0);
    if (cell)
      g->Add(cell, 0, wxALIGN_CENTER_VERTICAL);
    else
      g->Add(control, 0, wxALIGN_CENTER_VERTICAL);
  };
  auto withUnit = [this](wxWindow* control, const char* unit, wxWindow* extra = nullptr) {
    auto* s = new wxBoxSizer(wxHORIZONTAL);
    s->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    if (extra) s->Add(extra, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    if (unit) s->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx(unit)), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    return s;
  };
  auto* g1 = new wxFlexGridSizer(3, 6, 4);
  row(g1, "&1.户    号", 0, m_ho);
  row(g1, "&2.户    名", 1, m_ha);
  row(g1, "&3.地    址", 2, m_adr);
  row(g1, "&4.联 系 人", 3, m_mman);
  row(g1, "&5.电    话", 4, m_telno);
  row(g1, "&7.结 算 号", 5, m_jo);
  row(g1, "&8.卡 本 号", 0, m_ko);
  auto* node = new wxButton(this, kWOButton, "&B", wxDefaultPosition, wxSize(44, -1));
  row(g1, "&9.网络节点", 6, nullptr, withUnit(m_wo, nullptr, node));
  row(g1, "&0.行    业", 7, m_trade);
  row(g1, "&A.计量方式", 8, m_dnfs);
  row(g1, "&D.计量层次", 9, m_cci);
  row(g1, "&F.总表户号", 10, m_mbo);
  auto* g2 = new wxFlexGridSizer(3, 6, 4);
  row(g2, "&G.供电电压", 11, nullptr, withUnit(m_dya, "KV"));
  row(g2, "&H.用电容量", 12, nullptr, withUnit(m_dlron, "KVA"));
  row(g2, "&J.专变容量", 13, nullptr, withUnit(m_zb, "KVA"));
  row(g2, "&K.月固定费", 14, nullptr, withUnit(m_gdf, "元"));
  row(g2, "固定费说明", 15, m_gdfNote);
  row(g2, "&L.结算方式", 16, m_dfjs);
  row(g2, "&Q.托收银行", 17, m_bank);
  row(g2, "&W.银行账号", 18, m_bankAccount);
  row(g2, "&E.建档时间", 19, m_entryDate);
  row(g2, "建  档  人", 0, m_entryOpno);
  auto* buttons = new wxFlexGridSizer(2, 6, 10);
  buttons->Add(new wxButton(this, kMeters, vy::ToWx("&R.表计")), 0, wxEXPAND);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxEXPAND);
  buttons->Add(new wxButton(this, kSplit, vy::ToWx("&T.电量划分")), 0, wxEXPAND);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxEXPAND);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(g2);
  right->Add(buttons, 0, wxTOP | wxALIGN_RIGHT, 14);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_list, 0, wxEXPAND | wxALL, boxes ? 8 : 0);
  if (!boxes) m_list->Hide();
  top->Add(g1, 0, wxALL, 8);
  top->Add(right, 0, wxALL, 8);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseNetworkNode(); }, kWOButton);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMeters(); }, kMeters);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSplit(); }, kSplit);
  // These two choices decide which other fields are open. The form is read first, because
  // ShowRecord rewrites every field from the record and would otherwise lose what has been typed.
  for (wxComboBox* c : {m_dfjs, m_cci})
    c->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
      ReadControls();
      ShowRecord();
    });
  // A click deselects every row before it selects its own; the change is
  // taken once the selection has settled, so the customer shown before
  // stays the pattern of a new one.
  auto changed = [this](wxListEvent&) {
    if (m_bSelPending) return;
    // One click can send several events; the flag folds them into a single deferred call. It is
    // cleared at the start of that call, so later changes can queue a new one.
    m_bSelPending = true;
    CallAfter([this] {
      m_bSelPending = false;
      // A change already taken (the dialog selects rows itself) is not
      // taken again: that would reset what has been typed since.
      if (SelectionKey() != m_sLastSelection) OnListSelChanged();
    });
  };
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, changed);
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, changed);
  // An empty settlement number takes the customer number, an empty contact
  // the name.
  auto defaultFrom = [](CVyEdit* target, CVyEdit* source) {
    target->Bind(wxEVT_SET_FOCUS, [target, source](wxFocusEvent& e) {
      // Only a blank, editable field is filled, so typed text is kept. Skipping the event lets the
      // control carry out its normal focus handling.
      if (target->IsEnabled() && target->IsEditable() && target->GetValue().empty())
        target->ChangeValue(source->GetValue());
      e.Skip();
    });
  };
  defaultFrom(m_jo, m_ho);
  defaultFrom(m_mman, m_ha);
}

void CUserSheetDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // This wipes the record, so a derived dialog that was given one has to save it before it calls
  // this method.
  m_sheet.m_rec.Reset();
  DlComboItems items;
  CUserClassRec::FillComboBox(items);
  Fill(m_trade, items);
  items.clear();
  CGlBankRec::FillComboBox(items);
  Fill(m_bank, items);
  // For this list and the two below, the index of an entry is the value stored in the record.
  // Reordering or inserting entries would change the meaning of existing records.
  Fill(m_dnfs, {"低供低计", "高供低计", "高供高计", "定额农网计费", "差额农网计费", "分时计费"});
  Fill(m_cci, {"普通表", "分表", "总表", "母子表", "一般考核表", "节点考核表"});
  Fill(m_dfjs, {"坐收", "走收", "银行托收", "银行代收"});
  m_ho->SetInputClass("STRING DIGIT", DlIntParam(6));
  m_ha->SetInputClass("MDBSTRING", 20);
  m_adr->SetInputClass("MDBSTRING", 30);
  m_mman->SetInputClass("MDBSTRING", 8);
  m_telno->SetInputClass("MDBSTRING", 20);
  m_jo->SetInputClass("STRING DIGIT", DlIntParam(6));
  m_ko->SetInputClass("STRING DIGIT", 12);
  m_wo->SetInputClass("STRING DIGIT", 10);
  m_mbo->SetInputClass("STRING 0123456789+-", 30);
  m_dya->SetInputClass("NUMBER", 9, 2);
  m_dlron->SetInputClass("NUMBER", 9, 2);
  m_zb->SetInputClass("STRING DIGIT", 9);
  m_gdf->SetInputClass("NUMBER", 9, 2);
  m_gdfNote->SetInputClass("MDBSTRING", 20);
  m_bankAccount->SetInputClass("MDBSTRING", 20);
  m_entryDate->SetInputClass("STRING DIGIT", 8);
  m_list->InitList();
  m_list->InsertColumns({70}, {"户号"});
  // LoadList is virtual and comes last, because it adds rows and needs the column set up just
  // above.
  LoadList();
}

void CUserSheetDlg::ExchangeIn() {
  const CUserInfoRec& r = m_sheet.m_rec;
  // The digits-only edit stays empty for the row of a new customer; its
  // focus proposes the number.
  m_ho->ChangeValue(r.HO == CUserSheet::kNewRow ? wxString() : vy::ToWx(r.HO));
  m_ha->ChangeValue(vy::ToWx(r.HA));
  m_adr->ChangeValue(vy::ToWx(r.ADR));
  m_mman->ChangeValue(vy::ToWx(r.MMAN));
  m_telno->ChangeValue(vy::ToWx(r.TELNO));
  m_jo->ChangeValue(vy::ToWx(r.JO));
  m_ko->ChangeValue(vy::ToWx(r.KO));
  m_wo->ChangeValue(vy::ToWx(r.WO));
  m_mbo->ChangeValue(vy::ToWx(r.MBO));
  m_dya->ChangeValue(vy::ToWx(NumberText(r.DYA)));
  m_dlron->ChangeValue(vy::ToWx(NumberText(r.DLRon)));
  // The null marker is shown as 0, and the next ExchangeOut then stores that 0 in the record.
  m_zb->ChangeValue(vy::ToWx(Format("%d", r.ZB == kVyNullInt ? 0 : r.ZB)));
  m_gdf->ChangeValue(vy::ToWx(NumberText(r.GDF)));
  m_gdfNote->ChangeValue(vy::ToWx(r.GDFNote));
  m_bankAccount->ChangeValue(vy::ToWx(r.TSBankZH));
  m_entryDate->ChangeValue(vy::ToWx(m_sheet.m_sEntryDate));
  m_entryOpno->SetLabel(vy::ToWx(m_sheet.m_sEntryOpno));
  for (int f = 1; f <= kFlagCount; ++f)
    if (m_boxes[f]) m_boxes[f]->SetValue(m_sheet.m_bFlags[f]);
}

void CUserSheetDlg::ExchangeOut() {
  CUserInfoRec& r = m_sheet.m_rec;
  r.HO = m_ho->CurrentText(), r.HA = m_ha->CurrentText(), r.ADR = m_adr->CurrentText();
  r.MMAN = m_mman->CurrentText(), r.TELNO = m_telno->CurrentText(), r.JO = m_jo->CurrentText();
  r.KO = m_ko->CurrentText(), r.WO = m_wo->CurrentText(), r.MBO = m_mbo->CurrentText();
  r.DYA = StrToDouble(m_dya->CurrentText()), r.DLRon = StrToDouble(m_dlron->CurrentText());
  r.ZB = StrToInt(m_zb->CurrentText()), r.GDF = StrToDouble(m_gdf->CurrentText());
  r.GDFNote = m_gdfNote->CurrentText(), r.TSBankZH = m_bankAccount->CurrentText();
  m_sheet.m_sEntryDate = m_entryDate->CurrentText();
  // A hidden box does not count: with fewer than two customers selected, the flags must stay as
  // m_sheet set them and not take on old ticks.
  for (int f = 1; f <= kFlagCount; ++f)
    if (m_boxes[f] && m_boxes[f]->IsShown()) m_sheet.m_bFlags[f] = m_boxes[f]->GetValue();
}

// The transfer does not refuse anything; the checks belong to ValidateData, which can name the
// field at fault.
bool CUserSheetDlg::TransferDataFromWindow() {
  ReadControls();
  return true;
}

void CUserSheetDlg::ShowRecord() {
  ExchangeIn();
  const CUserInfoRec& r = m_sheet.m_rec;
  SelectPrefix(m_trade, r.UO);
  SelectPrefix(m_bank, r.TSBank);
  m_dfjs->SetSelection(r.DFJS >= 0 && r.DFJS < 4 ? r.DFJS : wxNOT_FOUND);
  m_cci->SetSelection(r.CCI >= 0 && r.CCI < 6 ? r.CCI : wxNOT_FOUND);
  m_dnfs->SetSelection(r.DNFS >= 0 && r.DNFS < 6 ? r.DNFS : wxNOT_FOUND);
  // This comes after the drop lists are set, because it reads the selections of m_dfjs and m_cci
  // to decide what to open.
  UpdateControlStates();
}

void CUserSheetDlg::ReadControls() {
  ExchangeOut();
  CUserInfoRec& r = m_sheet.m_rec;
  // An entry begins with its code, and the parameter gives the code's length. The max() matters
  // because a negative length would turn into a huge size_t and take the whole entry. Without a
  // selection the old code stays, whereas the three index fields below take -1.
  if (m_trade->GetSelection() >= 0) r.UO = Selected(m_trade).substr(0, size_t(std::max(0, DlIntParam(9))));
  if (m_bank->GetSelection() >= 0) r.TSBank = Selected(m_bank).substr(0, size_t(std::max(0, DlIntParam(5))));
  r.DFJS = m_dfjs->GetSelection(), r.CCI = m_cci->GetSelection(), r.DNFS = m_dnfs->GetSelection();
}

// The hidden list of the other dialog says nothing about what is being edited, so the count there
// is 0 and callers test the dialog id as well.
int CUserSheetDlg::SelectedCount() const {
  return GetDialogId() == IDD_USER_INIT ? m_list->GetSelectedItemCount() : 0;
}

void CUserSheetDlg::UpdateControlStates() {
  // A tick that was just changed has to reach m_sheet before Flag() is asked below, or the fields
  // would follow the previous state.
  ExchangeOut();
  const int n = SelectedCount();
  const bool modify = GetDialogId() == IDD_USER_MODIFY;
  for (int f = 1; f <= kFlagCount; ++f) {
    if (m_boxes[f]) {
      // Boxes appear only when several customers are selected, where they choose which fields are
      // to be written to all of them.
      m_boxes[f]->Show(n > 1);
      m_boxes[f]->Enable(n > 1);
    }
    if (wxWindow* w = FindWindow(FieldControl(f))) w->Enable(m_sheet.Flag(f));
  }
  FindWindow(kWOButton)->Enable(m_sheet.Flag(6));
  const bool one = n == 1 || modify;
  // Customer number and card number have no flag. They are open only for a single customer, as one
  // value cannot be given to many.
  m_ho->Enable(one);
  m_ko->Enable(one);
  FindWindow(kMeters)->Enable(one);
  // Entries 0 to 3 allow a split, and so does no selection at -1; the two check-meter entries, 4
  // and 5, do not.
  FindWindow(kSplit)->Enable(one && m_cci->GetSelection() <= 3);
  // The loop above has already set both bank fields by their flags alone, so this has to follow
  // it. They also need entry 2, 银行托收, and an active flag 16 for the settlement method itself.
  const bool collected = m_dfjs->GetSelection() == 2 && m_sheet.Flag(16);
  m_bank->Enable(collected && m_sheet.Flag(17));
  m_bankAccount->Enable(collected && m_sheet.Flag(18));
  FindWindow(wxID_OK)->Enable(n >= 1 || modify);
}

// Row index and number both enter the key, for example 3:1001; for one row. Thus a different row,
// and the same row with a new number, each count as a change.
std::string CUserSheetDlg::SelectionKey() const {
  std::string key;
  std::vector<long> items;
  m_list->GetSelectedItems(items);
  for (long i : items) key += vy::Format("%ld:", i) + m_list->GetItemString(i, 0) + ";";
  return key;
}

void CUserSheetDlg::OnListSelChanged() {
  // Guards against re-entry while the form is being refilled for a selection.
  if (m_bInSelection) return;
  m_bInSelection = true;
  // The key is stored before loading, so a deferred call still waiting for this same selection
  // finds it equal and does nothing.
  m_sLastSelection = SelectionKey();
  // The fields still show the former selection here. They are read into the record before
  // LoadSelection runs, so it starts from what was on screen.
  ExchangeOut();
  const int n = SelectedCount();
  const long first = m_list->GetFirstSelected();
  m_sheet.LoadSelection(n, n == 1 && first >= 0 ? m_list->GetItemString(first, 0) : std::string());
  ShowRecord();
  m_bInSelection = false;
}

// A refusal may carry a message, a control, both or neither; each part is handled on its own.
void CUserSheetDlg::Refused(const SheetRefusal& r) {
  if (!r.text.empty()) vy::ui::MessageBox(r.text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  if (wxWindow* w = r.control ? FindWindow(r.control) : nullptr) w->SetFocus();
}

void CUserSheetDlg::OnChooseNetworkNode() {
  ReadControls();
  std::string node = m_sheet.m_rec.WO;
  bool ok = false;
  // An installed picker takes precedence. The plain list needs the latest network sheet, and if
  // that cannot be loaded ok stays false and the node is unchanged.
  if (NodePicker()) {
    ok = NodePicker()(this, node);
  } else {
    CDirSheetRec sheet;
    if (sheet.LoadLatest(0))
      ok = ChooseCode(this, "供电网络节点",
                      "Select KNO,NA From Elnet Where T='" + SqlQuote(sheet.T) + "' Order By KNO", node);
  }
  if (!ok) return;
  m_sheet.m_rec.WO = node;
  ShowRecord();
}

void CUserSheetDlg::OnMeters() {
  ReadControls();
  CUserMeterDlg dlg(m_sheet.m_rec, m_sheet.m_readings, this);
  // The record and readings go in by reference, but the flag is a plain member, so it is handed
  // over before the dialog and fetched back after OK.
  dlg.m_bHasReadings = m_sheet.m_bHasReadings;
  if (dlg.ShowModal() == wxID_OK) m_sheet.m_bHasReadings = dlg.m_bHasReadings;
  ShowRecord();
}

void CUserSheetDlg::OnSplit() {
  ReadControls();
  CUserSplitDlg dlg(m_sheet.m_rec, this);
  dlg.ShowModal();
  ShowRecord();
}

// --- 用户信息初始化 -------------------------------------------------------------

CUserInitDlg::CUserInitDlg(int dialogId, wxWindow* parent) : CUserSheetDlg(dialogId, parent) {
  m_ho->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    OnNumberFocus();
    e.Skip();
  });
  m_ko->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    OnCardFocus();
    e.Skip();
  });
}

// The choice is made on a copy, so a cancelled dialog leaves the current book in place.
bool CUserInitDlg::PickBook() {
  std::string book = m_sBook;
  const bool ok = BookPicker() ? BookPicker()(this, book)
                               : ChooseCode(this, "卡本", "Select KNO,NA From KBook Order By KNO", book);
  if (ok) m_sBook = book;
  return ok;
}

void CUserInitDlg::OnInitDialog() {
  CUserSheetDlg::OnInitDialog();
  SetTitle(vy::ToWx("用户信息初始化"));
  // The base call has run LoadList, which asks for a book when there is none. It is still empty
  // here only if that choice was cancelled, and then there is nothing to edit.
  if (m_sBook.empty()) {
    // Ends once the modal loop runs.
    CallAfter([this] { EndDialogWith(wxID_CANCEL); });
    return;
  }
  CentreOnParent();
  SelectLastRow();
  DisableWithoutOne();
}

void CUserInitDlg::LoadList() {
  if (m_sBook.empty() && !PickBook()) return;
  m_list->DeleteAllItems();
  std::vector<std::string> numbers;
  CUserInfoRec::GetBookCustomersByState(m_sBook, numbers, 0);
  for (const std::string& ho : numbers) m_list->AppendItem({ho});
  // The row for a new customer is always appended last. The other methods rely on this and
  // recognise it by its index, not by its text.
  m_list->AppendItem({CUserSheet::kNewRow});
}

void CUserInitDlg::SelectLastRow() {
  const long last = m_list->GetItemCount() - 1;
  if (last < 0) return;
  // The other rows are deselected first, so exactly one row remains selected in a list that allows
  // several.
  for (long i = 0; i < last; ++i) m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  m_list->SetItemState(last, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(last);
  // The call is made directly, so the form is up to date on return. It also records the selection,
  // which turns the deferred call from the item events into a no-op.
  OnListSelChanged();
}

// With exactly one row selected this changes nothing. Otherwise it closes the meter, split and OK
// buttons, whatever UpdateControlStates decided before.
void CUserInitDlg::DisableWithoutOne() {
  if (m_list->GetSelectedItemCount() == 1) return;
  for (int id : {kMeters, kSplit, int(wxID_OK)}) FindWindow(id)->Disable();
}

void CUserInitDlg::ChangeBook() {
  if (!PickBook()) return;
  LoadList();
  SelectLastRow();
  DisableWithoutOne();
}

void CUserInitDlg::PrepareListMenu(wxMenu* menu) {
  for (int id : {ID_ITEM_OPEN, ID_ITEM_MODIFY})
    if (wxMenuItem* item = menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(item);
  auto position = [menu](int id) {
    size_t pos = 0;
    menu->FindChildItem(vyid::ToMenuId(id), &pos);
    return pos;
  };
  menu->Insert(position(ID_ITEM_ADD), vyid::ToMenuId(ID_CHANGE_BOOK), vy::ToWx("改变卡本"));
  // This position is looked up after the first insertion, which can move the item. The new entry
  // takes its place, the separator follows at all + 1, and 全选 ends up below both.
  const size_t all = position(ID_EDIT_SELECT_ALL);
  menu->Insert(all, vyid::ToMenuId(ID_MODIFY_TARIFFS), vy::ToWx("修改适用电价 ..."));
  menu->InsertSeparator(all + 1);
}

bool CUserInitDlg::IsListCommandEnabled(int command) {
  const int n = m_list->GetSelectedItemCount();
  const long last = m_list->GetItemCount() - 1;
  const bool lastSelected = last >= 0 && m_list->GetItemState(last, wxLIST_STATE_SELECTED);
  // Deleting needs one real customer. The tariff command also accepts a selection that includes
  // the new row: with two rows selected at least one is real, and SelectedNumbers drops the other.
  switch (command) {
    case ID_ITEM_OPEN:
    case ID_ITEM_MODIFY:
      return false;
    case ID_ITEM_DELETE:
      return n == 1 && !lastSelected;
    case ID_MODIFY_TARIFFS:
      return n > 1 || (n == 1 && !lastSelected);
    default:
      return true;
  }
}

// The return value is true for each command, so the base list still handles its own. The tariff
// command is tested again here, so it does not start for the new row alone.
bool CUserInitDlg::OnListCommand(int command) {
  if (command == ID_CHANGE_BOOK) ChangeBook();
  if (command == ID_MODIFY_TARIFFS && IsListCommandEnabled(command)) ModifyTariffSplits();
  return true;
}

void CUserInitDlg::OnListAdd() {
  const long last = m_list->GetItemCount() - 1;
  if (last >= 0 && m_list->GetFirstSelected() != last) SelectLastRow();
  // Moving the focus here is what triggers OnNumberFocus, which proposes the next free number.
  m_ho->SetFocus();
}

// Gives numbers instead of row indexes, because callers reload the list and the old indexes would
// then point to other rows. The row for a new customer is left out.
std::vector<std::string> CUserInitDlg::SelectedNumbers() const {
  std::vector<std::string> out;
  const long last = m_list->GetItemCount() - 1;
  std::vector<long> items;
  m_list->GetSelectedItems(items);
  for (long i : items)
    if (i != last) out.push_back(m_list->GetItemString(i, 0));
  return out;
}

void CUserInitDlg::OnNumberFocus() {
  const long last = m_list->GetItemCount() - 1;
  if (!m_ho->IsEnabled() || !m_ho->IsEditable() || m_list->GetSelectedItemCount() != 1 ||
      m_list->GetFirstSelected() != last)
    return;
  const std::string text = m_ho->CurrentText();
  // Only a blank field or the placeholder is replaced, so a number typed by the user survives when
  // the focus returns.
  if (text.empty() || text == CUserSheet::kNewRow) m_ho->ChangeValue(vy::ToWx(CUserInfoRec::GetNextCustomerNumber()));
}

// Proposes a card number from the current book under the same conditions as the customer number:
// the new row alone is selected, and the field is still blank.
void CUserInitDlg::OnCardFocus() {
  const long last = m_list->GetItemCount() - 1;
  if (!m_ho->IsEnabled() || !m_ho->IsEditable() || m_list->GetSelectedItemCount() != 1 ||
      m_list->GetFirstSelected() != last || !m_ko->GetValue().empty())
    return;
  m_ko->ChangeValue(vy::ToWx(CUserInfoRec::GetNextCardNumber(m_sBook)));
}

// Returns false on each path, so OK saves but keeps the dialog open for the next customer. One
// selected row means insert if it is the last and modify otherwise; several rows lead to the batch
// change.
bool CUserInitDlg::ValidateData() {
  ReadControls();
  SheetRefusal r;
  const int n = m_list->GetSelectedItemCount();
  const long last = m_list->GetItemCount() - 1;
  const long first = m_list->GetFirstSelected();
  // The metering and split check applies to a single customer only; a batch change is judged by
  // the form check alone.
  if (!m_sheet.CheckForm(true, r) || (n == 1 && !m_sheet.CheckMeteringAndSplit(r))) {
    Refused(r);
    return false;
  }
  if (n == 1) {
    if (first == last) {
      if (!m_sheet.InsertNewCustomer(r)) {
        Refused(r);
        return false;
      }
      LoadList();
      CUserInfoRec& rec = m_sheet.m_rec;
      rec.KO.clear(), rec.JO.clear(), rec.HA.clear(), rec.TELNO.clear(), rec.MMAN.clear();
      SelectLastRow();
      vy::ui::Info("增加用户成功");
      return false;
    }
    // The old number comes from the list, because the one in the record may just have been typed
    // over and could not find the stored customer.
    const std::string old = m_list->GetItemString(first, 0);
    if (!m_sheet.ModifyCustomer(old, r)) {
      Refused(r);
      return false;
    }
    // The list shows nothing but the number, so it needs reloading only when that has changed; the
    // row is then found again by its new text.
    if (m_sheet.m_rec.HO != old) {
      LoadList();
      m_list->SelectItemByText(m_sheet.m_rec.HO);
    }
    vy::ui::Info("修改用户信息成功");
    m_list->SetFocus();
    return false;
  }
  // Several customers: the ticked fields to each.
  std::vector<std::string> numbers = SelectedNumbers();
  // Two or more selected rows include at least one real customer, so an empty result means that
  // nothing was selected.
  if (numbers.empty()) return false;
  {
    CVyBusyWnd busy;
    // A separate copy serves as the pattern, so it stays the same whatever BatchModify does to
    // m_sheet.m_rec. The block ends the busy window before the message appears.
    const CUserInfoRec tmpl = m_sheet.m_rec;
    m_sheet.BatchModify(tmpl, numbers);
  }
  LoadList();
  m_list->SelectItemsByTexts(numbers);
  vy::ui::Info("修改用户信息完毕！");
  return false;
}

void CUserInitDlg::ModifyTariffSplits() {
  std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  CUserInfoRec split;
  // The split of the first selected customer is the starting point in the dialog. At OK the edited
  // one is applied to all the selected customers, the first included.
  split.LoadLatest(numbers.front());
  ClearNullStandIns(split);
  CUserSplitDlg dlg(split, this);
  if (dlg.ShowModal() != wxID_OK) return;
  {
    CVyBusyWnd busy;
    CUserSheet::BatchTariffSplit(split, numbers);
  }
  LoadList();
  m_list->SelectItemsByTexts(numbers);
}

void CUserInitDlg::OnListDelete() {
  const long last = m_list->GetItemCount() - 1;
  const long row = m_list->GetFirstSelected();
  if (m_list->GetSelectedItemCount() != 1 || row < 0 || row == last) return;
  const std::string ho = m_list->GetItemString(row, 0);
  CUserInfoRec stored;
  std::string date, opno;
  // The operator comes from log entry 0 when BCl is 0 and from entry 6 otherwise. If the customer
  // cannot be loaded, opno stays empty and will not match a non-empty operator number.
  if (stored.LoadLatest(ho)) stored.GetLogEntry(stored.BCl == 0 ? 0 : 6, date, opno);
  if (TrimCharSet(opno, " ") != DlOperatorNo()) {
    vy::ui::Stop("不能删除别的操作员录入的用户信息!");
    m_list->SetFocus();
    return;
  }
  if (!vy::ui::AskYesNo("真的要删除此用户吗？")) {
    m_list->SetFocus();
    return;
  }
  std::string error;
  if (!CUserSheet::DeleteEntered(ho, m_sheet.m_rec.BCl, error)) {
    vy::ui::Stop(error);
  } else {
    LoadList();
    const long lastNow = m_list->GetItemCount() - 1;
    // With customers in rows 0 to 2, deleting row 2 leaves the new row at 2, so row 1 is chosen;
    // deleting row 0 keeps 0. After the only customer is deleted the result is -1 and nothing is
    // selected.
    const long at = row >= lastNow ? row - 1 : row;
    if (at >= 0) {
      m_list->SetItemState(at, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      m_list->EnsureVisible(at);
    }
    // Called even when no row was selected, so the form does not go on showing the deleted
    // customer's selection state.
    OnListSelChanged();
    DisableWithoutOne();
  }
  m_list->SetFocus();
}

// --- 用户信息直接修改 -------------------------------------------------------------

CUserModifyDlg::CUserModifyDlg(int dialogId, wxWindow* parent) : CUserSheetDlg(dialogId, parent) {
  m_list->Disable();
}

void CUserModifyDlg::OnInitDialog() {
  // The copy has to be taken before the base call, which resets m_sheet.m_rec; it is put back
  // further down, once the lists are filled.
  m_caller = m_sheet.m_rec;
  ClearNullStandIns(m_caller);
  CUserSheetDlg::OnInitDialog();
  SetTitle(vy::ToWx("用户信息直接修改"));
  CentreOnParent();
  m_sheet.m_nSelected = 0;
  // No tick boxes exist in this dialog, so all flags are switched on here; otherwise
  // UpdateControlStates would leave fields closed with no way to open them.
  m_sheet.SetFlags(true);
  m_sheet.m_rec = m_caller;
  m_sheet.m_readings.Clear();
  // Number and start month are set before LoadInitialReadings, since they tell the readings object
  // which customer and month it stands for.
  m_sheet.m_readings.HO = m_caller.HO, m_sheet.m_readings.MT = m_caller.T0;
  m_sheet.m_bHasReadings = m_sheet.m_readings.LoadInitialReadings(DlSessionDb());
  ShowRecord();
}

void CUserModifyDlg::ShowRecord() {
  CUserSheetDlg::ShowRecord();
  // The base method opens the number again each time it refreshes the controls, so both fields are
  // closed after it on every redraw.
  m_ho->Disable();
  m_entryDate->Disable();
}

bool CUserModifyDlg::ValidateData() {
  ReadControls();
  SheetRefusal r;
  // The conditions run from left to right and stop at the first refusal, so nothing is saved
  // unless both checks have passed. The dialog closes only after a successful save.
  if (!m_sheet.CheckForm(false, r) || !m_sheet.CheckMeteringAndSplit(r) || !m_sheet.SaveModification(r)) {
    Refused(r);
    return false;
  }
  return true;
}

// Connects the dialogs to the places that open them. Until it has run, the book and node choices
// use the plain code list.
void InstallCustomerEntryDialogs() {
  SetDlEditor(180, 0, [] {
    CUserInitDlg dlg(IDD_USER_INIT, nullptr);
    dlg.ShowModal();
  });
  // The register's 直接修改 and 重置表计起数 on a copy of the version shown.
  SetCustomerModifyHook([](CUserInfoRec& record) {
    CUserModifyDlg dlg(IDD_USER_MODIFY, nullptr);
    // The record must be in place before ShowModal, because OnInitDialog takes its working copy
    // from here. The caller's record changes only after OK.
    dlg.m_sheet.m_rec = record;
    if (dlg.ShowModal() != wxID_OK) return false;
    record = dlg.m_sheet.m_rec;
    return true;
  });
  SetResetStartReadingsHook([](const std::string& ho, CUserInfoRec& record) {
    CResetStartReadingDlg dlg(ho, nullptr);
    dlg.m_rec = record;
    // The result is not needed: the dialog saves the readings itself at OK, and record is only
    // read.
    dlg.ShowModal();
  });
  // Exactly one card book, and one leaf of the supply network.
  SetUserBookPicker([](wxWindow* parent, std::string& book) {
    CKBookDlg dlg(963, 1, parent);
    // The current book is handed in beforehand and replaced only at OK, so PickBook can rely on an
    // unchanged value after Cancel.
    dlg.m_rec.KNO = book;
    if (dlg.ShowModal() != wxID_OK) return false;
    book = dlg.m_rec.KNO;
    return true;
  });
  SetUserNodePicker([](wxWindow* parent, std::string& node) {
    CElnetDlg dlg(DlSessionDb(), 1, node, parent);
    if (dlg.ShowModal() != wxID_OK) return false;
    node = dlg.m_strCurrent;
    return true;
  });
}
