/*
 * Runs the relation checks of the session database for a chosen month and maintains the topics and
 * system variables behind them. The list and its dialog share m_numbers and m_statuses, which run
 * parallel to the list items. RunCheck writes outcomes into m_statuses by item index, and FillList
 * then reloads the topics and turns the statuses into images. A change to the topics therefore has
 * to be followed by FillList before the next check. Rights are tested when the buttons are enabled
 * and again inside RunCheck and EditVariables.
 */
#include "shell/formulas/wx/RelCheckDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <ctime>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"
#include "shell/formulas/CaculateChild.h"
#include "shell/formulas/RelCheck.h"
#include "shell/formulas/wx/FormulaIcons.h"
#include "shell/formulas/wx/FormulaIds.h"
#include "shell/formulas/wx/VyVarListDlg.h"

namespace {
bool MayRun() { return HasPermission(kCheckRunRight); }
bool MayEdit() { return HasPermission(kCheckEditRight); }
}  // namespace

// --- The topic list -----------------------------------------------------------------

CVyCheckList::CVyCheckList(CVyCheckDlg* dlg, wxWindowID id)
    : CVyListCtrl(dlg, id, wxDefaultPosition, wxSize(720, 300), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_pDlg(dlg) {}

bool CVyCheckList::FillList(bool keepSelection) {
  std::vector<std::string> selected;
  GetSelectedTexts(selected);
  DeleteAllItems();
  const std::vector<VyCheckTopic> topics = LoadCheckTopics(GetSessionDb());
  std::vector<int> numbers;
  for (const auto& t : topics) numbers.push_back(t.number);
  // The dialog must still hold the old numbers and statuses here, because the carry-over reads
  // them. It goes by topic number, so a deleted or inserted topic does not shift the outcomes of
  // its neighbours.
  const std::vector<int> statuses = CarryCheckStatuses(m_pDlg->m_numbers, m_pDlg->m_statuses, numbers);
  for (size_t i = 0; i < topics.size(); ++i)
    AppendItem({vy::Format("%d", topics[i].number), topics[i].topic, topics[i].formula}, statuses[i]);
  m_pDlg->m_numbers = numbers;
  m_pDlg->m_statuses = statuses;
  if (keepSelection) SelectItemsByTexts(selected);
  return true;
}

std::vector<int> CVyCheckList::SelectedNumbers() const {
  std::vector<long> items;
  GetSelectedItems(items);
  std::vector<int> numbers;
  for (long i : items) numbers.push_back(StrToInt(GetItemString(i, 0)));
  return numbers;
}

void CVyCheckList::SelectNumbers(const std::vector<int>& numbers) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, 0, both);
  std::vector<std::string> texts;
  for (int n : numbers) texts.push_back(vy::Format("%d", n));
  SelectItemsByTexts(texts);
}

void CVyCheckList::PrepareContextMenu(wxMenu* menu) {
  const int cut = FormulaMenuPosition(menu, ID_EDIT_CUT);
  // Destroy removes the item and deletes it, which shifts the later positions; the place of the
  // open item is therefore looked up afterwards.
  if (cut >= 0) menu->Destroy(menu->FindItemByPosition(static_cast<size_t>(cut)));
  const int open = FormulaMenuPosition(menu, ID_ITEM_OPEN);
  if (open >= 0) menu->FindItemByPosition(static_cast<size_t>(open))->SetItemLabel(vy::ToWx("检测"));
}

bool CVyCheckList::AllowCommand(int command) {
  return CheckListCommandAllowed(command, GetSelectedItemCount(), MayRun(), MayEdit());
}

int CVyCheckList::GetClipboardFormat() const { return kCheckClipboardFormat; }

std::string CVyCheckList::GetListName() const {
  CVyDatabase* db = GetSessionDb();
  return db && db->IsOpen() ? db->GetDatabaseName() : std::string();
}

void CVyCheckList::GetIcons(std::vector<wxBitmap>& icons) {
  // The order fixes what a status value means, as the status is the image index: 0 shows the eye
  // of an untested topic, 1 the dotted cross, 2 the solid cross and 3 the check mark.
  for (int id : {703, 702, 700, 701}) icons.push_back(FormulaIcon(id));
}

void CVyCheckList::OnItemAdd() {
  if (!MayEdit()) return;
  // The dialog comes up again after each stored topic, so several can be entered in a row; Cancel
  // ends the loop. Each round needs a new dialog object, as its constructor asks for the next
  // number.
  for (;;) {
    CVyCheckTopicDlg dlg(true, 0, wxGetTopLevelParent(this));
    if (dlg.ShowModal() != wxID_OK) break;
    FillList(false);
    SelectNumbers({dlg.m_nNumber});
  }
  SetFocus();
}

