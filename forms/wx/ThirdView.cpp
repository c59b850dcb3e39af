/*
 * Shows a form definition as a grid and adds note texts, edit keys, a context menu and odd/even
 * printing to the base grid view. InitLayout copies the definition and sets row counts and cell
 * positions; DrawPageHead and DrawFoot later fill and draw the notes from it. Edit keys, print
 * commands and the odd/even choices meet in RunCommand, which passes on what it does not handle.
 * Printing wraps the view in a short-lived layout object that calls back into the view to prepare,
 * map and draw pages. m_nOddEven links the menu ticks with that mapping: 0 is every page, 1 odd, 2
 * even.
 */
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>
#include <ctime>

#include "common/wx/Clipboard.h"
#include "forms/wx/VyFormView.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(CThirdView, CSecondView);

namespace {

// Prints a grid view: the view prepares, maps the pages and draws them.
class CGridPrintLayout : public CVyPrintLayout {
 public:
  // Holds a reference, so the view must outlive the layout. The paper size is copied once here; a
  // page set changed afterwards needs a new layout.
  explicit CGridPrintLayout(CThirdView& view) : view_(view) {
    m_nPaperWidth = view.m_PageSet.PageWidth;
    m_nPaperHeight = view.m_PageSet.PageLength;
  }
  // Direct printing is on when either the caller or the view asks for it. The view goes first
  // because it puts the page range into info, and its refusal ends the job before the base class
  // step.
  bool OnPreparePrinting(CVyPrintInfo& info) override {
    info.direct = info.direct || view_.m_bDirectPrint;
    if (!view_.OnPreparePrinting(info)) return false;
    return DoPreparePrinting(info);
  }
  void OnPrepareDC(wxDC& dc, CVyPrintInfo& info) override { view_.OnPrepareDC(dc, info); }
  void OnPrint(wxDC& dc, CVyPrintInfo& info) override { view_.OnPrint(dc, info); }

 private:
  CThirdView& view_;
};

constexpr int M(int command) { return vyid::ToMenuId(command); }

}  // namespace

void CThirdView::InitLayout() {
  const CVyFormDef* def = GetFormDef();
  if (!def) {
    CSecondView::InitLayout();
    return;
  }
  m_bPageHead = true;
  m_bVertLines = false;
  m_bLayoutReady = true;
  m_ViewDef = *def;
  m_FormDef = *def;
  // A definition without body columns to count stops here: it has been copied, but row counts and
  // head cells stay as ResetView left them.
  if (m_ViewDef.nTopNum < 1) return;
  m_nDocKind = m_ViewDef.nFlag;
  m_sFieldMode = vy::Format("%d", m_ViewDef.nForm);
  m_PageSet.m_sFieldMode = m_sFieldMode;
  const std::vector<int> widths = m_Widths;
  // Must come before the loop below: it sizes and empties the head and foot tables, and
  // SetRowCells ignores a row that lies outside them.
  SetAreaRows(m_nTextRows, m_ViewDef.nTopNum, m_nFormFootRows, m_ViewDef.CountNoteRows(0, true),
              m_ViewDef.CountNoteRows(1, true));
  m_Widths = widths;
  for (int tail : {1, 0}) {
    const int rows = m_ViewDef.CountNoteRows(tail, true);
    for (int r = 0; r < rows; ++r) {
      CRowCellList cells;
      // Only system notes become cells of the grid. DrawNotes leaves these out and draws the other
      // ones as plain text.
      for (const CVyFormHeadNote& n : m_ViewDef.m_HeadNotes)
        if (n.bIsTail == tail && n.nRow == r && n.bIsSystem)
          cells.m_cells.emplace_back((n.nColPecent % 100) * 10, n.nColPecent / 100);
      if (!cells.m_cells.empty()) SetRowCells(tail ? "FOOT" : "HEAD", r, cells);
    }
  }
}

void CThirdView::SetRowCells(const std::string& area, int row, const CRowCellList& cells) {
  const std::string a = area == "TAIL" ? "FOOT" : area;
  if (a == "HEAD" && row >= 0 && row < m_nHeadRows) m_HeadCells[size_t(row)] = cells.m_cells;
  if (a == "FOOT" && row >= 0 && row < m_nFootRows) m_FootCells[size_t(row)] = cells.m_cells;
}

// An empty list is ignored, so the columns in use stay. Otherwise the cached column positions
// belong to the old widths and are dropped.
void CThirdView::SetColumnWidths(const std::vector<int>& widths) {
  if (widths.empty()) return;
  m_Widths = widths;
  m_bCacheValid = false;
}

void CThirdView::ResetView() { CSecondView::ResetView(); }

void CThirdView::OnInitialUpdate() {
  m_nOddEven = 0;
  CSecondView::OnInitialUpdate();
}

void CThirdView::DrawPageHead(wxDC& dc) {
  if (!m_bLayoutReady || GetRowsPerPage(m_bPrinting) < 1) return;
  DrawAreaCellText(0, dc, m_ViewDef.m_sTitle, "MID", "TOPIC");
  DrawNotes(dc);
  DrawFormHead(dc, m_ViewDef);
}

