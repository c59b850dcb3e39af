/*
 * Shows and prints the meter-reading card of one customer for a card book and a pair of years.
 * FetchRows asks for book, meter kind and years, finds the databases of both years and loads the
 * customers of the book. The list beside the grid then drives the rest: a selection sets
 * m_sCustomer, Requery fills twelve rows and the header blocks from m_Card, and the view redraws
 * itself. Printing takes the same path by selecting the wanted customers one after another.
 */
#include "business/billing/wx/CBBookCardWnd.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

namespace {
std::string Q(const std::string& s) { return SqlQuote(s); }
}  // namespace

// --- CCardBookYearDlg ----------------------------------------------------------------

CCardBookYearDlg::CCardBookYearDlg(int dataYear, wxWindow* parent)
    : CKBookDlg(IDD_CARD_BOOK_YEAR, 1, parent), m_nDataYear(dataYear) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_active = new wxRadioButton(this, wxID_ANY, vy::ToWx("&G.有功表"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_reactive = new wxRadioButton(this, wxID_ANY, vy::ToWx("&W.无功表"));
  m_years = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(140, -1));
  row->Add(m_active, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(m_reactive, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("年度：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(m_years);
  // The base constructor has already built the sizer, and the new row becomes its third item. The
  // size hints are then set again so that the dialog grows to hold it.
  GetSizer()->Insert(2, row, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  GetSizer()->SetSizeHints(this);
}

void CCardBookYearDlg::OnInitDialog() {
  CKBookDlg::OnInitDialog();
  (m_nReactive ? m_reactive : m_active)->SetValue(true);
  m_years->Clear();
  // The position in the choice is the value of m_nYearChoice. With data year 2024, item 0 is
  // 2023～2024 and item 1 is 2024～2025, so the data year is the second of the pair in one case and
  // the first in the other.
  m_years->Append(vy::ToWx(vy::Format("%d～%d", m_nDataYear - 1, m_nDataYear)));
  m_years->Append(vy::ToWx(vy::Format("%d～%d", m_nDataYear, m_nDataYear + 1)));
  if (m_nYearChoice == 0 || m_nYearChoice == 1) m_years->SetSelection(m_nYearChoice);
}

// Runs the base check first, then needs a year pair and at least one customer. Year and meter kind
// are stored before the customers are counted, so they stay in the members even when the count
// refuses the dialog.
bool CCardBookYearDlg::ValidateData() {
  if (!CKBookDlg::ValidateData()) return false;
  const int year = m_years->GetSelection();
  if (year != 0 && year != 1) {
    vy::ui::MessageBox("未选择年度！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    m_years->SetFocus();
    return false;
  }
  m_nYearChoice = year;
  m_nReactive = m_reactive->GetValue() ? 1 : 0;
  // The book number is matched as a prefix: "12" also counts customers whose KO is "123". For
  // reactive meters a customer must have BNUM1 above 0 as well.
  std::string sql = "Select Count(*) From UserInfo Where KO Like '" + Q(m_rec.KNO) + "%'";
  if (m_nReactive) sql += " And BNUM1>0";
  if (GetSqlInt(DlSessionDb(), sql) <= 0) {
    vy::ui::MessageBox("没有适合条件的用户！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  return true;
}

// --- CCBBookDoc ------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CCBBookDoc, CVyDoc);

CCBBookDoc::CCBBookDoc() = default;
CCBBookDoc::~CCBBookDoc() = default;

void CCBBookDoc::InitQueryParams() {
  std::vector<std::string>& params = QueryParams();
  // The parameters are book, reactive flag and year choice. Another number of them is replaced as
  // a whole by the defaults: no book, active meters, and the data year with the one after it.
  if (params.size() != 3) params = {"", "0", "1"};
  m_Book.KNO = params[0];
  m_nReactive = StrToInt(params[1]);
  m_nYearChoice = StrToInt(params[2]);
  m_sCustomer.clear();
  m_Card.Clear();
  m_bPrinting = false;
}

bool CCBBookDoc::FetchRows(bool) {
  CCardBookYearDlg dlg(DlSessionYear(), nullptr);
  dlg.m_rec = m_Book;
  dlg.m_nReactive = m_nReactive;
  dlg.m_nYearChoice = m_nYearChoice;
  // Cancelling leaves the document's members and parameters as they were.
  if (dlg.ShowModal() != wxID_OK) return false;
  m_Book = dlg.m_rec;
  m_nReactive = dlg.m_nReactive;
  m_nYearChoice = dlg.m_nYearChoice;
  std::vector<std::string>& params = QueryParams();
  // Written back in the order InitQueryParams reads, so that a later start from these parameters
  // has the same choice.
  params = {m_Book.KNO, vy::Format("%d", m_nReactive), vy::Format("%d", m_nYearChoice)};
  // The other year of the pair, when the account set has it.
  vy::sql::Connection* session = DlSessionDb();
  // m_pYearDb holds bare pointers, one of which may point into the database released here. Both
  // are therefore set anew below before anything uses them.
  m_pAdjacentDb.reset();
  if (CVyApp* app = GetApp()) {
    const std::string name = app->m_session.GetAdjacentYearDb(m_nYearChoice == 0);
    auto db = std::make_unique<CVyDatabase>();
    // The connection is kept only when the database is named, exists and opens. Otherwise
    // m_pAdjacentDb stays null, and the card is loaded with a null pointer for that year.
    if (!name.empty() && DatabaseExists(session, name) > 0 && OpenDatabase(name, *db)) m_pAdjacentDb = std::move(db);
  }
  // Index 0 is the earlier year of the pair. With data year 2024 and choice 0, the adjacent
  // database of 2023 comes first and the session second; with choice 1 the session comes first and
  // 2025 second.
  m_pYearDb[0] = m_nYearChoice == 0 ? m_pAdjacentDb.get() : session;
  m_pYearDb[1] = m_nYearChoice == 0 ? session : m_pAdjacentDb.get();
  m_Card.m_bReactive = m_nReactive != 0;
  m_Card.m_nYearChoice = m_nYearChoice;
  m_Card.m_nDataYear = DlSessionYear();
  CElPriceClRec::LoadAll(m_Card.m_Classes);
  // A year without a database takes its meter models from the session.
  for (int y = 0; y < 2; ++y) CDnbRec::LoadAll(m_Card.m_Models[y], m_pYearDb[y] ? m_pYearDb[y] : session);
  CUserInfoRec::GetBookCustomers(m_nReactive != 0, m_Book.KNO, m_Customers);
  return true;
}

void CCBBookDoc::BuildForm() {
  CVyDoc::BuildForm();
  // Keeps the header blocks with their placeholders such as #cbyear1. Requery overwrites those in
  // m_FormDef with finished text, so without this copy the next customer would find nothing left
  // to replace.
  m_TopWords = m_FormDef.m_TopWords;
}

void CCBBookDoc::DefineForm(CVyFormDef& def) {
  def.m_sTitle = "抄表卡";
  def.nOpen = 0;
  def.nTopNum = 3;
}

// Year 1 has codes 101 to 108 and year 2 has 111 to 118: month at 1, day at 8, and start and end
// of meter m at 2m and 2m+1. Meter 3 of year 2 is thus 116 and 117. Requery looks cells up by
// CCBBookCard::kCodes, so the numbering must agree with it.
void CCBBookDoc::DefineColumns(CVyFormDef& def) {
  def.m_Formulas.clear();
  for (int y = 1; y <= 2; ++y) {
    const int base = (y - 1) * 10;
    def.m_Formulas.emplace_back(100 + base + 1, 303, 0, 0, vy::Format("%d年度月份/MDBSTRING/MID", y));
    // Added second in spite of its code, because the header blocks put the day right after the
    // month.
    def.m_Formulas.emplace_back(100 + base + 8, 303, 0, 0, vy::Format("%d年度日期/MDBSTRING/MID", y));
    for (int m = 1; m <= 3; ++m) {
      def.m_Formulas.emplace_back(100 + base + 2 * m, 808, 0, 0, vy::Format("%d年度第%d只表起数/MDBSTRING/RIGHT", y, m));
      def.m_Formulas.emplace_back(100 + base + 2 * m + 1, 808, 0, 0,
                                  vy::Format("%d年度第%d只表止数/MDBSTRING/RIGHT", y, m));
    }
  }
  ApplyColumnVisibility(def);
}

int CCBBookDoc::GetColumnVisibility(const CVyFormDef&, int) { return 1; }

void CCBBookDoc::DefineNotes(CVyFormDef& def) {
  static const char* const kNotes[4][3][2] = {
      {{"户号", "户  号："}, {"电话", "电    话："}, {"表计", "表      计："}},
      {{"卡本号", "卡本号："}, {"变电站", "变 电 站："}, {"容量", "容      量："}},
      {{"户名", "户  名："}, {"线路", "线    路："}, {"电流互感器", "电流互感器："}},
      {{"地址", "地  址："}, {"变压器", "变 压 器："}, {"电压互感器", "电压互感器："}}};
  static const int kAt[3][2] = {{0, 8}, {40, 50}, {80, 92}};
  def.m_HeadNotes.clear();
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 3; ++c) {
      // Each table entry gives two notes: the label under the key with 前导 added, and the value
      // under the key alone. The value starts as 系统生成 and is replaced when the card knows the key
      // in GetNoteValue. In the first row, 电话前导 stands at 40 and 电话 at 50.
      const std::string prompt = kNotes[row][c][0];
      def.m_HeadNotes.emplace_back(0, row, kAt[c][0], 1, 0, prompt + "前导", kNotes[row][c][1]);
      def.m_HeadNotes.emplace_back(0, row, kAt[c][1], 1, 0, prompt, "系统生成");
    }
  def.m_HeadNotes.emplace_back(1, 0, 4, 1, 0, "用电性质划分", "系统生成");
}

void CCBBookDoc::DefineTopWords(CVyFormDef& def) {
  def.m_TopWords.clear();
  for (int y = 1; y <= 2; ++y) {
    // A year takes eight columns: the first covers 1 to 8, the second 9 to 16. Month and day use
    // the first two, so meter m begins at c + 2m; meter 3 of year 2 covers 15 and 16.
    const int c = (y - 1) * 8 + 1;
    def.m_TopWords.emplace_back(c, 1, c + 7, 1, vy::Format("#cbyear%d", y));
    def.m_TopWords.emplace_back(c, 2, c + 1, 2, "抄表");
    def.m_TopWords.emplace_back(c, 3, c, 3, "月");
    def.m_TopWords.emplace_back(c + 1, 3, c + 1, 3, "日");
    for (int m = 1; m <= 3; ++m) {
      const int first = c + 2 * m;
      def.m_TopWords.emplace_back(first, 2, first + 1, 2, vy::Format("#cbbh%d%d", y, m));
      def.m_TopWords.emplace_back(first, 3, first, 3, "起数");
      def.m_TopWords.emplace_back(first + 1, 3, first + 1, 3, "止数");
    }
  }
}

// Builds twelve rows whatever the customer, also when m_sCustomer is empty. A card column that the
// form does not have is skipped. The header blocks are replaced only once BuildForm has kept its
// copy of them.
void CCBBookDoc::Requery() {
  m_Rows.clear();
  m_RowMarks.clear();
  m_Card.Load(m_sCustomer, m_pYearDb[0], m_pYearDb[1]);
  for (int k = 0; k < 12; ++k) {
    std::vector<std::string> row;
    std::string mark;
    InitBlankRow(row, mark);
    for (int c = 0; c < CCBBookCard::kColumns; ++c) {
      const int p = FindColumn(CCBBookCard::kCodes[c]);
      if (p >= 0 && size_t(p) < row.size()) row[size_t(p)] = m_Card.m_Rows[size_t(k)][size_t(c)];
    }
    m_Rows.push_back(row);
    m_RowMarks.push_back(mark);
  }
  // The grid and its print take the header blocks of the form.
  if (!m_TopWords.empty()) m_FormDef.m_TopWords = GetShownTopWords();
}

std::vector<CVyFormTopWord> CCBBookDoc::GetShownTopWords() const {
  // Works on a copy, so the placeholders in m_TopWords remain for the next customer.
  std::vector<CVyFormTopWord> out = m_TopWords;
  for (CVyFormTopWord& w : out) w.sWords = m_Card.ReplaceHeader(w.sWords);
  return out;
}

CCBBookView* CCBBookDoc::FindView() const {
  for (wxView* v : GetViewsVector())
    if (auto* view = dynamic_cast<CCBBookView*>(v)) return view;
  return nullptr;
}

CCBBookListView* CCBBookDoc::FindListView() const { return m_pList; }

// --- CCBBookView -------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CCBBookView, CForthView);

CCBBookDoc* CCBBookView::GetBookDoc() const { return dynamic_cast<CCBBookDoc*>(GetDoc()); }

bool CCBBookView::OnCreate(wxDocument* doc, long flags) {
  if (!CForthView::OnCreate(doc, flags)) return false;
  // The base call comes first because the frame moves the view's grid window into its splitter. In
  // a frame of another class the view stays without the customer list.
  if (auto* frame = dynamic_cast<CCBBookFrm*>(GetFrame())) frame->OnCreateClient(this);
  return true;
}

void CCBBookView::InitLayout() {
  CForthView::InitLayout();
  m_nFormFootRows = 0;  // no totals row
}

void CCBBookView::OnUpdate(wxView* sender, wxObject* hint) {
  CForthView::OnUpdate(sender, hint);
  ShowCard();
}

void CCBBookView::ShowCard() {
  CCBBookDoc* doc = GetBookDoc();
  if (!doc) return;
  // The view has form definitions of its own, so the new header texts must be put into both;
  // changing the document's alone would leave the old ones on screen.
  m_FormDef.m_TopWords = m_ViewDef.m_TopWords = doc->GetShownTopWords();
  m_nTextRows = std::max(1, doc->GetRowCount());
  if (wxWindow* w = GetGridWindow()) w->Refresh();
}

bool CCBBookView::OnPreparePrinting(CVyPrintInfo& info) {
  // Cards printed from the list go without the print dialog.
  if (CCBBookDoc* doc = GetBookDoc(); doc && doc->m_bPrinting) m_bDirectPrint = true;
  return CForthView::OnPreparePrinting(info);
}

void CCBBookView::GetNoteValue(CVyFormHeadNote& note) {
  CCBBookDoc* doc = GetBookDoc();
  std::string text;
  if (doc && doc->m_Card.GetNoteValue(note.sNote, text))
    note.sWords = text;
  else
    CForthView::GetNoteValue(note);
}

bool CCBBookView::PrintCard() {
  // A printer function that has been set takes the place of the real printing and receives the
  // view with its card already loaded.
  if (m_printer) return m_printer(*this);
  if (CCBBookDoc* doc = GetBookDoc(); doc && doc->m_bPrinting) m_bDirectPrint = true;
  return FilePrint(m_bDirectPrint);
}

// --- CCBBookListView ----------------------------------------------------------------------

CCBBookListView::CCBBookListView(CCBBookDoc* doc, wxWindow* parent)
    : CVyListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SIMPLE), m_pDoc(doc) {
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnItemChanged(); });
  Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnItemChanged(); });
  // One handler receives the menu commands of the list, so those that are not its own must be
  // skipped on; otherwise they would end here.
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    const int command = vyid::FromMenuId(e.GetId());
    if (command == ID_PRINT_SELECTED_CARDS)
      OnPrintSelected();
    else if (command == ID_PRINT_ALL_CARDS)
      OnPrintAll();
    else
      e.Skip();
  });
}