void CVyCheckList::OnItemOpen() { m_pDlg->RunCheck(); }

void CVyCheckList::OnItemModify() {
  if (!MayEdit() || GetSelectedItemCount() != 1) return;
  const long sel = GetFirstSelected();
  CVyCheckTopicDlg dlg(false, StrToInt(GetItemString(sel, 0)), wxGetTopLevelParent(this));
  if (dlg.ShowModal() == wxID_OK) {
    // The number itself may have been changed, so the topic is found again by dlg.m_nNumber and
    // not by its old row.
    FillList(false);
    SelectNumbers({dlg.m_nNumber});
  }
  SetFocus();
}

void CVyCheckList::OnItemDelete() {
  if (!MayEdit() || GetSelectedItemCount() != 1) return;
  const long sel = GetFirstSelected();
  if (!vy::ui::AskYesNo("真的以删除此主题吗？")) return;
  DeleteCheckTopic(GetSessionDb(), StrToInt(GetItemString(sel, 0)));
  FillList(false);
  if (GetItemCount() == 0) return;
  // The item that moved up into the gap gets selected, or the new last one when the end was
  // deleted: with 5 items, deleting index 1 selects index 1 again, and deleting index 4 selects
  // index 3.
  const long at = sel < GetItemCount() ? sel : GetItemCount() - 1;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  EnsureVisible(at);
  SetItemState(at, both, both);
}

void CVyCheckList::OnEditCopy() {
  std::vector<long> items;
  if (GetSelectedItems(items) == 0) return;
  std::vector<VyCheckTopic> topics;
  // The number goes in as 0, since a copied topic takes only its text and formula along;
  // PasteCheckTopics returns the numbers that OnEditPaste then selects.
  for (long i : items) topics.push_back({0, GetItemString(i, 1), GetItemString(i, 2)});
  PutClipboardText(MakeCheckClipboardText(topics), kCheckClipboardFormat, this);
}

void CVyCheckList::OnEditPaste() {
  if (!MayEdit()) return;
  std::string text;
  if (!GetClipboardText(text, kCheckClipboardFormat, this)) return;
  const std::vector<int> numbers = PasteCheckTopics(GetSessionDb(), text);
  FillList(false);
  SelectNumbers(numbers);
}

// --- The check dialog ---------------------------------------------------------------

CVyCheckDlg::CVyCheckDlg(wxWindow* parent) : CVyDlg(fmid::IDD_CHECK, parent, 128, vy::ToWx("数据关系检测...")) {
  m_bEnterMovesOn = false;
  EnsureSystemVariables(GetSessionDb());
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_list = new CVyCheckList(this, fmid::IDC_CHECK_LIST);
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("月份：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  wxArrayString months;
  for (int m = 1; m <= 12; ++m) months.Add(vy::ToWx(vy::Format("%-3d月", m)));
  m_month = new wxComboBox(this, fmid::IDC_CHECK_MONTH, wxString(), wxDefaultPosition, wxSize(90, -1), months,
                           wxCB_READONLY);
  row->Add(m_month, 0, wxALIGN_CENTER_VERTICAL);
  row->AddStretchSpacer();
  m_vars = new wxButton(this, fmid::IDC_CHECK_VARS, vy::ToWx("&V.变量表"));
  m_ok = new wxButton(this, wxID_OK, vy::ToWx("&S.检测"));
  m_cancel = new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消"));
  for (wxButton* b : {m_vars, m_ok, m_cancel}) row->Add(b, 0, wxLEFT, 6);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditVariables(); }, fmid::IDC_CHECK_VARS);
  m_ok->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(MayRun()); });
  m_vars->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(MayEdit()); });

  m_list->InitList();
  m_list->InsertColumns({60, 250, 400}, {"序号", "主题", "公式"});
  m_list->FillList(false);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_mon counts from 0 like the combo box entries, so in May the value 4 selects the fifth
  // entry. RunCheck adds the 1 back.
  m_month->SetSelection(tm.tm_mon);
}

void CVyCheckDlg::EnableControls(bool enable) {
  for (wxWindow* w : std::initializer_list<wxWindow*>{m_ok, m_cancel, m_vars, m_list, m_month}) w->Enable(enable);
}