void CThirdView::DrawFoot(wxDC& dc) {
  if (m_bLayoutReady) DrawNotes(dc);
}

// Each note is filled in a copy. Filling m_ViewDef itself would replace the pattern in sWords, and
// the next page could no longer build its own text from it.
void CThirdView::DrawNotes(wxDC& dc) {
  for (const CVyFormHeadNote& n : m_ViewDef.m_HeadNotes) {
    CVyFormHeadNote note = n;
    FillSystemNote(note);
    GetNoteValue(note);
    if (note.sWords.empty() || note.bIsSystem) continue;
    // In overprint mode only notes marked bIsUse reach the paper; on the screen the mark has no
    // effect.
    if (m_bPrinting && m_bOverprint && !note.bIsUse) continue;
    DrawAreaNoteText(note.nRow, (note.nColPecent % 100) * 10, dc, note.sWords, "PERCENT",
                     note.bIsTail ? "FOOT" : "HEAD", 0);
  }
}

void CThirdView::FillSystemNote(CVyFormHeadNote& note) {
  vygrid::SystemValues v;
  // Without an application object the session values keep their defaults, while the date below is
  // still filled in.
  if (CVyApp* app = GetApp()) {
    CVySession& s = app->m_session;
    v.unitName = s.GetUnitName();
    v.supervisor = s.GetSupervisor();
    v.operatorName = s.GetOperatorName();
    v.operatorNo = s.GetOperatorNo();
    v.dataYear = s.GetYear();
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  v.year = tm.tm_year + 1900;
  v.month = tm.tm_mon + 1;
  v.day = tm.tm_mday;
  // The page number is worked out on demand and on a copy, because GetPageNumberText clears sWords
  // before rebuilding it; the note keeps its pattern until the result is assigned.
  note.sWords = vygrid::SystemNoteText(note.sNote, note.sWords, v, [this, &note] {
    CVyFormHeadNote copy = note;
    GetPageNumberText(copy);
    return copy.sWords;
  });
}

void CThirdView::GetPageNumberText(CVyFormHeadNote& note) {
  const std::string pattern = note.sWords;
  note.sWords.clear();
  if (!m_bPrinting) return;
  const int rows = GetRowsPerPage(true);
  // Without a printed row the page number has no meaning: nothing shown.
  if (rows < 1) return;
  // Rounds up to whole pages: 45 rows at 20 a page give 44 / 20 + 1 = 3, and 40 rows give 2. A
  // page starting at row 20 is number 2.
  const int total = (m_nTextRows - 1) / rows + 1;
  const int page = GetScrollOffsetY() / rows + 1;
  note.sWords = vygrid::PageNumberText(note.sNote, pattern, true, m_bOverprint, page, total);
}

// Without an odd/even choice the page number is used as it is. Otherwise the running number is
// mapped to a real page, and printing stops when the mapping finds none.
void CThirdView::OnPrepareDC(wxDC& dc, CVyPrintInfo& info) {
  if (m_nOddEven == 0) {
    CVyFormView::OnPrepareDC(dc, info);
    return;
  }
  int page = 0;
  if (!vygrid::MapOddEvenPage(m_nOddEven, info.fromPage, info.toPage, info.minPage, info.maxPage, info.currentPage,
                              &page)) {
    info.continuePrinting = false;
    return;
  }
  // The real page goes into a copy, so the caller's running number stays untouched and the next
  // call can map it again.
  CVyPrintInfo real = info;
  real.currentPage = page;
  CVyFormView::OnPrepareDC(dc, real);
}

// Turns edit keys into commands while the view is being edited. Outside editing, with Alt, or with
// Ctrl and Shift together, the key goes straight to the base class.
bool CThirdView::OnKeyDown(int key, bool shift, bool ctrl, bool alt) {
  if (!m_bEditing || alt || (ctrl && shift)) return CSecondView::OnKeyDown(key, shift, ctrl, alt);
  int command = 0;
  if (!shift && !ctrl) {
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
      if (OnEnterKey()) return true;
    } else if (key == WXK_DELETE) {
      command = 43007;
    } else if (key == WXK_F3) {
      command = ID_EDIT_REPEAT;
    }
  } else if (shift) {
    if (key == WXK_INSERT) command = ID_EDIT_PASTE;
    else if (key == WXK_DELETE) command = ID_EDIT_CUT;
  } else {
    // Key-down events report letters as capitals whatever the state of Shift, so one case for each
    // letter is enough.
    switch (key) {
      case 'C':
      case WXK_INSERT: command = ID_EDIT_COPY; break;
      case 'A': command = ID_EDIT_SELECT_ALL; break;
      case 'F': command = ID_EDIT_FIND; break;
      case 'H': command = 57641; break;
      case 'V': command = ID_EDIT_PASTE; break;
      case 'X': command = ID_EDIT_CUT; break;
      case 'Y': command = 57644; break;
      case 'Z': command = 57643; break;
      default: break;
    }
  }
  if (command) return RunCommand(command);
  return CSecondView::OnKeyDown(key, shift, ctrl, alt);
}

