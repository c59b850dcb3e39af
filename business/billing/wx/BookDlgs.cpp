/*
 * Lets the user choose card books by office, month and filter, runs the monthly work on the
 * selected ones, and takes down the reader and days of one book. The list dialog works on the
 * caller's BookListState by reference: its office, month and filter controls write there first and
 * then have the list refill itself. Menu commands go through RunCommand, which hands the selected
 * books to the workflow functions and, where the rows may have changed, refills and reselects. The
 * entry dialog copies its controls into BookEntryValues and has CheckBookEntry judge them.
 */
#include "business/billing/wx/BookDlgs.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "business/billing/BookList.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/OprInfo.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

using vy::Format;

namespace {

struct MenuCommand {
  int id;
  const char* text;
};
// An entry with id 0 is a separator: the constructor skips it when binding, and PrepareContextMenu
// turns it into a line. A new entry is bound and shown by those loops, but without a case of its
// own in RunCommand it goes to the collection hook.
const MenuCommand kBookCommands[] = {
    {bookcmd::kAudit, "审核"},
    {bookcmd::kCancelAudit, "取消审核"},
    {bookcmd::kCompute, "电费计算..."},
    {bookcmd::kCancelCompute, "取消计费"},
    {0, nullptr},
    {bookcmd::kConfirmMonth, "确认当前月电费收取"},
    {bookcmd::kConfirmYear, "确认全年电费收取"},
    {bookcmd::kCancelMonth, "取消当前月电费收取"},
    {bookcmd::kCancelYear, "取消全年电费收取"},
    {0, nullptr},
    {bookcmd::kReviewMonth, "当前月电费收取复核"},
    {bookcmd::kReviewYear, "全年电费收取复核"},
    {bookcmd::kCancelReviewMonth, "取消当前月电费收取复核"},
    {bookcmd::kCancelReviewYear, "取消全年电费收取复核"},
    {0, nullptr},
    {bookcmd::kOpenEach, "逐张打开"},
};

// The window sits behind a shared_ptr because std::function needs a copyable callable, which a
// captured unique_ptr would prevent. Copies of the function therefore share one window. Showing
// twice keeps the first window, hiding twice does nothing, and the last copy takes an open window
// with it.
std::function<void(bool)> BusyWindow() {
  auto busy = std::make_shared<std::unique_ptr<CVyBusyWnd>>();
  return [busy](bool show) {
    if (show && !*busy) *busy = std::make_unique<CVyBusyWnd>();
    if (!show) busy->reset();
  };
}

}  // namespace

// --- CBookListCtrl -------------------------------------------------------------------

CBookListCtrl::CBookListCtrl(CBookListDlg* dlg, wxWindow* parent)
    : CVyListCtrl(parent, IDC_BOOK_LIST, wxDefaultPosition, wxSize(440, 300), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_dlg(dlg) {
  // Each handler keeps its own copy of the command id. Binding and menu must both go through
  // ToMenuId, or a chosen entry would not reach its handler.
  for (const MenuCommand& c : kBookCommands) {
    if (!c.id) continue;
    const int id = c.id;
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { RunCommand(id); }, vyid::ToMenuId(id));
  }
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { m_dlg->UpdateOpenButton(), e.Skip(); });
  Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { m_dlg->UpdateOpenButton(), e.Skip(); });
}

std::string CBookListCtrl::GetListName() const {
  CVyDatabase* db = DlSessionDb();
  return db ? db->GetDatabaseName() : std::string();
}

// Month and filter come from m_state and the office from the choice control, so a handler must
// store its new value before calling this. The month goes out with two digits, 3 as "03". Emptying
// the list drops the selection, hence the button update at the end.
void CBookListCtrl::FillList() {
  DeleteAllItems();
  m_rows.clear();
  CCBBookRec::LoadBookStates(m_dlg->OfficeCode(), Format("%02d", m_dlg->m_state.month), m_dlg->m_state.filter,
                             m_rows);
  for (const CCBBookRec& r : m_rows) AppendItem({r.BKO, r.CB, r.LR, r.SH, r.JF});
  m_dlg->UpdateOpenButton();
}