void CCBBookListView::GetColumns(std::vector<int>& widths, std::vector<std::string>& titles) {
  widths = {80};
  titles = {"户号"};
}

void CCBBookListView::FillList() {
  DeleteAllItems();
  if (!m_pDoc) return;
  for (const std::string& ho : m_pDoc->m_Customers) AppendItem({ho}, 0);
}

void CCBBookListView::PrepareContextMenu(wxMenu* popup) {
  for (int id : {ID_ITEM_ADD, ID_ITEM_MODIFY, ID_ITEM_OPEN, ID_ITEM_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    if (wxMenuItem* item = popup->FindItem(vyid::ToMenuId(id))) popup->Destroy(item);
  // Both entries go in at position 0, so the one inserted last, printing all cards, ends up on
  // top.
  popup->Insert(0, vyid::ToMenuId(ID_PRINT_SELECTED_CARDS), vy::ToWx("打印选择抄表卡"));
  popup->Insert(0, vyid::ToMenuId(ID_PRINT_ALL_CARDS), vy::ToWx("打印全部抄表卡"));
}

void CCBBookListView::GetIcons(std::vector<wxBitmap>& icons) { icons = {VyIcon("customer")}; }

bool CCBBookListView::AllowCommand(int command) {
  if (command == ID_PRINT_SELECTED_CARDS) return GetSelectedItemCount() > 0;
  return true;
}

bool CCBBookListView::GetPrintInfo(int* printId, std::string* title) {
  if (!m_pDoc) return false;
  if (printId) *printId = m_pDoc->m_nDocKind;
  if (title) *title = vy::FromWx(m_pDoc->GetTitle());
  return true;
}

void CCBBookListView::OnItemChanged() {
  if (!m_pDoc) return;
  // A card belongs to exactly one customer. With no row or several rows selected the customer is
  // empty, and Requery and ShowCard still run so that the former card does not stay on screen.
  m_pDoc->m_sCustomer = GetSelectedItemCount() == 1 ? GetItemString(GetFirstSelected(), 0) : std::string();
  m_pDoc->Requery();
  if (CCBBookView* view = m_pDoc->FindView()) view->ShowCard();
}

// Prints one card per selected row by way of the selection: Select raises the event that loads the
// card through OnItemChanged, and PrintCard then prints it. With rows 2 and 5 selected, row 2 is
// selected, printed and deselected, then row 5, and at the end both are selected again.
void CCBBookListView::OnPrintSelected() {
  if (!m_pDoc) return;
  std::vector<long> noted;
  // The rows are noted before the selection changes, since GetNextSelected walks the very
  // selection that is cleared next. Clearing it first makes sure that one row at a time is
  // selected while printing.
  for (long i = GetFirstSelected(); i != -1; i = GetNextSelected(i)) noted.push_back(i);
  for (long i : noted) Select(i, false);
  m_pDoc->m_bPrinting = true;
  for (long i : noted) {
    Select(i, true);
    if (CCBBookView* view = m_pDoc->FindView()) view->PrintCard();
    Select(i, false);
  }
  m_pDoc->m_bPrinting = false;
  for (long i : noted) Select(i, true);
  if (!noted.empty()) EnsureVisible(noted.front());
}

void CCBBookListView::OnPrintAll() {
  // The rows stay selected afterwards, because OnPrintSelected restores the selection it found.
  for (long i = 0; i < GetItemCount(); ++i) Select(i, true);
  OnPrintSelected();
}

// --- CCBBookFrm -------------------------------------------------------------------------------

void CCBBookFrm::OnCreateClient(CCBBookView* view) {
  wxPanel* client = GetClientArea();
  wxWindow* grid = view->GetGridWindow();
  auto* doc = view->GetBookDoc();
  if (!client || !grid || !doc) return;
  auto* split = new wxSplitterWindow(client, wxID_ANY, wxDefaultPosition, client->GetClientSize(),
                                     wxSP_3D | wxSP_LIVE_UPDATE);
  // Once the grid moves in, the splitter is the client's only child, which
  // the frame keeps filling the client area.
  split->SetMinimumPaneSize(20);
  auto* list = new CCBBookListView(doc, split);
  grid->Reparent(split);
  split->SplitVertically(list, grid, 100);
  // The document needs the list before its first update, as FindListView returns this pointer. The
  // window itself belongs to the splitter.
  doc->m_pList = list;
  list->OnInitialUpdate();
}

// Ties document, frame and view classes to the reading card kind; the view's OnCreate relies on
// getting a CCBBookFrm.
void InstallCBBookCardDocument() {
  SetDlDocumentClasses(DlDocument::ReadingCard,
                       {CLASSINFO(CCBBookDoc), VyFrameOf<CCBBookFrm>(), CLASSINFO(CCBBookView)});
}