wxMenu* BuildGridContextMenu(CThirdView& v);

void CThirdView::OnContextMenu(const wxPoint& point) {
  CSecondView::OnContextMenu(point);
  wxMenu* menu = BuildGridContextMenu(*this);
  if (m_pWnd) m_pWnd->PopupMenu(menu, point);
  // PopupMenu returns after the menu has closed and does not take ownership, so the menu is
  // deleted here, also when there was no window to show it.
  delete menu;
}

wxMenu* BuildGridContextMenu(CThirdView& v) {
  auto* menu = new wxMenu;
  auto add = [menu](int id, const char* text) { menu->Append(M(id), vy::ToWx(text)); };
  menu->AppendCheckItem(M(43412), vy::ToWx("打印奇数页"));
  menu->AppendCheckItem(M(43413), vy::ToWx("打印偶数页"));
  add(ID_EDIT_CUT, "剪切(&T)\tCtrl+X");
  add(ID_EDIT_COPY, "复制(&C)\tCtrl+C");
  add(ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V");
  add(43401, "在多个单元格内粘贴(&B)\tCtrl+B");
  add(43402, "将此单元格内容在整栏粘贴\tCtrl+L");
  add(43403, "在当前行处加一空行\tShift+Enter");
  add(43404, "在当前行后加一空行\tCtrl+Enter");
  add(43007, "删除(D)\tDelete");
  add(ID_EDIT_SELECT_ALL, "全选(&L)\tCtrl+A");
  menu->AppendSeparator();
  add(ID_EDIT_FIND, "查找(&F)...\tCtrl+F");
  add(ID_EDIT_REPEAT, "查找下一个(&I)\tF3");
  add(57641, "替换(&E)\tCtrl+H");
  // The added commands have to be in the menu before the loop below, or their items would miss the
  // enabling step.
  v.AddContextCommands(menu);
  menu->Check(M(43412), v.m_nOddEven == 1);
  menu->Check(M(43413), v.m_nOddEven == 2);
  const bool text = IsClipboardFormatAvailable(kClipboardPlainText);
  const bool inText = v.m_cur.area == "TEXT";
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    const int id = vyid::FromMenuId(item->GetId());
    bool rule = true;
    switch (id) {
      case 43401:
      case 43402: rule = v.m_bEditing && inText && v.m_nTextRows > 1 && text; break;
      case 43403:
      case 43404:
      case 57641: rule = v.m_bEditing && inText; break;
      case 43007: rule = v.m_bEditing && v.m_anchor.area == v.m_cur.area; break;
      case ID_EDIT_COPY: rule = v.HasSelection(); break;
      case ID_EDIT_CUT: rule = v.m_bEditing && v.HasSelection(); break;
      case ID_EDIT_PASTE: rule = v.m_bEditing && text; break;
      case ID_EDIT_REPEAT: rule = !v.m_sFind.empty(); break;
      default: break;
    }
    // Both tests must agree. UpdateContextCommands is not asked when the rule has already refused,
    // and items without a rule depend on it alone.
    item->Enable(rule && v.UpdateContextCommands(id));
  }
  return menu;
}

bool CThirdView::IsCommandEnabled(int command) {
  switch (command) {
    case ID_FILE_PRINT:
    case 43412:
    case 43413: return true;
    default: return CSecondView::IsCommandEnabled(command);
  }
}

bool CThirdView::RunCommand(int command) {
  switch (command) {
    case ID_FILE_PRINT: FilePrint(); return true;
    // Choosing the ticked item again returns to 0, every page. Choosing the other one replaces the
    // value, so both ticks cannot be set together.
    case 43412: m_nOddEven = m_nOddEven == 1 ? 0 : 1; return true;
    case 43413: m_nOddEven = m_nOddEven == 2 ? 0 : 2; return true;
    default: return CSecondView::RunCommand(command);
  }
}

std::unique_ptr<CVyPrintLayout> CThirdView::MakePrintLayout() { return std::make_unique<CGridPrintLayout>(*this); }

bool CThirdView::FilePrint(bool direct) {
  const bool ok = MakePrintLayout()->Print(direct ? vyid::ID_FILE_PRINT_DIRECT : ID_FILE_PRINT);
  // Screen and printer share one geometry cache, so the screen sizes are worked out again whether
  // or not the printing succeeded.
  UpdateScrollSizes(true);
  if (m_pWnd) m_pWnd->Update();
  return ok;
}

bool CThirdView::PrintToPdf(const std::string& path) {
  const bool ok = MakePrintLayout()->PrintToPdf(path);
  UpdateScrollSizes(true);
  return ok;
}

bool CThirdView::RenderPage(wxDC& dc, int page, const wxSize& pixels, const wxSize& mm) {
  return MakePrintLayout()->RenderPage(dc, page, pixels, mm);
}