void CVyCheckDlg::RunCheck() {
  if (!MayRun()) return;
  const int month = m_month->GetSelection();
  if (month < 0) {
    vy::ui::Stop("未选择月份！");
    m_month->SetFocus();
    return;
  }
  CVyDatabase* db = GetSessionDb();
  CCaculateChild eval;
  const int year = GetApp() ? GetApp()->m_session.GetYear() : 0;
  PrepareCheckEvaluator(eval, db, year, month + 1);
  // The controls stay disabled while the formulas are evaluated, so that the topics, the selection
  // and the month hold still under the loop. The inner block ends the life of the busy window
  // before they are enabled again.
  EnableControls(false);
  {
    CVyBusyWnd busy;
    std::vector<long> items;
    m_list->GetSelectedItems(items);
    if (items.empty())
      for (long i = 0; i < m_list->GetItemCount(); ++i) items.push_back(i);
    // List index and status index agree, as FillList built both from one topic list; the size test
    // keeps an item without a status slot from writing past the end.
    for (long i : items)
      if (i < static_cast<long>(m_statuses.size()))
        m_statuses[static_cast<size_t>(i)] = CheckFormulaStatus(eval, m_list->GetItemString(i, 2));
  }
  EnableControls(true);
  // The refill carries the new outcomes over to the same numbers and shows them as images; true
  // keeps the tested topics selected.
  m_list->FillList(true);
}

void CVyCheckDlg::EditVariables() {
  if (!MayEdit()) return;
  CVyDatabase* db = GetSessionDb();
  CVyVarTable table;
  table.Load("", db);
  CVyVarListDlg dlg(table, this);
  // Comparing the edited copy with the loaded table spares a write when OK changed nothing.
  if (dlg.ShowModal() != wxID_OK || dlg.m_result.IsEqual(table)) return;
  dlg.m_result.m_nSoft = 0;
  dlg.m_result.m_nNo = 0;
  dlg.m_result.Save("", db);
}

// --- The topic dialog --------------------------------------------------------------

CVyCheckTopicDlg::CVyCheckTopicDlg(bool add, int number, wxWindow* parent)
    : CVyItemDlg(fmid::IDD_CHECK_TOPIC, parent, 128,
                 vy::ToWx(add ? "新增数据关系检测主题" : "修改数据关系检测主题")),
      m_bAdd(add),
      m_nNumber(number) {
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  auto edit = [this, grid](const char* label, int id, int width) {
    grid->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* e = new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(width, -1));
    grid->Add(e, 1, wxEXPAND);
    return e;
  };
  m_number = edit("&H.序号：", fmid::IDC_TOPIC_NUMBER, 80);
  m_topic = edit("&H.主题：", fmid::IDC_TOPIC_TEXT, 360);
  m_formula = edit("&H.公式：", fmid::IDC_TOPIC_FORMULA, 360);
  m_number->SetInputClass("STRING DIGIT", 4, -1);
  m_topic->SetInputClass("MDBSTRING", 200, -1);
  m_formula->SetInputClass("MDBSTRING", 200, -1);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  SetEscapeId(wxID_CANCEL);

  CVyDatabase* db = GetSessionDb();
  if (add) {
    m_strNumber = vy::Format("%d", NextCheckTopicNumber(db));
  } else {
    VyCheckTopic t;
    // A topic that cannot be loaded is only noted here, because a constructor has no result to
    // refuse with; ShowModal acts on it later.
    m_bMissing = !LoadCheckTopic(db, number, &t);
    m_strNumber = vy::Format("%d", t.number);
    m_strTopic = t.topic;
    m_strFormula = t.formula;
  }
}

int CVyCheckTopicDlg::ShowModal() {
  if (m_bMissing) {
    vy::ui::Stop("无此主题！");
    return wxID_CANCEL;
  }
  return CVyItemDlg::ShowModal();
}

bool CVyCheckTopicDlg::TransferDataToWindow() {
  m_number->ChangeValue(vy::ToWx(m_strNumber));
  m_topic->ChangeValue(vy::ToWx(m_strTopic));
  m_formula->ChangeValue(vy::ToWx(m_strFormula));
  return true;
}

bool CVyCheckTopicDlg::TransferDataFromWindow() {
  m_strNumber = m_number->CurrentText();
  m_strTopic = m_topic->CurrentText();
  m_strFormula = m_formula->CurrentText();
  return true;
}

// Works on the strings that TransferDataFromWindow took from the controls, so that has to run
// first. SaveCheckTopic gets both the old number and the new one: renumbering topic 5 to 8 passes
// m_nNumber 5 and topic.number 8. A non-empty answer is the reason for a refusal.
bool CVyCheckTopicDlg::ValidateData() {
  const VyCheckTopic topic{StrToInt(m_strNumber), m_strTopic, m_strFormula};
  const std::string why = SaveCheckTopic(GetSessionDb(), m_bAdd, m_nNumber, topic);
  if (!why.empty()) {
    vy::ui::Stop(why);
    m_number->SetFocus();
    return false;
  }
  // Updated only after the save succeeded, so another attempt after a refusal still addresses the
  // stored topic. The list reads it to select the topic.
  m_nNumber = topic.number;
  return true;
}