void CBookListCtrl::PrepareContextMenu(wxMenu* menu) {
  for (int id : {ID_ITEM_ADD, ID_ITEM_MODIFY, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    if (menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(vyid::ToMenuId(id));
  // The position counts separators too, so the block keeps the order of kBookCommands and stands
  // before the entries that were left in the menu.
  size_t at = 0;
  for (const MenuCommand& c : kBookCommands) {
    if (c.id)
      menu->Insert(at++, vyid::ToMenuId(c.id), vy::ToWx(c.text));
    else
      menu->InsertSeparator(at++);
  }
}

// Gathers what the decision depends on and leaves the rule to AllowBookCommand. The month member
// says just whether a month is chosen; GetSelection gives -1 when none is.
bool CBookListCtrl::AllowCommand(int command) {
  BookListView v;
  v.filter = m_dlg->m_state.filter;
  v.items = GetItemCount();
  v.selected = GetSelectedItemCount();
  v.month = m_dlg->m_month->GetSelection() >= 0;
  return AllowBookCommand(command, v);
}

std::vector<std::string> CBookListCtrl::SelectedBooks() const {
  std::vector<std::string> books;
  for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    books.push_back(vy::FromWx(GetItemText(i, 0)));
  return books;
}

// Sets the state of every row, so a row not named in books loses its selection, and an empty
// vector clears the list. Books that are no longer listed, for instance because the filter now
// leaves them out, are passed over.
void CBookListCtrl::SelectBooks(const std::vector<std::string>& books) {
  for (long i = 0; i < GetItemCount(); ++i) {
    const std::string b = vy::FromWx(GetItemText(i, 0));
    const bool on = std::find(books.begin(), books.end(), b) != books.end();
    SetItemState(i, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  }
  m_dlg->UpdateOpenButton();
}

// With several rows selected this does nothing; opening several books goes through the kOpenEach
// command.
void CBookListCtrl::OnItemOpen() {
  if (GetSelectedItemCount() == 1) m_dlg->Choose(SelectedBooks());
}

void CBookListCtrl::OnItemDelete() {
  if (!IsCommandEnabled(bookcmd::kDelete)) return;
  // Taken before the deletion, because FillList empties the list and the selection with it.
  const std::vector<std::string> books = SelectedBooks();
  if (DeleteBookMonths(m_dlg->m_state.month, books) > 0) {
    FillList();
    SelectBooks(books);
  }
}

void CBookListCtrl::RunCommand(int command) {
  // The handler asks again: a key or a stale menu may bring a command the
  // list does not offer now.
  if (!IsCommandEnabled(command)) return;
  const std::vector<std::string> books = SelectedBooks();
  const int month = m_dlg->m_state.month;
  bool reload = false;
  // The audit commands report a count, and zero spares the refill. The two computing commands give
  // no result that is used here, so the list is refilled after them in any case.
  switch (command) {
    case bookcmd::kAudit: reload = AuditBooks(month, books) > 0; break;
    case bookcmd::kCancelAudit: reload = CancelBookAudits(month, books) > 0; break;
    case bookcmd::kCompute:
      ComputeListedBooks(month, books, BusyWindow());
      reload = true;
      break;
    case bookcmd::kCancelCompute:
      CancelListedBooks(month, books);
      reload = true;
      break;
    // Choose ends the dialog with all the selected books, so there is no refill after it.
    case bookcmd::kOpenEach: m_dlg->Choose(books); return;
    default:
      // The collection commands do nothing unless a hook is set. A whole-year command passes an
      // empty month; otherwise March goes out as "03". The rows are not reloaded afterwards.
      if (const BookCollectionHook& hook = GetBookCollectionHook()) {
        const bool year = command == bookcmd::kConfirmYear || command == bookcmd::kCancelYear ||
                          command == bookcmd::kReviewYear || command == bookcmd::kCancelReviewYear;
        CVyBusyWnd busy;
        hook(command, books, year ? std::string() : Format("%02d", month));
      }
      return;
  }
  if (!reload) return;
  FillList();
  SelectBooks(books);
}

// --- CBookListDlg -------------------------------------------------------------------

CBookListDlg::CBookListDlg(BookListState& state, wxWindow* parent)
    : CVyDlg(IDD_BOOK_LIST, parent, 128, vy::ToWx("抄表本...")), m_state(state) {
  // The Tab key follows the order of creation in wxWidgets, so the list comes before the two
  // choices although the sizers place it below them.
  m_list = new CBookListCtrl(this, this);
  m_office = new wxChoice(this, IDC_BOOK_OFFICE, wxDefaultPosition, wxSize(220, -1));
  m_month = new wxChoice(this, IDC_BOOK_MONTH, wxDefaultPosition, wxSize(80, -1));
  auto* kinds = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("打开数据类型"));
  m_kind[0] = new wxRadioButton(this, IDC_BOOK_ACTIVE, vy::ToWx("有功表数据"), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
  m_kind[1] = new wxRadioButton(this, IDC_BOOK_REACTIVE, vy::ToWx("无功表数据"));
  kinds->Add(m_kind[0], 0, wxALL, 4);
  kinds->Add(m_kind[1], 0, wxALL, 4);
  auto* filters = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("筛选条件"));
  const char* const filterTexts[] = {"&0.全部", "&1.已录入", "&2.已审核", "&3.已计费"};
  for (int i = 0; i < 4; ++i) {
    // Button i writes i into m_state.filter, so the texts must stay in the order of the filter
    // codes 0 to 3. wxRB_GROUP on the first one keeps these buttons apart from the two meter
    // kinds.
    m_filter[i] = new wxRadioButton(this, IDC_BOOK_FILTER0 + i, vy::ToWx(filterTexts[i]), wxDefaultPosition,
                                    wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    filters->Add(m_filter[i], 0, wxALL, 4);
    m_filter[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) {
      m_state.filter = i;
      m_list->FillList();
    });
  }
  m_office->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    const std::string office = vy::FromWx(m_office->GetStringSelection());
    if (office == m_state.office) return;
    m_state.office = office;
    m_list->FillList();
  });
  m_month->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    // The choice counts from 0 and the state from 1: January is item 0 and month 1. Choosing the
    // same month again does not reload.
    const int month = m_month->GetSelection() + 1;
    if (month == m_state.month) return;
    m_state.month = month;
    m_list->FillList();
  });
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&Y.营业机构：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(m_office, 1, wxRIGHT, 12);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("月份：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(m_month, 0);
  top->Add(row, 0, wxALL | wxEXPAND, 10);
  top->Add(m_list, 1, wxLEFT | wxRIGHT | wxEXPAND, 10);
  auto* groups = new wxBoxSizer(wxHORIZONTAL);
  groups->Add(kinds, 0, wxRIGHT, 10);
  groups->Add(filters, 1);
  top->Add(groups, 0, wxALL | wxEXPAND, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* open = new wxButton(this, wxID_OK, vy::ToWx("&O.打开"));
  open->SetDefault();
  buttons->Add(open, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
}

// The choices must be filled and set before FillList, which reads the office from its control.
// Setting a choice or radio button from code sends no event in wxWidgets, so the list is loaded
// once, by the call at the end; the earlier books can be selected only after that.
void CBookListDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({100, 75, 75, 75, 75}, {"卡本号", "抄表人", "录入员", "审核员", "计费员"});
  for (int m = 1; m <= 12; ++m) m_month->Append(vy::ToWx(Format(m < 10 ? "0%d月" : "%d月", m)));
  // A month outside 1 to 12 becomes January, and the correction goes back into the caller's state.
  if (m_state.month < 1 || m_state.month > 12) m_state.month = 1;
  m_month->SetSelection(m_state.month - 1);
  m_kind[m_state.reactive ? 1 : 0]->SetValue(true);
  if (m_state.filter < 0 || m_state.filter > 3) m_state.filter = 0;
  m_filter[m_state.filter]->SetValue(true);
  DlComboItems offices;
  CDepartRec::FillComboBox(offices);
  for (const std::string& o : offices) m_office->Append(vy::ToWx(o));
  int at = m_office->FindString(vy::ToWx(m_state.office));
  // An office that is not in the list gives way to the first one. With no offices at all nothing
  // is selected and the stored office becomes empty.
  if (at == wxNOT_FOUND && !offices.empty()) at = 0;
  if (at != wxNOT_FOUND) m_office->SetSelection(at);
  m_state.office = vy::FromWx(m_office->GetStringSelection());
  m_list->FillList();
  m_list->SelectBooks(m_state.books);
}

// DlIntParam(4) gives the length of the code at the start of the item: with 3, "012 Town" gives
// "012". A negative length counts as 0, and one beyond the text gives the whole item.
std::string CBookListDlg::OfficeCode() const {
  const std::string item = vy::FromWx(m_office->GetStringSelection());
  const size_t n = size_t(std::max(0, DlIntParam(4)));
  return item.substr(0, std::min(n, item.size()));
}

void CBookListDlg::UpdateOpenButton() {
  if (wxWindow* open = FindWindow(wxID_OK)) open->Enable(m_list->GetSelectedItemCount() == 1);
}

// Unlike ValidateData this accepts several books; an empty choice leaves the dialog open. The
// meter kind is read here because its radio buttons have no handler that would keep m_state
// current.
void CBookListDlg::Choose(const std::vector<std::string>& books) {
  if (books.empty()) return;
  m_state.books = books;
  m_state.reactive = m_kind[1]->GetValue();
  EndDialogWith(wxID_OK);
}

bool CBookListDlg::ValidateData() {
  if (m_list->GetSelectedItemCount() != 1) return false;
  m_state.books = m_list->SelectedBooks();
  m_state.reactive = m_kind[1]->GetValue();
  return true;
}

// --- CBookEntryDlg --------------------------------------------------------------------

CBookEntryDlg::CBookEntryDlg(BookEntryValues& values, wxWindow* parent)
    : CVyItemDlg(IDD_BOOK_ENTRY, parent, 128, vy::ToWx("录入抄表本...")), m_values(values) {
  m_readDay = new CVyEdit(this, IDC_ENTRY_READ_DAY, wxString(), wxDefaultPosition, wxSize(50, -1));
  m_entryDay = new CVyEdit(this, IDC_ENTRY_DAY, wxString(), wxDefaultPosition, wxSize(50, -1));
  m_reader = new wxChoice(this, IDC_ENTRY_READER, wxDefaultPosition, wxSize(180, -1));
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  auto label = [this](const char* t) { return new wxStaticText(this, wxID_ANY, vy::ToWx(t)); };
  grid->Add(label("&C.抄表时间："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_readDay);
  grid->Add(label("日"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(label("&E.录入时间："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_entryDay);
  grid->Add(label("日"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(label("&R.抄 表 人:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_reader);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确定")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The joined string is a temporary that lives to the end of this statement; label converts it at
  // once, so the pointer is not used later.
  top->Add(label(("卡本：" + values.book + "  月份：" + values.month).c_str()), 0, wxALL, 12);
  top->Add(grid, 0, wxLEFT | wxRIGHT, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
  SetSizerAndFit(top);
}

void CBookEntryDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_readDay->SetInputClass("STRING 0123456789", 2, -1);
  m_entryDay->SetInputClass("STRING 0123456789", 2, -1);
  m_readDay->ChangeValue(vy::ToWx(m_values.readingDay));
  m_entryDay->ChangeValue(vy::ToWx(m_values.entryDay));
  std::vector<COprInfo> ops;
  LoadOperatorList(ops, DlSessionDb(), false);
  for (const COprInfo& o : ops) {
    m_reader->Append(vy::ToWx(o.m_sOpno + " " + o.m_sName));
    // The item just appended is the last one, hence count minus 1. A reader who is not among the
    // operators leaves the choice without a selection.
    if (o.m_sOpno == m_values.reader) m_reader->SetSelection(int(m_reader->GetCount()) - 1);
  }
  m_readDay->SetFocus();
}

// ValidateData reads m_values and not the controls, so this has to run before it. The reader is
// cut from the first three characters of "number name", "012 Li" giving "012"; no selection gives
// an empty string.
bool CBookEntryDlg::TransferDataFromWindow() {
  m_values.readingDay = m_readDay->CurrentText();
  m_values.entryDay = m_entryDay->CurrentText();
  const std::string item = vy::FromWx(m_reader->GetStringSelection());
  m_values.reader = item.substr(0, std::min<size_t>(3, item.size()));
  return true;
}

bool CBookEntryDlg::ValidateData() {
  int focus = 0;
  const std::string message =
      CheckBookEntry(m_values.month, m_values.readingDay, m_values.entryDay, m_values.reader, focus);
  if (!message.empty()) {
    vy::ui::MessageBox(message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    // The order must match the index that CheckBookEntry returns in focus: reading day, entry day,
    // reader.
    wxWindow* const controls[] = {m_readDay, m_entryDay, m_reader};
    controls[focus]->SetFocus();
    return false;
  }
  // The days are brought to two digits after the check has passed, "5" becoming "05".
  m_values.readingDay = Format("%02d", StrToInt(m_values.readingDay));
  m_values.entryDay = Format("%02d", StrToInt(m_values.entryDay));
  return true;
}
