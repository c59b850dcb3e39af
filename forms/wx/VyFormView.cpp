/*
 * Shows a form as an editable grid and draws it with the same code on screen and paper. TEXT holds
 * the scrolling rows, FORMHEAD and FORMFOOT frame them, HEAD and FOOT hold free cells. Window
 * events reach the view, which moves m_cur, the cursor; m_anchor is the other end of the selection
 * and m_entered the text found on entering a cell. Positions come from Geometry, one cache for
 * either screen or print figures, to be dropped after changes to rows, widths or spacing. Typed
 * text is GBK, so caret positions are byte offsets that must fall between characters.
 */
#include "forms/wx/VyFormView.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/wx/Clipboard.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyCalcDlg.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/VyDoc.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVyFormView, wxView);

namespace {

VyGridPageSetup g_pageSetup;

// Red sits in the lowest byte of the stored number: 0x0000FF is pure red and 0xFF0000 pure blue.
wxColour Colour(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool IsEditArea(const std::string& a) { return a == "TEXT" || a == "HEAD" || a == "FOOT"; }

// The one window of the grid: it hands everything to its view.
class CVyGridWnd : public wxWindow {
 public:
  // wxWANTS_CHARS makes Tab, Enter and the arrow keys arrive here instead of moving the focus to
  // another control.
  CVyGridWnd(wxWindow* parent, CVyFormView* view)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxVSCROLL | wxHSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
        view_(view) {
    // The paint handler uses a buffered paint DC, which requires this background style; the
    // background is then drawn there and not erased beforehand.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    AlwaysShowScrollbars(true, true);
  }
  // The window can outlive its view. The view's destructor sets this to null, and the handlers
  // look at it anew for each event.
  CVyFormView* view_;
};

// A DC for measuring text in device units of the screen.
wxMemoryDC& MeasureDC() {
  // A memory DC can measure text only with a bitmap selected, so both live as long as the program.
  // The DC is shared and keeps the last font set, so each user must set its own font first.
  static wxBitmap bmp(8, 8);
  static wxMemoryDC dc(bmp);
  return dc;
}

}  // namespace

void SetGridPageSetupDialog(VyGridPageSetup dialog) { g_pageSetup = std::move(dialog); }

CVyFormView::CVyFormView() = default;

CVyFormView::~CVyFormView() {
  // The window is not deleted here; only the link is cut, so that events still to come find no
  // view.
  if (m_pWnd) static_cast<CVyGridWnd*>(m_pWnd)->view_ = nullptr;
  delete m_pContextMenu;
}

// --- Platform view ---

bool CVyFormView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* frame = dynamic_cast<CFormChildFrm*>(GetFrame());
  // In a form frame the grid goes into the client area beside the bars; any other frame becomes
  // the parent itself.
  wxWindow* parent = frame && frame->GetClientArea() ? static_cast<wxWindow*>(frame->GetClientArea())
                                                     : wxDynamicCast(GetFrame(), wxWindow);
  if (!parent) return false;
  ResetView();
  m_pWnd = new CVyGridWnd(parent, this);
  if (parent->GetClientSize().x > 0) m_pWnd->SetSize(parent->GetClientSize());
  BindWindow();
  BindCommands();
  if (auto* vyDoc = wxDynamicCast(doc, CVyDoc)) {
    // The hooks keep no pointer to this view. The document passes in its views one by one, and
    // those that are not grids count as unmodified.
    vyDoc->m_viewModified = [](wxView* v) {
      auto* grid = dynamic_cast<CVyFormView*>(v);
      return grid && grid->m_bModified;
    };
    vyDoc->m_clearViewModified = [](wxView* v) {
      if (auto* grid = dynamic_cast<CVyFormView*>(v)) grid->m_bModified = false;
    };
  }
  return true;
}

void CVyFormView::OnUpdate(wxView* sender, wxObject* hint) {
  // The first update runs the full set-up, which resets cursor and layout. Later ones keep both
  // and only measure the texts again. The flag is set first, so an update sent during the set-up
  // cannot start it twice.
  if (!m_bInitialDone) {
    m_bInitialDone = true;
    OnInitialUpdate();
    return;
  }
  wxView::OnUpdate(sender, hint);
  InvalidateFit();
  if (m_pWnd) m_pWnd->Refresh();
}

void CVyFormView::OnInitialUpdate() {
  ResetView();
  UpdateScrollSizes(true);
}

bool CVyFormView::OnClose(bool deleteWindow) {
  // The base class may refuse to close; the buffers are freed only after it has agreed, since a
  // view that stays open still needs them.
  if (!wxView::OnClose(deleteWindow)) return false;
  FreeBuffers();
  return true;
}

void CVyFormView::BindWindow() {
  wxWindow* w = m_pWnd;
  // The handlers below get their view through the window and not through this, because the window
  // may still send events after the view has been destroyed.
  auto alive = [w]() { return static_cast<CVyGridWnd*>(w)->view_; };
  w->Bind(wxEVT_PAINT, [w, alive](wxPaintEvent&) {
    // The paint DC is created even when the view is gone: without one the area stays marked as
    // unpainted and the system may ask again and again.
    wxAutoBufferedPaintDC dc(w);
    if (CVyFormView* v = alive())
      v->PaintScreen(dc);
    else
      dc.Clear();
  });
  w->Bind(wxEVT_SIZE, [alive](wxSizeEvent& e) {
    if (CVyFormView* v = alive()) v->UpdateScrollSizes(true);
    e.Skip();
  });
  w->Bind(wxEVT_KEY_DOWN, [alive](wxKeyEvent& e) {
    CVyFormView* v = alive();
    // An unused key must be skipped, as wxWidgets sends the character event that leads to TypeChar
    // only then.
    if (!v || !v->OnKeyDown(e.GetKeyCode(), e.ShiftDown(), e.ControlDown(), e.AltDown())) e.Skip();
  });
  w->Bind(wxEVT_CHAR, [alive](wxKeyEvent& e) {
    CVyFormView* v = alive();
    // Combinations with Ctrl or Alt are commands and not text, and WXK_NONE marks a key that
    // stands for no character.
    if (!v || e.ControlDown() || e.AltDown() || e.GetUnicodeKey() == WXK_NONE) {
      e.Skip();
      return;
    }
    v->TypeChar(e.GetUnicodeKey());
  });
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL})
    w->Bind(type, [alive](wxMouseEvent& e) {
      if (CVyFormView* v = alive()) v->HandleMouse(e);
      e.Skip();
    });
  w->Bind(wxEVT_SCROLLWIN_TOP, [alive](wxScrollWinEvent& e) { if (auto* v = alive()) v->HandleScroll(e); });
  for (auto type : {wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                    wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    w->Bind(type, [alive](wxScrollWinEvent& e) {
      if (auto* v = alive()) v->HandleScroll(e);
    });
  w->Bind(wxEVT_SET_FOCUS, [w, alive](wxFocusEvent& e) {
    if (auto* v = alive()) {
      // m_bFocus decides whether PaintEditCell draws the caret, so both focus handlers repaint the
      // window.
      v->m_bFocus = true;
      w->Refresh();
    }
    e.Skip();
  });
  w->Bind(wxEVT_KILL_FOCUS, [w, alive](wxFocusEvent& e) {
    if (auto* v = alive()) {
      v->m_bFocus = false;
      w->Refresh();
    }
    e.Skip();
  });
  w->Bind(wxEVT_CONTEXT_MENU, [w, alive](wxContextMenuEvent& e) {
    if (auto* v = alive()) {
      wxPoint p = e.GetPosition();
      // A menu opened from the keyboard carries no position; it then appears at a fixed point near
      // the corner. Mouse positions arrive in screen coordinates.
      p = p == wxDefaultPosition ? wxPoint(10, 10) : w->ScreenToClient(p);
      v->OnContextMenu(p);
    }
  });
  // The context menu's commands.
  w->Bind(wxEVT_MENU, [alive](wxCommandEvent& e) {
    if (auto* v = alive())
      if (v->RunCommand(vyid::FromMenuId(e.GetId()))) return;
    e.Skip();
  });
  w->Bind(wxEVT_DESTROY, [this, w](wxWindowDestroyEvent& e) {
    // Destroy events of child windows also arrive here, so the sender is checked. The view may be
    // gone already: view_ is then null, the comparison fails and no member of the view is touched.
    if (e.GetEventObject() == w && static_cast<CVyGridWnd*>(w)->view_ == this) m_pWnd = nullptr;
    e.Skip();
  });
}

void CVyFormView::BindCommands() {
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    if (!RunCommand(vyid::FromMenuId(e.GetId()))) e.Skip();
  });
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    const int id = vyid::FromMenuId(e.GetId());
    static const int known[] = {ID_EDIT_COPY,      ID_EDIT_CUT,     ID_EDIT_PASTE,
                                ID_EDIT_FIND,      ID_EDIT_REPEAT,  ID_EDIT_SELECT_ALL,
                                ID_CALCULATOR,     ID_FILE_PRINT,   ID_FILE_PAGE_SETUP,
                                43007, 57641, 57643, 57644, 43400, 43401, 43402, 43403, 43404, 43408, 43412, 43413,
                                57600, 57601, 57609};
    // Ids outside the list are skipped, which leaves them to other handlers; answering them here
    // would grey commands that belong to the document.
    if (std::find(std::begin(known), std::end(known), id) == std::end(known)) {
      e.Skip();
      return;
    }
    e.Enable(IsCommandEnabled(id));
    if (id == 43412 || id == 43413)
      if (auto* third = dynamic_cast<CThirdView*>(this)) e.Check(third->m_nOddEven == (id == 43412 ? 1 : 2));
  });
}

// --- Reset and layout ---

void CVyFormView::ResetView() {
  m_pDb = GetSessionDb();
  if (CVyApp* app = GetApp()) m_nProductNo = app->m_nProductNo;
  m_sDragKind.clear();
  m_nMouseMode = 0;
  m_bModified = false;
  m_cur = VyGridCellPos{};
  m_bEditing = false;
  // Starting values. OnPreparePrinting and OnPrepareDC replace the scales and the font factor once
  // the printer's resolution is known; m_fScreenLine stays in use for the line spacing on the
  // screen.
  m_fScaleX = m_fScaleY = 0.7085;
  m_fScreenLine = 0.2;
  m_fFontScale = 1.8;
  m_nTextRows = 1;
  m_nFormHeadRows = m_nFormFootRows = m_nHeadRows = m_nFootRows = 0;
  m_HeadCells.clear();
  m_FootCells.clear();
  m_PageSet.m_sFieldMode = "0";
  // Derived views put their own layout here. It has to come before the steps below: the page set
  // is loaded by the document kind and field mode it may set, and ApplyColumnWidths compares
  // stored widths with the columns it made.
  InitLayout();
  // The row shown first may lie beyond the end of a shorter new layout.
  m_nFirstRow = std::clamp(m_nFirstRow, 0, std::max(0, m_nTextRows - 1));
  LoadCurrentCell();
  m_PageSet.Load(m_pDb, m_nDocKind, m_PageSet.m_sFieldMode);
  ApplyColumnWidths();
  InvalidateFit();
}

void CVyFormView::InitLayout() {
  m_nLeft = 10, m_nTop = 10, m_nRight = 10, m_nBottom = 20;
  m_bVertLines = true;
  SetAreaRows(10, 1, 1, 1, 1);
  SetColumns({20, 10, 6, 12, 18});
  // A pair is the cell's position in thousandths of the table width and its own width in
  // characters: the first cell starts at a third of the table and is 4 characters wide.
  SetAreaCells("HEAD", 0, {{335, 4}, {440, 2}, {520, 2}, {730, 4}, {900, 4}});
  SetAreaCells("FOOT", 0, {{200, 4}, {300, 20}});
}

void CVyFormView::FreeBuffers() {
  m_Widths.clear();
  for (auto& r : m_HeadCells) r.clear();
  for (auto& r : m_FootCells) r.clear();
  delete m_pContextMenu;
  // Cleared because the destructor deletes the same pointer once more.
  m_pContextMenu = nullptr;
}

// The body keeps at least one row, so the cursor has a place to stand; the other areas may have
// none. Head and foot cells are emptied, so SetAreaCells has to follow this call.
void CVyFormView::SetAreaRows(int text, int formHead, int formFoot, int head, int foot) {
  m_nTextRows = std::max(1, text);
  m_nFormHeadRows = std::max(0, formHead);
  m_nFormFootRows = std::max(0, formFoot);
  m_nHeadRows = std::max(0, head);
  m_nFootRows = std::max(0, foot);
  m_HeadCells.assign(size_t(m_nHeadRows), {});
  m_FootCells.assign(size_t(m_nFootRows), {});
  m_bCacheValid = false;
}

void CVyFormView::SetColumns(const std::vector<int>& widths) {
  // An empty list becomes one column of 8 characters, since many places take the number of columns
  // less one as the last column.
  m_Widths = widths.empty() ? std::vector<int>{8} : widths;
  InvalidateFit();
}

void CVyFormView::SetAreaCells(const std::string& area, int row, const std::vector<std::pair<int, int>>& cells) {
  auto& table = area == "HEAD" ? m_HeadCells : m_FootCells;
  // Any name but HEAD has picked the foot table above, so the name is checked here before
  // something is stored. Rows outside the table are ignored.
  if ((area != "HEAD" && !vygrid::IsFoot(area)) || row < 0 || row >= int(table.size())) return;
  table[size_t(row)] = cells;
}

void CVyFormView::ClearAreas() {
  m_HeadCells.assign(size_t(m_nHeadRows), {});
  m_FootCells.assign(size_t(m_nFootRows), {});
}

void CVyFormView::ApplyColumnWidths() {
  // Stored widths are used only when their number fits the form's columns; a stored width of 0 or
  // less becomes 14. With another number of columns the form's widths win and go into the page
  // set.
  if (m_PageSet.m_Widths.size() == m_Widths.size()) {
    for (size_t i = 0; i < m_Widths.size(); ++i) m_Widths[i] = m_PageSet.m_Widths[i] <= 0 ? 14 : m_PageSet.m_Widths[i];
  } else {
    m_PageSet.m_Widths = m_Widths;
  }
  InvalidateFit();
}

int CVyFormView::GetCellCount(int row, const std::string& area) const {
  // In the body each row has the same number of cells, and the row number is not checked;
  // CellExists does that. In the other areas a row out of range has no cells.
  if (area == "TEXT") return int(m_Widths.size());
  const auto& table = area == "HEAD" ? m_HeadCells : m_FootCells;
  if ((area != "HEAD" && !vygrid::IsFoot(area)) || row < 0 || row >= int(table.size())) return 0;
  return int(table[size_t(row)].size());
}

int CVyFormView::GetMaxCells(const std::string& area) const {
  if (area == "TEXT") return int(m_Widths.size());
  int most = 0;
  const auto& table = area == "HEAD" ? m_HeadCells : m_FootCells;
  for (const auto& r : table) most = std::max(most, int(r.size()));
  return most;
}

// --- Geometry ---

int CVyFormView::FontIndex(const std::string& area) const {
  // The numbers index m_Fonts in the order title, head, body, foot. ComputeMetrics fills its
  // heights and character widths in the same order, so a change here needs one there.
  if (area == "TOPIC") return 0;
  if (area == "HEAD") return 1;
  if (area == "FORMHEAD" || area == "TEXT" || area == "FORMFOOT") return 2;
  return 3;
}

wxFont CVyFormView::MakeAreaFont(int index, bool printing, wxDC* dc) {
  const VyLogFont& lf = m_PageSet.m_Fonts[index];
  // The sign of the stored height is dropped. For printing it is scaled to the resolution: height
  // 12 at 600 ppi, with factor 6, becomes 72.
  int h = std::abs(lf.height);
  if (printing) h = int(h * m_fFontScale);
  wxDC& target = dc ? *dc : static_cast<wxDC&>(MeasureDC());
  h = std::max(1, h);
  const int ppi = target.GetPPI().y;
  // Screen and print fonts are kept apart, so switching between the two does not create fonts each
  // time. A new font is made when the height, the resolution or a property has changed.
  CachedFont& c = m_fonts[printing ? 1 : 0][index];
  if (!c.font.IsOk() || c.height != h || c.ppi != ppi || c.weight != lf.weight || c.italic != lf.italic ||
      c.underline != lf.underline || c.face != lf.faceName) {
    c.font = MakePrintFont(target, h, lf.weight, lf.italic, lf.underline, lf.faceName);
    c.height = h, c.ppi = ppi, c.weight = lf.weight, c.italic = lf.italic, c.underline = lf.underline;
    c.face = lf.faceName;
  }
  return c.font;
}

wxFont CVyFormView::GetAreaFont(const std::string& area) { return MakeAreaFont(FontIndex(area), m_bPrinting, nullptr); }

wxColour CVyFormView::GetAreaColor(const std::string& area) const {
  if (area == "TOPIC") return Colour(m_PageSet.TopicColor);
  if (area == "HEAD") return Colour(m_PageSet.HeadColor);
  if (area == "FORMHEAD" || area == "TEXT" || area == "FORMFOOT") return Colour(m_PageSet.TextColor);
  return Colour(m_PageSet.TailColor);
}

int CVyFormView::GetTextWidth(wxDC& dc, const std::string& text) { return dc.GetTextExtent(vy::ToWx(text)).x; }

int CVyFormView::GetLineSpacing(bool printing) const {
  // The product is cut to whole device units: a PageRow of 100 gives 20 pixels on the screen with
  // the factor 0.2. Small changes of PageRow may therefore leave the spacing as it was.
  return int(m_PageSet.PageRow * (printing ? m_fScaleY : m_fScreenLine));
}

int CVyFormView::ClientWidth() const { return m_pWnd ? m_pWnd->GetClientSize().x : 0; }
int CVyFormView::ClientHeight() const { return m_pWnd ? m_pWnd->GetClientSize().y : 0; }

vygrid::Metrics CVyFormView::ComputeMetrics(bool printing) {
  vygrid::Metrics m;
  m.printing = printing;
  m.widths = m_Widths;
  m.textRows = m_nTextRows;
  m.formHeadRows = m_nFormHeadRows;
  m.formFootRows = m_nFormFootRows;
  m.headRows = m_nHeadRows;
  m.footRows = m_nFootRows;
  m.spacing = GetLineSpacing(printing);
  m.firstRow = printing ? m_nPrintFirstRow : m_nFirstRow;
  int minX = 0, minY = 0;
  GetPrinterMinMargins(&minX, &minY);
  if (printing) {
    // Margins count from the edge of the paper, while drawing starts where the printer can first
    // print, so the unprintable strip is taken off before scaling.
    m.left = int((m_PageSet.PageLeft - minX) * m_fScaleX);
    m.top = int((m_PageSet.PageTop - minY) * m_fScaleY);
    m.right = int((m_PageSet.PageRight - minX) * m_fScaleX);
    m.bottom = int((m_PageSet.PageBottom - minY) * m_fScaleY);
  } else {
    m.left = m_nLeft, m.top = m_nTop, m.right = m_nRight, m.bottom = m_nBottom;
  }
  int* heights[4] = {&m.hTopic, &m.hHead, &m.hBody, &m.hFoot};
  int* widths[4] = {&m.dTopic, &m.dHead, &m.dBody, &m.dFoot};
  wxMemoryDC& dc = MeasureDC();
  for (int i = 0; i < 4; ++i) {
    const int h = std::abs(m_PageSet.m_Fonts[i].height);
    *heights[i] = std::max(1, printing ? int(h * m_fFontScale) : h);
    // The width of a "T" in each area's font is the unit in which cell and column widths are
    // counted.
    dc.SetFont(MakeAreaFont(i, printing, nullptr));
    *widths[i] = std::max(1, dc.GetTextExtent("T").x);
  }
  // The form's widths count characters of "T"; wider digits and Chinese
  // would be cut, so a column gets the room its texts need.
  if (!KeepsColumnWidths(printing)) {
    const int k = printing ? 1 : 0;
    // The needs are measured once for each mode and kept until InvalidateFit, because collecting
    // them reads each cell of the body.
    if (!m_bFitValid[k]) {
      m_fitNeeds[k].clear();
      CollectColumnNeeds(printing, m_fitNeeds[k]);
      m_bFitValid[k] = true;
    }
    m.widths = vygrid::FitColumnWidths(m, m_fitNeeds[k]);
  }
  if (printing) {
    // What can be printed on is the paper less the unprintable strip on both sides. paperWidth
    // keeps the full width.
    m.extentWidth = int((m_PageSet.PageWidth - 2 * minX) * m_fScaleX);
    m.extentHeight = int((m_PageSet.PageLength - 2 * minY) * m_fScaleY);
    m.paperWidth = int(m_PageSet.PageWidth * m_fScaleX);
  } else {
    m.clientWidth = ClientWidth();
    m.vScrollWidth = 0;  // the client size already leaves the scroll bar out
    const std::vector<int> xs = vygrid::ColumnXs(m);
    m.extentWidth = m.left + (xs.back() - m.left) + m.right;
    m.extentHeight = ClientHeight();
  }
  return m;
}

// The one cache holds either screen or print figures, and asking for the other kind computes them
// anew. The first row is refreshed on each call, so scrolling alone does not make the rest stale.
// The result refers to the cache itself: copy what must survive a call for the other mode.
const vygrid::Metrics& CVyFormView::Geometry(bool printing) {
  if (m_bCacheValid && m_cache.printing == printing) {
    m_cache.firstRow = printing ? m_nPrintFirstRow : m_nFirstRow;
    return m_cache;
  }
  m_cache = ComputeMetrics(printing);
  m_cacheXs = vygrid::ColumnXs(m_cache);
  m_bCacheValid = true;
  return m_cache;
}

// Needed when texts or columns have changed. Clearing m_bCacheValid alone recomputes the positions
// but goes on using the text widths measured before.
void CVyFormView::InvalidateFit() {
  m_bFitValid[0] = m_bFitValid[1] = false;
  m_bCacheValid = false;
}

int CVyFormView::TextExtent(int fontIndex, bool printing, const std::string& text) {
  wxMemoryDC& dc = MeasureDC();
  dc.SetFont(MakeAreaFont(fontIndex, printing, nullptr));
  return dc.GetTextExtent(vy::ToWx(text)).x;
}

void CVyFormView::CollectColumnNeeds(bool printing, std::vector<vygrid::ColumnNeed>& needs) {
  // A cell leaves half a character on either side and a dot for its line.
  wxMemoryDC& dc = MeasureDC();
  dc.SetFont(MakeAreaFont(2, printing, nullptr));
  const int half = std::max(1, dc.GetTextExtent("T").x) / 2;
  const int n = int(m_Widths.size());
  for (int c = 0; c < n; ++c) {
    // The widest text is among the longest: only those are measured.
    std::vector<std::string> texts;
    size_t longest = 0;
    for (int r = 0; r < m_nTextRows; ++r) {
      std::string text, type;
      int width = 0, decimals = 0;
      GetCellText(r, c, "TEXT", text, type, width, decimals);
      // Texts under three quarters of the longest length so far are left out: with 20 bytes as the
      // longest, 14 bytes fail as 56 < 60 and 15 bytes pass. Length in bytes is only a guide to
      // width, hence the tolerance.
      if (text.size() * 4 < longest * 3) continue;
      longest = std::max(longest, text.size());
      texts.push_back(std::move(text));
    }
    // Longest first, with equal texts side by side: unique can then remove repeats, and measuring
    // can stop at the first text that is too short.
    std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    int widest = 0, measured = 0;
    for (const std::string& t : texts) {
      // The limit is tested again because longest may have grown after a text was taken. At most
      // 64 texts of a column are measured, which bounds the work in a long table.
      if (t.size() * 4 < longest * 3 || ++measured > 64) break;
      widest = std::max(widest, dc.GetTextExtent(vy::ToWx(t)).x);
    }
    // A column without text asks for nothing. A text 50 wide with an 8 wide "T" asks for 50 + 2 *
    // 4 + 2 = 60.
    if (widest > 0) needs.push_back({c, c, widest + 2 * half + 2});
  }
}

int CVyFormView::GetRowsPerPage(bool printing) { return vygrid::RowsPerPage(Geometry(printing)); }

int CVyFormView::GetColumnX(int col, bool printing, const std::string& area, int row, bool useCellPosition) {
  const vygrid::Metrics& m = Geometry(printing);
  const std::string a = vygrid::ColumnArea(area);
  if (a == "TEXT") {
    // The number one past the last column is valid too and gives the right edge of the table, as
    // GetTableWidth and DrawGrid use it.
    col = std::clamp(col, 0, int(m_cacheXs.size()) - 1);
    return m_cacheXs[size_t(col)];
  }
  if (useCellPosition) {
    const auto& table = a == "HEAD" ? m_HeadCells : m_FootCells;
    // A cell that does not exist is placed at the left margin.
    if (row < 0 || row >= int(table.size()) || col < 0 || col >= int(table[size_t(row)].size())) return m.left;
    return vygrid::PositionX(m, table[size_t(row)][size_t(col)].first);
  }
  // Here col is not a column but a position in thousandths of the table width: 250 in a table 800
  // wide is 200 from the left margin.
  return m.left + int(long(m_cacheXs.back() - m.left) * col / 1000);
}

int CVyFormView::GetCellX(int col, bool printing, const std::string& area, int row) {
  const int d = Geometry(printing).CharWidth(vygrid::ColumnArea(area));
  // GetColumnX gives the place of the text; the cell's edge lies half a character to its left, 4
  // units when a character is 9 wide.
  return GetColumnX(col, printing, area, row, true) - (d - 1) / 2;
}

int CVyFormView::GetRowY(int row, const std::string& area) { return vygrid::RowY(Geometry(m_bPrinting), area, row); }

int CVyFormView::GetRowTop(int row, const std::string& area) {
  return vygrid::RowTop(Geometry(m_bPrinting), area, row);
}

int CVyFormView::GetTableWidth(bool printing) {
  return GetColumnX(int(m_Widths.size()), printing, "TEXT", 0, true) - Geometry(printing).left;
}

int CVyFormView::GetCellWidth(int col, const std::string& area, int row) {
  const std::string a = vygrid::ColumnArea(area);
  const int d = Geometry(m_bPrinting).CharWidth(a);
  // A body cell runs to the start of the next column, less the one character that serves as space
  // around the text. Head and foot cells have their width in characters instead.
  if (a == "TEXT") return GetColumnX(col + 1, m_bPrinting, a, 0, true) - d - GetColumnX(col, m_bPrinting, a, 0, true);
  const auto& table = a == "HEAD" ? m_HeadCells : m_FootCells;
  if (row < 0 || row >= int(table.size()) || col < 0 || col >= int(table[size_t(row)].size())) return 0;
  return table[size_t(row)][size_t(col)].second * d;
}

wxRect CVyFormView::GetCellRect(int row, int col, const std::string& area) {
  const std::string a = vygrid::ColumnArea(area) == "TEXT" ? area : vygrid::ColumnArea(area);
  const int d = Geometry(m_bPrinting).CharWidth(a);
  const int left = GetCellX(col, m_bPrinting, a, row) + 1;
  int top = GetRowTop(row, a) + 1;
  int bottom = GetRowTop(row + 1, a);
  // The last head row and the first foot row touch the thick outer frame drawn by DrawGrid, so
  // they give up two units there and do not paint over it.
  if (a == "HEAD" && row == m_nHeadRows - 1) bottom -= 2;
  if (a == "FOOT" && row == 0) top += 2;
  const int right = left + GetCellWidth(col, a, row) + d - 1;
  // A wxRect made from two points includes both corners, so one is taken off right and bottom to
  // stay clear of the next line.
  return wxRect(wxPoint(left, top), wxPoint(right - 1, bottom - 1));
}

int CVyFormView::GetPageCount(bool printing) { return vygrid::PageCount(m_nTextRows, GetRowsPerPage(printing)); }

int CVyFormView::GridPenWidth() const {
  if (!m_bPrinting) return 1;
  // Device pixels per quarter millimetre.
  return std::max(1, int(m_printPpi.x / 25.4 / 4 + 0.5));
}

void CVyFormView::UpdateScrollSizes(bool repaint) {
  // Callers have just changed rows, spacing, widths or the window size, so the figures must be new
  // before the rows of a page are counted.
  m_bCacheValid = false;
  if (!m_pWnd) return;
  const int p = GetRowsPerPage(false);
  // The last page stays full: 50 rows with 20 shown allow row 30 as the first. When everything
  // fits, the first row is 0.
  const int maxFirst = std::max(0, m_nTextRows - std::max(1, p));
  m_nFirstRow = std::clamp(m_nFirstRow, 0, maxFirst);
  // The range is never smaller than the visible part, also for a table shorter than the window or
  // a page that holds no row.
  m_pWnd->SetScrollbar(wxVERTICAL, m_nFirstRow, std::max(1, p), std::max(m_nTextRows, std::max(1, p)), false);
  const int extent = Geometry(false).extentWidth, client = ClientWidth();
  m_nScrollX = std::clamp(m_nScrollX, 0, std::max(0, extent - client));
  m_pWnd->SetScrollbar(wxHORIZONTAL, m_nScrollX, std::max(1, client), std::max(extent, client), false);
  m_bCacheValid = false;
  if (repaint) m_pWnd->Refresh();
}

void CVyFormView::ScrollToRow(int first) {
  const int p = std::max(1, GetRowsPerPage(false));
  // Callers may pass any number, such as m_nTextRows to reach the end; it is limited here. A call
  // that moves nothing returns without a repaint.
  first = std::clamp(first, 0, std::max(0, m_nTextRows - p));
  if (first == m_nFirstRow) return;
  m_nFirstRow = first;
  m_bCacheValid = false;
  if (m_pWnd) {
    m_pWnd->SetScrollPos(wxVERTICAL, first);
    m_pWnd->Refresh();
  }
}

void CVyFormView::ScrollToX(int x) {
  const int extent = Geometry(false).extentWidth;
  x = std::clamp(x, 0, std::max(0, extent - ClientWidth()));
  if (x == m_nScrollX) return;
  m_nScrollX = x;
  if (m_pWnd) {
    m_pWnd->SetScrollPos(wxHORIZONTAL, x);
    m_pWnd->Refresh();
  }
}

void CVyFormView::HandleScroll(wxScrollWinEvent& e) {
  const wxEventType t = e.GetEventType();
  if (e.GetOrientation() == wxHORIZONTAL) {
    const int client = ClientWidth(), line = client * 3 / 4, page = client / 4;
    int x = m_nScrollX;
    if (t == wxEVT_SCROLLWIN_LINEUP) x -= line;
    else if (t == wxEVT_SCROLLWIN_LINEDOWN) x += line;
    else if (t == wxEVT_SCROLLWIN_PAGEUP) x -= page;
    else if (t == wxEVT_SCROLLWIN_PAGEDOWN) x += page;
    else if (t == wxEVT_SCROLLWIN_TOP) x = 0;
    else if (t == wxEVT_SCROLLWIN_BOTTOM) x = 1 << 28;
    else x = e.GetPosition();
    ScrollToX(x);
    return;
  }
  const int p = std::max(1, GetRowsPerPage(false));
  int pos = m_nFirstRow;
  if (t == wxEVT_SCROLLWIN_LINEUP) pos -= 1;
  else if (t == wxEVT_SCROLLWIN_LINEDOWN) pos += 1;
  else if (t == wxEVT_SCROLLWIN_PAGEUP) pos -= p;
  else if (t == wxEVT_SCROLLWIN_PAGEDOWN) pos += p;
  else if (t == wxEVT_SCROLLWIN_TOP) pos = 0;
  else if (t == wxEVT_SCROLLWIN_BOTTOM) pos = m_nTextRows - p;
  else pos = e.GetPosition();
  ScrollToRow(pos);
}

// --- Drawing ---

void CVyFormView::PaintScreen(wxDC& dc) {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  m_bPrinting = false;
  // The cache may still hold print figures or old rows, so painting starts from fresh ones.
  m_bCacheValid = false;
  // Sideways scrolling only shifts the origin by pixels. Up and down the grid scrolls by whole
  // rows, which Geometry takes into account, so y is not shifted.
  dc.SetDeviceOrigin(-m_nScrollX, 0);
  OnDraw(&dc);
  // Comes after the body, because the current cell covers what was drawn there with its own
  // background, selection, frame and caret.
  if (GetRowsPerPage(false) > 0) PaintEditCell(dc);
  // A boundary being dragged: its line, painted.
  if (m_nMouseMode == 2 && (m_nDragX >= 0 || m_nDragY >= 0)) {
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    if (m_sDragKind == "TEXTH")
      dc.DrawLine(m_nDragX, GetRowTop(0, "FORMHEAD"), m_nDragX, GetRowTop(0, "FOOT"));
    else
      dc.DrawLine(GetCellX(0, false, "TEXT", 0), m_nDragY, GetCellX(int(m_Widths.size()), false, "TEXT", 0),
                  m_nDragY);
  }
  m_bCacheValid = false;
}

void CVyFormView::OnDraw(wxDC* pdc) {
  wxDC& dc = *pdc;
  // Serves screen and paper alike, so m_bPrinting has to be right before the call. When not even
  // one row fits, nothing is drawn.
  if (GetRowsPerPage(m_bPrinting) <= 0) return;
  DrawGrid(dc);
  DrawFoot(dc);
  for (int r = 0; r < m_nHeadRows; ++r)
    for (int c = 0; c < GetCellCount(r, "HEAD"); ++c) DrawCell(dc, r, c, "HEAD");
  DrawBody(dc);
  for (int r = 0; r < m_nFootRows; ++r)
    for (int c = 0; c < GetCellCount(r, "FOOT"); ++c) DrawCell(dc, r, c, "FOOT");
}

void CVyFormView::DrawBody(wxDC& dc) {
  const int f = GetScrollOffsetY(), p = GetRowsPerPage(m_bPrinting);
  if (HasBlock() && !m_bPrinting) DrawGrid(dc);
  const int n = int(m_Widths.size());
  const int r0 = std::min(m_anchor.row, m_cur.row), r1 = std::max(m_anchor.row, m_cur.row);
  const int c0 = std::min(m_anchor.col, m_cur.col), c1 = std::max(m_anchor.col, m_cur.col);
  const bool block = !m_bPrinting && HasBlock() && m_cur.area == "TEXT";
  for (int r = f; r < m_nTextRows && r < f + p; ++r)
    for (int c = 0; c < n; ++c) {
      // The cursor's own cell is left out of the highlight, since PaintEditCell draws it
      // afterwards. The flag stays set during DrawCell, so drawing code can tell a selected cell.
      m_bDrawSelected = block && r >= r0 && r <= r1 && c >= c0 && c <= c1 && !(r == m_cur.row && c == m_cur.col);
      if (m_bDrawSelected) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(GetCellRect(r, c, "TEXT"));
      }
      DrawCell(dc, r, c, "TEXT");
    }
  m_bDrawSelected = false;
}

void CVyFormView::DrawGrid(wxDC& dc) {
  const int w = GridPenWidth();
  const int n = int(m_Widths.size());
  const int f = GetScrollOffsetY(), p = GetRowsPerPage(m_bPrinting);
  std::vector<int> x(size_t(n) + 1);
  for (int k = 0; k <= n; ++k) x[size_t(k)] = GetCellX(k, m_bPrinting, "TEXT", 0);
  const int yHead = GetRowTop(0, "FORMHEAD"), yFoot = GetRowTop(0, "FOOT");
  dc.SetPen(wxPen(Colour(m_PageSet.FormLine), w));
  // One line more than there are rows on the page, to close the last one. The lines cover the
  // whole page even when fewer rows are filled.
  for (int r = f; r <= f + p; ++r) {
    const int y = GetRowTop(r, "TEXT");
    dc.DrawLine(x[0], y, x[size_t(n)], y);
  }
  // Without full vertical lines the column lines span the body rows only. The two outer edges are
  // drawn in full height further down in either case.
  const int yFrom = m_bVertLines ? yHead : GetRowTop(f, "TEXT");
  const int yTo = m_bVertLines ? yFoot : GetRowTop(0, "FORMFOOT");
  for (int k = 0; k <= n; ++k) dc.DrawLine(x[size_t(k)], yFrom, x[size_t(k)], yTo);
  dc.DrawLine(x[0], yHead, x[0], yFoot);
  dc.DrawLine(x[size_t(n)], yHead, x[size_t(n)], yFoot);
  dc.DrawLine(x[0], yFoot, x[size_t(n)], yFoot);
  // The outer frame is three times as thick and moved outwards, so it lies around the grid lines
  // and not on top of the cells.
  dc.SetPen(wxPen(Colour(m_PageSet.OutBox), 3 * w));
  dc.DrawLine(x[0] - w, yHead - w, x[0] - w, yFoot + 1);
  dc.DrawLine(x[size_t(n)] + 1, yHead - w, x[size_t(n)] + 1, yFoot + 1);
  dc.DrawLine(x[0] - w, yHead - w, x[size_t(n)] + 1, yHead - w);
  dc.DrawLine(x[0] - w, yFoot + 1, x[size_t(n)] + 1, yFoot + 1);
  dc.SetPen(wxNullPen);
}

void CVyFormView::DrawRowText(int row, wxDC& dc, const std::string& text, const std::string& align,
                              const std::string& area) {
  dc.SetFont(MakeAreaFont(FontIndex(area), m_bPrinting, m_bPrinting ? &dc : nullptr));
  dc.SetTextForeground(GetAreaColor(area));
  const int y = GetRowY(row, area);
  int left = 0, width = 0;
  GetHeadLineSpan(&left, &width);
  const int tw = GetTextWidth(dc, text);
  // Right alignment is the starting point, so any word other than LEFT or MID ends up at the
  // right.
  int x = left + width - tw;
  if (align == "LEFT") x = left;
  else if (align == "MID") x = left + (width - tw) / 2;
  dc.DrawText(vy::ToWx(text), x, y);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

void CVyFormView::GetHeadLineSpan(int* left, int* width) {
  *left = Geometry(m_bPrinting).left;
  *width = GetTableWidth(m_bPrinting);
  if (m_bPrinting || !m_pWnd) return;
  // Centred over a table wider than the window, the title would stand
  // where nobody sees it.
  const int l = std::max(*left, m_nScrollX), r = std::min(*left + *width, m_nScrollX + ClientWidth());
  // When no part of the table is in sight, the span of the whole table stays.
  if (r > l) *width = r - l, *left = l;
}

bool CVyFormView::TextRowShown(int row) {
  const int p = GetRowsPerPage(false);
  return row >= m_nFirstRow && row < m_nFirstRow + p && row < m_nTextRows;
}

// Drops whole characters from the front until the text before the caret fits, so the caret is not
// pushed out of the cell. With ten characters of 8 before it and a width of 60, three are dropped
// and 56 remain.
size_t CVyFormView::ShownStart(wxDC& dc, const std::string& text, size_t caret, int width) {
  size_t start = 0;
  while (start < caret && GetTextWidth(dc, text.substr(start, caret - start)) > width)
    start = vygrid::NextCharPos(text, start);
  return start;
}

void CVyFormView::PaintEditCell(wxDC& dc) {
  // A cursor row that has been scrolled away would get a position outside the body, so it is not
  // painted.
  if (m_cur.area == "TEXT" && !TextRowShown(m_cur.row)) return;
  if (!CellExists(m_cur.row, m_cur.col, m_cur.area)) return;
  std::string text, type;
  int w = 0, dec = 0;
  GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, dec);
  const wxRect rect = GetCellRect(m_cur.row, m_cur.col, m_cur.area);
  dc.SetFont(MakeAreaFont(FontIndex(m_cur.area), false, nullptr));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
  // The caret may come from a text that has changed since; it is moved to a boundary so that no
  // two-byte character is cut in half.
  const size_t caret = vygrid::SnapCharPos(text, size_t(std::max(0, m_cur.caret)));
  const size_t start = ShownStart(dc, text, caret, std::max(1, rect.width - 4));
  const int x = rect.x + 1, y = GetRowY(m_cur.row, m_cur.area);
  const std::string shown = text.substr(start);
  // The text after the caret may be longer than the cell; clipping keeps it out of the neighbours.
  dc.SetClippingRegion(rect);
  dc.SetTextForeground(GetAreaColor(m_cur.area));
  dc.DrawText(vy::ToWx(shown), x, y);
  // The selected part of the text inside the cell.
  if (m_anchor.SameCell(m_cur) && m_anchor.caret != m_cur.caret) {
    // The selection starts no earlier than the part shown, and its end is limited to the text
    // below. Cell text and marked text are drawn in two passes, the second one over the first.
    const size_t a = std::max(start, std::min(caret, size_t(m_anchor.caret)));
    const size_t b = std::max(caret, size_t(std::max(0, m_anchor.caret)));
    const int xa = x + GetTextWidth(dc, text.substr(start, a - start));
    const int xb = x + GetTextWidth(dc, text.substr(start, std::min(b, text.size()) - start));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(xa, rect.y, xb - xa, rect.height);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    dc.DrawText(vy::ToWx(text.substr(a, std::min(b, text.size()) - a)), xa, y);
  }
  dc.DestroyClippingRegion();
  m_nCaretX = x + GetTextWidth(dc, text.substr(start, caret - start));
  m_nCaretY = y;
  DrawCellFrame(dc);
  // Without focus or outside editing the cell shows its frame but no caret.
  if (m_bEditing && m_bFocus) {
    dc.SetPen(wxPen(*wxBLACK, 2));
    const int h = std::abs(m_PageSet.m_Fonts[FontIndex(m_cur.area)].height);
    dc.DrawLine(m_nCaretX, y, m_nCaretX, y + h);
  }
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

void CVyFormView::DrawCellFrame(wxDC& dc) {
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(Colour(m_PageSet.OutBox), 1));
  dc.DrawRectangle(GetCellRect(m_cur.row, m_cur.col, m_cur.area));
}

// --- Cells ---

void CVyFormView::GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type,
                              int& width, int& decimals) {
  (void)row, (void)col, (void)area, (void)decimals;
  // This class holds no data of its own; derived views supply text, type and width. decimals stays
  // as the caller set it.
  text = "派生类无值提供";
  type = "STRING";
  width = 20;
}

bool CVyFormView::CellExists(int row, int col, const std::string& area) const {
  if (area == "TEXT") return row >= 0 && row < m_nTextRows && col >= 0 && col < int(m_Widths.size());
  return row >= 0 && col >= 0 && col < GetCellCount(row, area);
}

// Takes the cell under m_cur as freshly entered and ends any selection. It is for code that has
// set m_cur directly: nothing is reported to OnLeaveCell or OnEnterCell, and the text read here is
// what MoveToCell later compares with.
void CVyFormView::LoadCurrentCell() {
  m_entered.row = m_cur.row;
  m_entered.col = m_cur.col;
  m_entered.area = m_cur.area;
  m_entered.text.clear();
  if (CellExists(m_cur.row, m_cur.col, m_cur.area))
    GetCellText(m_cur.row, m_cur.col, m_cur.area, m_entered.text, m_entered.type, m_entered.width,
                m_entered.decimals);
  m_anchor = m_cur;
}

vygrid::CellUndoRecord CVyFormView::CurrentState() {
  std::string text, type;
  int w = 0, d = 0;
  if (CellExists(m_cur.row, m_cur.col, m_cur.area)) GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, d);
  return vygrid::CellUndoRecord(m_cur.caret, m_cur.row, m_cur.col, m_cur.area, text);
}

// The order is fixed: the caller takes CurrentState before the change, alters text and caret, and
// then calls this, which reads the state after it.
void CVyFormView::PushUndo(const vygrid::CellUndoRecord& before) { m_undo.Push(before, CurrentState()); }

void CVyFormView::CaretFromX(wxDC& dc, int x) {
  std::string text, type;
  int w = 0, d = 0;
  GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, d);
  const wxRect rect = GetCellRect(m_cur.row, m_cur.col, m_cur.area);
  dc.SetFont(MakeAreaFont(FontIndex(m_cur.area), false, nullptr));
  // Starts at the same first visible character as PaintEditCell, so the pixels belong to the text
  // that is on the screen.
  const size_t start = ShownStart(dc, text, vygrid::SnapCharPos(text, size_t(std::max(0, m_cur.caret))),
                                  std::max(1, rect.width - 4));
  size_t pos = start;
  int left = rect.x + 1;
  while (pos < text.size()) {
    const size_t next = vygrid::NextCharPos(text, pos);
    const int cw = GetTextWidth(dc, text.substr(pos, next - pos));
    // The middle of a character decides. For one that starts at 20 and is 10 wide, a click at 24
    // puts the caret before it and a click at 26 behind it.
    if (left + cw / 2 > x) break;
    left += cw;
    pos = next;
  }
  m_cur.caret = int(pos);
}

// Moves the cursor and settles what goes with it: the old cell is finished first, then the new
// cell's text is remembered, then cursor, caret and anchor are set. It returns false and changes
// nothing when the area cannot be edited or the cell does not exist.
bool CVyFormView::MoveToCell(int row, int col, int caret, const std::string& areaIn, int x, int y, bool select) {
  (void)y;
  const std::string area = areaIn == "TAIL" ? "FOOT" : areaIn;
  if (!IsEditArea(area) || !CellExists(row, col, area)) return false;
  VyGridCellPos target{caret, row, col, area};
  const bool sameEntered = m_entered.row == row && m_entered.col == col && m_entered.area == area;
  if (m_bEditing && !sameEntered) {
    if (CellExists(m_entered.row, m_entered.col, m_entered.area)) {
      std::string now, type;
      int w = 0, d = 0;
      GetCellText(m_entered.row, m_entered.col, m_entered.area, now, type, w, d);
      // The old cell is reported only when its text differs from the one found on entering, so
      // walking through cells causes no work.
      if (now != m_entered.text) OnLeaveCell(now, m_entered.row, m_entered.col, m_entered.area);
    }
  }
  if (!sameEntered) {
    m_entered.row = row, m_entered.col = col, m_entered.area = area;
    GetCellText(row, col, area, m_entered.text, m_entered.type, m_entered.width, m_entered.decimals);
  }
  const bool changed = !target.SameCell(m_cur);
  // Called while m_cur still names the old cell; OnEnterCell below runs when it names the new one.
  if (changed) OnCellChanging(m_cur.row, m_cur.col, m_cur.area);
  m_cur = target;
  // A positive x comes from the mouse and decides the caret. With 0 the caret passed in is used.
  if (x > 0 && m_pWnd) {
    wxClientDC dc(m_pWnd);
    dc.SetDeviceOrigin(-m_nScrollX, 0);
    CaretFromX(dc, x);
  }
  std::string text, type;
  int w = 0, d = 0;
  GetCellText(row, col, area, text, type, w, d);
  // The requested caret may lie beyond this text or inside a two-byte character, so it is limited
  // and then moved to a boundary.
  m_cur.caret = int(vygrid::SnapCharPos(text, size_t(std::clamp(m_cur.caret, 0, int(text.size())))));
  const bool selecting = m_nMouseMode == 1 || m_bShift || m_bWholeSelect;
  // The anchor stays behind only while a selection is being extended with Shift, by dragging or by
  // SelectRowColumnAll. It also follows when the area changes, so a selection made here stays
  // within one area.
  if (!select || !selecting || m_anchor.area != area) m_anchor = m_cur;
  if (changed) OnEnterCell(row, col, area);
  if (m_pWnd) m_pWnd->Refresh();
  return true;
}

void CVyFormView::EnsureCellVisible() {
  if (m_cur.area == "TEXT") {
    const int p = GetRowsPerPage(false);
    // From four visible rows on, two rows stay visible below the cursor: row 50 with 20 shown
    // scrolls to 33, which shows 33 to 52. Smaller pages put the cursor on the last row.
    if (p > 0 && !TextRowShown(m_cur.row)) ScrollToRow(p < 4 ? m_cur.row - p + 1 : m_cur.row - p + 3);
    if (p > 0 && m_cur.row < m_nFirstRow) ScrollToRow(m_cur.row);
  }
  const int client = ClientWidth();
  if (client <= 0) return;
  const vygrid::Metrics& m = Geometry(false);
  const int left = GetCellX(m_cur.col, false, m_cur.area, m_cur.row);
  const int right = left + GetCellWidth(m_cur.col, m_cur.area, m_cur.row) + m.CharWidth(m_cur.area);
  // In the outermost columns the view goes right to the edge of the grid, so the margin shows too;
  // in between it moves only as far as needed.
  if (m_cur.area == "TEXT" && m_cur.col == int(m_Widths.size()) - 1 && m.extentWidth > client)
    ScrollToX(m.extentWidth - client);
  else if (m_cur.area == "TEXT" && m_cur.col == 0)
    ScrollToX(0);
  else if (left < m_nScrollX)
    ScrollToX(left - m.CharWidth(m_cur.area) - m.left);
  else if (right > m_nScrollX + client)
    ScrollToX(right - client + m.right);
}

// --- Keys ---

bool CVyFormView::MoveCaret(int key) {
  std::string text, type;
  int w = 0, d = 0;
  GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, d);
  const size_t pos = vygrid::SnapCharPos(text, size_t(std::max(0, m_cur.caret)));
  size_t to = pos;
  if (key == WXK_END) to = text.size();
  else if (key == WXK_HOME) to = 0;
  else if (key == WXK_LEFT) {
    // False at either end of the text tells MoveLeft and MoveRight to go on to the neighbouring
    // cell.
    if (pos == 0) return false;
    to = vygrid::PrevCharPos(text, pos);
  } else if (key == WXK_RIGHT) {
    if (pos >= text.size()) return false;
    to = vygrid::NextCharPos(text, pos);
  }
  return MoveToCell(m_cur.row, m_cur.col, int(to), m_cur.area, 0, 0, true);
}

void CVyFormView::MoveLeft(bool tab) {
  // While editing, the arrow first walks through the text; Tab goes to the next cell at once.
  if (m_bEditing && !tab && MoveCaret(WXK_LEFT)) return;
  if (m_cur.col <= 0) return;
  MoveToCell(m_cur.row, m_cur.col - 1, 0, m_cur.area, 0, 0, true);
}

void CVyFormView::MoveRight(int key) {
  if (m_bEditing && key == WXK_RIGHT && MoveCaret(WXK_RIGHT)) return;
  const int last = GetCellCount(m_cur.row, m_cur.area) - 1;
  if (m_cur.col < last) {
    MoveToCell(m_cur.row, m_cur.col + 1, 0, m_cur.area, 0, 0, true);
  } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter in the last cell works like a line break: back to the first cell, then down. The
    // column has to be set first, because MoveDown keeps it. Tab and the arrow stop in the last
    // cell.
    MoveToCell(m_cur.row, 0, 0, m_cur.area, 0, 0, false);
    MoveDown();
  }
}

void CVyFormView::MoveUp() {
  auto cellsOf = [this](int r, const char* a) { return GetCellCount(r, a); };
  const int col = m_cur.col;
  if (m_cur.area == "FOOT") {
    // Rows without cells are passed over. Rows may differ in their number of cells, so the column
    // is limited to what the target row has.
    for (int r = m_cur.row - 1; r >= 0; --r)
      if (cellsOf(r, "FOOT") > 0) {
        MoveToCell(r, std::min(col, cellsOf(r, "FOOT") - 1), 0, "FOOT");
        return;
      }
    // From the foot the cursor enters the last row in view and not the last of the table, so
    // nothing needs to scroll.
    const int last = std::min(m_nFirstRow + std::max(1, GetRowsPerPage(false)), m_nTextRows) - 1;
    MoveToCell(std::max(0, last), std::min(col, int(m_Widths.size()) - 1), 0, "TEXT");
    return;
  }
  if (m_cur.area == "TEXT" && m_cur.row > 0) {
    MoveToCell(m_cur.row - 1, col, 0, "TEXT");
    if (m_cur.row < m_nFirstRow) ScrollToRow(m_cur.row);
    return;
  }
  // The first body row arrives here as well and continues with the lowest head row. When no row
  // above has cells, the cursor stays.
  const int from = m_cur.area == "HEAD" ? m_cur.row - 1 : m_nHeadRows - 1;
  for (int r = from; r >= 0; --r)
    if (cellsOf(r, "HEAD") > 0) {
      MoveToCell(r, std::min(col, cellsOf(r, "HEAD") - 1), 0, "HEAD");
      return;
    }
}

void CVyFormView::MoveDown() {
  auto cellsOf = [this](int r, const char* a) { return GetCellCount(r, a); };
  const int col = m_cur.col;
  if (m_cur.area == "HEAD") {
    for (int r = m_cur.row + 1; r < m_nHeadRows; ++r)
      if (cellsOf(r, "HEAD") > 0) {
        MoveToCell(r, std::min(col, cellsOf(r, "HEAD") - 1), 0, "HEAD");
        return;
      }
    MoveToCell(m_nFirstRow, std::min(col, int(m_Widths.size()) - 1), 0, "TEXT");
    return;
  }
  if (m_cur.area == "TEXT") {
    if (m_cur.row < m_nTextRows - 1) {
      MoveToCell(m_cur.row + 1, col, 0, "TEXT");
      const int p = GetRowsPerPage(false);
      if (m_cur.row >= m_nFirstRow + p) ScrollToRow(m_nFirstRow + 1);
      return;
    }
    const int before = m_nTextRows;
    // On the last body row a filled row gets a new one below it and the cursor moves there. If
    // none was added, the search goes on in the foot.
    AppendRowIfFilled();
    if (m_nTextRows > before) {
      MoveToCell(m_cur.row + 1, col, 0, "TEXT");
      EnsureCellVisible();
      return;
    }
  }
  const int from = m_cur.area == "FOOT" ? m_cur.row + 1 : 0;
  for (int r = from; r < m_nFootRows; ++r)
    if (cellsOf(r, "FOOT") > 0) {
      MoveToCell(r, std::min(col, cellsOf(r, "FOOT") - 1), 0, "FOOT");
      return;
    }
}

void CVyFormView::HomeEnd(bool home, bool ctrl) {
  if (ctrl) {
    if (home) {
      ScrollToRow(0);
      ScrollToX(0);
      MoveToCell(0, 0, 0, "TEXT", 0, 0, true);
    } else {
      // The row count lies one page or more too far, and ScrollToRow limits it to the last full
      // page.
      ScrollToRow(m_nTextRows);
      ScrollToX(1 << 28);
      MoveToCell(m_nTextRows - 1, int(m_Widths.size()) - 1, 0, "TEXT", 0, 0, true);
    }
    return;
  }
  if (!m_bEditing) {
    MoveToCell(m_cur.row, home ? 0 : GetCellCount(m_cur.row, m_cur.area) - 1, 0, m_cur.area, 0, 0, true);
    return;
  }
  MoveCaret(home ? WXK_HOME : WXK_END);
}

void CVyFormView::DeleteChar(bool back) {
  if (!m_bEditing || !CanEditCell(m_cur.row, m_cur.col, m_cur.area)) return;
  const vygrid::CellUndoRecord before = CurrentState();
  std::string text = before.text;
  size_t pos = vygrid::SnapCharPos(text, size_t(std::max(0, m_cur.caret)));
  // Removing a character backwards also moves pos. At the edge of the text nothing is removed, and
  // the method ends before it sets the modified mark or stores an undo step.
  if (back ? !vygrid::DeleteCharBefore(text, pos) : !vygrid::DeleteCharAt(text, pos)) return;
  SetCellText(m_cur.row, m_cur.col, m_cur.area, text);
  MoveToCell(m_cur.row, m_cur.col, int(pos), m_cur.area, 0, 0, false);
  m_bModified = true;
  PushUndo(before);
}

bool CVyFormView::OnKeyDown(int key, bool shift, bool ctrl, bool alt) {
  (void)alt;
  // When the window is too small for a single row, keys are swallowed so that they cannot change a
  // cell nobody sees.
  if (GetRowsPerPage(false) <= 0) return true;
  // MoveToCell reads this flag to extend the selection. It is cleared at the end, so that later
  // moves by mouse or code start afresh.
  m_bShift = shift;
  bool handled = true;
  switch (key) {
    case WXK_BACK: DeleteChar(true); break;
    case WXK_DELETE: DeleteChar(false); break;
    case WXK_TAB:
      if (shift)
        MoveLeft(true);
      else
        MoveRight(WXK_TAB);
      break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: MoveRight(WXK_RETURN); break;
    case WXK_SHIFT:
    // A modifier pressed alone counts as handled, but it must not scroll the view back to the
    // cursor.
    case WXK_CONTROL: m_bShift = false; return true;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
      if (m_cur.area == "TEXT") {
        const int p = GetRowsPerPage(false);
        const int delta = key == WXK_PAGEUP ? -p : p;
        ScrollToRow(m_nFirstRow + delta);
        // View and cursor move by the same number of rows, and each is limited for itself at the
        // ends of the table.
        MoveToCell(std::clamp(m_cur.row + delta, 0, m_nTextRows - 1), m_cur.col, m_cur.caret, "TEXT", 0, 0, true);
      }
      break;
    case WXK_END: HomeEnd(false, ctrl); break;
    case WXK_HOME: HomeEnd(true, ctrl); break;
    case WXK_LEFT: MoveLeft(false); break;
    case WXK_UP: MoveUp(); break;
    case WXK_RIGHT: MoveRight(WXK_RIGHT); break;
    case WXK_DOWN: MoveDown(); break;
    default: handled = false;
  }
  if (handled) EnsureCellVisible();
  m_bShift = false;
  return handled;
}

// --- Typing ---

bool CVyFormView::TypeChar(wxUniChar ch) {
  const wxUint32 code = ch.GetValue();
  // Control characters are not text; Enter, Tab and Backspace are dealt with in OnKeyDown.
  if (code < 32 || code == 127) return false;
  std::string gbk;
  const wxString one(ch);
  const wxScopedCharBuffer utf8 = one.utf8_str();
  // A character GBK cannot encode is refused, never stored as '?'.
  if (!vy::Utf8ToGbk(std::string_view(utf8.data(), utf8.length()), gbk) || gbk.empty()) return false;
  return TypeText(gbk);
}

bool CVyFormView::TypeText(const std::string& input) {
  if (!m_bEditing || GetRowsPerPage(false) <= 0 || !CanEditCell(m_cur.row, m_cur.col, m_cur.area)) return false;
  // With several cells selected, typing changes nothing and only brings the cursor cell back into
  // view.
  if (HasBlock()) {
    EnsureCellVisible();
    return false;
  }
  // A selection inside the cell is replaced. Its removal stores an undo step of its own, so taking
  // back the typed text needs a second undo to bring the old part back.
  if (m_anchor.caret != m_cur.caret) DeleteInCell();
  std::string ins = input;
  const vygrid::CellUndoRecord before = CurrentState();
  std::string type, text;
  int width = 0, decimals = 0;
  GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, width, decimals);
  // In number cells the Chinese full stop counts as a decimal point, so the user need not switch
  // the input method.
  if (type.find("NUMBER") != std::string::npos) ins = StrReplace(ins, "。", ".");
  const size_t caret = vygrid::SnapCharPos(text, size_t(std::max(0, m_cur.caret)));
  // The check comes before the insertion; a refused input leaves the text at the caret as it is.
  if (!vygrid::CheckCell(ins, text, int(caret), type, width, decimals)) return false;
  text.insert(caret, ins);
  SetCellText(m_cur.row, m_cur.col, m_cur.area, text);
  m_cur.caret = int(caret + ins.size());
  m_anchor = m_cur;
  m_bModified = true;
  EnsureCellVisible();
  PushUndo(before);
  if (m_pWnd) m_pWnd->Refresh();
  return true;
}

void CVyFormView::AppendRowIfFilled() {
  if (!CanInsertRows() || !m_bEditing) return;
  bool filled = false;
  for (int c = 0; c < int(m_Widths.size()) && !filled; ++c) {
    std::string text, type;
    int w = 0, d = 0;
    GetCellText(m_cur.row, c, "TEXT", text, type, w, d);
    // A number cell counts as filled only when its value is not zero. Thousands separators are
    // removed first, so "1,200" is read as 1200.
    if (type.find("NUMBER") != std::string::npos)
      filled = DoubleSign(StrToDouble(StrReplace(text, ",", ""))) != 0;
    else if (type.find("CLASSNOSTRING") != std::string::npos || type.find("STRING") != std::string::npos)
      filled = !text.empty();
  }
  if (!filled) return;
  // The data grows first and the count kept here has to follow by the same amount, as in Paste and
  // Delete.
  ChangeRowCount(1);
  ++m_nTextRows;
  UpdateScrollSizes(false);
}

// --- Mouse ---

std::string CVyFormView::HitTest(const wxPoint& point, int* row, int* col) {
  // Returns the area's name, with a letter added near a border: V on the upper line of a body row,
  // L left of the table, H on a column line, none inside a cell. Only x is corrected for
  // scrolling, as the row positions already include it.
  const int x = point.x + m_nScrollX, y = point.y;
  *row = *col = 0;
  if (GetRowsPerPage(false) <= 0) return "OUTCLIENT";
  for (const char* area : {"HEAD", "FOOT"}) {
    const int rows = std::string(area) == "HEAD" ? m_nHeadRows : m_nFootRows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < GetCellCount(r, area); ++c)
        if (GetCellRect(r, c, area).Contains(x, y)) {
          *row = r, *col = c;
          return area;
        }
  }
  const int top = GetRowTop(0, "FORMHEAD"), bottom = GetRowTop(0, "FOOT");
  if (y < top || y >= bottom) return "OUTCLIENT";
  const int n = int(m_Widths.size());
  auto inBand = [&](const char* name, int r) -> std::string {
    const int t = GetRowTop(r, name), b = GetRowTop(r + 1, name);
    if (y < t || y >= b) return std::string();
    *row = r;
    // The upper two pixels of a body row belong to its line and start a change of the row spacing.
    if (y <= t + 1 && std::string(name) == "TEXT") {
      *col = 0;
      return std::string(name) + "V";
    }
    const int x0 = GetCellX(0, false, "TEXT", 0);
    if (x < x0 - 2) {
      *col = 0;
      return std::string(name) + "L";
    }
    for (int k = 0; k <= n; ++k) {
      const int xk = GetCellX(k, false, "TEXT", 0);
      // Within two pixels of a line the answer is that line's number, and line k is the right edge
      // of column k - 1. HandleMouse takes the one off again.
      if (k > 0 && std::abs(x - xk) <= 2) {
        *col = k;
        return std::string(name) + "H";
      }
      if (k < n && x > xk && x < GetCellX(k + 1, false, "TEXT", 0)) {
        *col = k;
        return name;
      }
    }
    *col = n;
    // Everything to the right of the table counts as its last column line.
    return std::string(name) + "H";
  };
  for (int r = 0; r < m_nFormHeadRows; ++r)
    if (std::string s = inBand("FORMHEAD", r); !s.empty()) return s;
  const int p = GetRowsPerPage(false);
  for (int r = m_nFirstRow; r < std::min(m_nTextRows, m_nFirstRow + p); ++r)
    if (std::string s = inBand("TEXT", r); !s.empty()) return s;
  for (int r = 0; r < m_nFormFootRows; ++r)
    if (std::string s = inBand("FORMFOOT", r); !s.empty()) return s;
  if (y >= GetRowTop(m_nFormFootRows, "FORMFOOT") - 2 && y <= GetRowTop(m_nFormFootRows, "FORMFOOT") + 2) {
    *row = m_nFormFootRows, *col = 0;
    return "FORMFOOTV";
  }
  return "OUTCLIENT";
}

void CVyFormView::SelectRowColumnAll(const std::string& hit, int row, int col) {
  const int lastRow = m_nTextRows - 1, lastCol = int(m_Widths.size()) - 1;
  int farRow = lastRow, farCol = lastCol, nearRow = 0, nearCol = 0;
  // L selects one row, a FORMHEAD cell one column, and any other hit the whole body.
  if (hit == "TEXTL") farRow = nearRow = row;
  else if (hit == "FORMHEAD") farCol = nearCol = col;
  // The first move puts cursor and anchor into the far corner. The second, with m_bWholeSelect
  // set, leaves the anchor there and takes the cursor to the near corner.
  MoveToCell(farRow, farCol, 0, "TEXT", 0, 0, false);
  m_bWholeSelect = true;
  MoveToCell(nearRow, nearCol, 0, "TEXT", 0, 0, true);
  m_bWholeSelect = false;
}

void CVyFormView::HandleMouse(wxMouseEvent& e) {
  if (GetRowsPerPage(false) <= 0 || !m_pWnd) return;
  const wxEventType t = e.GetEventType();
  if (t == wxEVT_MOUSEWHEEL) {
    ScrollToRow(m_nFirstRow + (e.GetWheelRotation() <= 0 ? 1 : -1));
    return;
  }
  int row = 0, col = 0;
  const std::string hit = HitTest(e.GetPosition(), &row, &col);
  const int x = e.GetX() + m_nScrollX, y = e.GetY();
  if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) {
    m_pWnd->SetFocus();
    m_bShift = e.ShiftDown();
    // A hit on a line starts dragging it and leaves the cursor where it is.
    if (hit == "TEXTH" || hit == "TEXTV") {
      m_sDragKind = hit;
      m_nDragCol = col;
      m_nDragStartX = m_nDragX = x;
      m_nDragStartY = m_nDragY = y;
      m_nMouseMode = 2;
    } else {
      // MoveToCell takes an x of 0 as no mouse position, so a click on a cell passes at least 1.
      if (hit == "TEXTL" || hit == "FORMHEAD" || hit == "FORMHEADL")
        SelectRowColumnAll(hit, row, col);
      else if (IsEditArea(hit))
        MoveToCell(row, col, 0, hit, std::max(1, x), y, true);
      m_nMouseMode = 1;
    }
    // With the mouse captured, the release also arrives when it happens outside the window;
    // without it a drag would stay unfinished.
    if (!m_pWnd->HasCapture()) m_pWnd->CaptureMouse();
    m_bShift = false;
  } else if (t == wxEVT_MOTION) {
    if (m_nMouseMode == 2) {
      m_nDragX = std::max(x, GetCellX(0, false, "TEXT", 0));
      m_nDragY = std::clamp(y, GetRowTop(0, "FORMHEAD"), GetRowTop(0, "FOOT"));
      m_pWnd->Refresh();
    } else if (m_nMouseMode == 1 && e.LeftIsDown()) {
      // Dragging extends the selection only inside the cursor's area and only when another cell is
      // reached, not for each pixel.
      if (hit == m_cur.area && !(row == m_cur.row && col == m_cur.col)) MoveToCell(row, col, 0, hit, 0, 0, true);
    } else {
      wxStockCursor c = wxCURSOR_ARROW;
      if (hit == "TEXTH") c = wxCURSOR_SIZEWE;
      else if (hit == "TEXTV" || hit == "FORMFOOTV") c = wxCURSOR_SIZENS;
      else if (hit == "TEXTL") c = wxCURSOR_RIGHT_ARROW;
      else if (hit == "FORMHEAD" || hit == "FORMHEADL") c = wxCURSOR_POINT_LEFT;
      else if (IsEditArea(hit)) c = wxCURSOR_IBEAM;
      m_pWnd->SetCursor(wxCursor(c));
    }
  } else if (t == wxEVT_LEFT_UP) {
    if (m_pWnd->HasCapture()) m_pWnd->ReleaseMouse();
    if (m_nMouseMode == 2) {
      const int d = Geometry(false).dBody;
      if (m_sDragKind == "TEXTH") {
        // The dragged line is the right edge of the column before it.
        const int c = std::clamp(m_nDragCol - 1, 0, int(m_Widths.size()) - 1);
        // The drag starts from the width shown, which its texts may have raised.
        const std::vector<int>& shown = Geometry(false).widths;
        const int from = size_t(c) < shown.size() ? shown[size_t(c)] : m_Widths[size_t(c)];
        m_Widths[size_t(c)] = vygrid::DraggedColumnWidth(m_nDragX, m_nDragStartX, d, from);
        UpdateScrollSizes(true);
      } else if (m_nDragY != m_nDragStartY) {
        const int oldSpacing = GetLineSpacing(false);
        // Each spacing on trial must leave room for at least one row on screen and on paper. The
        // test sets it for a moment and puts the old value back; the cache is dropped before and
        // after, so no trial figures remain.
        m_PageSet.PageRow = vygrid::DraggedPageRow(m_PageSet.PageRow, m_nDragY, m_nDragStartY, [this](int pageRow) {
          const int keep = m_PageSet.PageRow;
          m_PageSet.PageRow = pageRow;
          m_bCacheValid = false;
          const bool fits = GetRowsPerPage(false) > 0 && GetRowsPerPage(true) > 0;
          m_PageSet.PageRow = keep;
          m_bCacheValid = false;
          return fits;
        });
        m_bCacheValid = false;
        // The spacing is cut to whole pixels, so a slight drag may change PageRow without moving a
        // row; the view is then left where it is.
        if (GetLineSpacing(false) != oldSpacing) {
          UpdateScrollSizes(true);
          ScrollToRow(0);
          UpdateScrollSizes(true);
        }
      }
      m_sDragKind.clear();
      m_nDragX = m_nDragY = -1;
      if (m_pWnd) m_pWnd->Refresh();
    }
    m_nMouseMode = 0;
  }
}

// --- Context menu ---

void CVyFormView::OnContextMenu(const wxPoint& point) { (void)point; }

// --- Clipboard, delete, undo ---

bool CVyFormView::Copy() {
  if (!HasSelection()) return false;
  std::string text;
  if (m_anchor.SameCell(m_cur)) {
    std::string cell, type;
    int w = 0, d = 0;
    GetCellText(m_cur.row, m_cur.col, m_cur.area, cell, type, w, d);
    // The carets may lie in either order and are limited to the length of the text.
    const size_t a = std::min(size_t(std::min(m_anchor.caret, m_cur.caret)), cell.size());
    const size_t b = std::min(size_t(std::max(m_anchor.caret, m_cur.caret)), cell.size());
    text = cell.substr(a, b - a);
  } else {
    std::vector<std::vector<std::string>> cells;
    for (int r = std::min(m_anchor.row, m_cur.row); r <= std::max(m_anchor.row, m_cur.row); ++r) {
      cells.emplace_back();
      for (int c = std::min(m_anchor.col, m_cur.col); c <= std::max(m_anchor.col, m_cur.col); ++c) {
        std::string cell, type;
        int w = 0, d = 0;
        // A cell missing from a shorter row is copied as an empty text, so the rows of the block
        // keep the same number of columns.
        if (CellExists(r, c, m_cur.area)) GetCellText(r, c, m_cur.area, cell, type, w, d);
        cells.back().push_back(cell);
      }
    }
    text = vygrid::MakeBlockText(cells);
  }
  return PutClipboardText(text, kClipboardPlainText, m_pWnd);
}

void CVyFormView::Cut() {
  // The text is deleted only after the clipboard has taken it, so a failed copy loses nothing.
  if (m_bEditing && Copy()) Delete();
}

void CVyFormView::DeleteInCell() {
  // Without a selected part this is the plain Delete key: the character at the caret goes.
  if (m_anchor.caret == m_cur.caret) {
    DeleteChar(false);
    return;
  }
  if (!CanEditCell(m_cur.row, m_cur.col, m_cur.area)) return;
  const vygrid::CellUndoRecord before = CurrentState();
  std::string text = before.text;
  const size_t a = std::min(size_t(std::min(m_anchor.caret, m_cur.caret)), text.size());
  const size_t b = std::min(size_t(std::max(m_anchor.caret, m_cur.caret)), text.size());
  text.erase(a, b - a);
  SetCellText(m_cur.row, m_cur.col, m_cur.area, text);
  m_cur.caret = int(a);
  m_anchor = m_cur;
  m_bModified = true;
  PushUndo(before);
  if (m_pWnd) m_pWnd->Refresh();
}

void CVyFormView::Delete() {
  if (!m_bEditing || m_anchor.area != m_cur.area) return;
  if (m_anchor.SameCell(m_cur)) {
    DeleteInCell();
    return;
  }
  const int r0 = std::min(m_anchor.row, m_cur.row), r1 = std::max(m_anchor.row, m_cur.row);
  const int c0 = std::min(m_anchor.col, m_cur.col), c1 = std::max(m_anchor.col, m_cur.col);
  const std::string area = m_cur.area;
  const int n = int(m_Widths.size());
  auto readCell = [this](int r, int c, const std::string& a) {
    std::string t, type;
    int w = 0, d = 0;
    GetCellText(r, c, a, t, type, w, d);
    return t;
  };
  // Only a block over the full width of the body can remove rows. Any other block just has its
  // editable cells emptied.
  if (area != "TEXT" || c0 != 0 || c1 != n - 1) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (CellExists(r, c, area) && CanEditCell(r, c, area)) {
          SetCellText(r, c, area, "");
          OnLeaveCell("", r, c, area);
        }
    m_cur = VyGridCellPos{0, r0, c0, area};
    LoadCurrentCell();
  } else {
    // Records where each old row ends up, with -1 for a removed one, so that undo steps and cursor
    // can follow.
    std::vector<int> newRow(size_t(m_nTextRows), -1);
    for (int r = 0; r < r0; ++r) newRow[size_t(r)] = r;
    int dst = r0, dropped = 0;
    // Moves the remaining rows up over the removed ones in one pass. Of five editable rows with 1
    // and 2 selected, row 3 goes to 1 and row 4 to 2, which makes newRow 0, -1, -1, 1, 2. dst
    // never runs ahead of r, so no row is overwritten before it has been read.
    for (int r = r0; r < m_nTextRows; ++r) {
      const bool inBlock = r <= r1;
      bool allEmptied = true;
      std::vector<bool> editable(size_t(n), false);
      if (inBlock)
        for (int c = 0; c < n; ++c) {
          editable[size_t(c)] = CanEditCell(r, c, "TEXT");
          if (editable[size_t(c)]) {
            SetCellText(r, c, "TEXT", "");
            OnLeaveCell("", r, c, "TEXT");
          } else {
            allEmptied = false;
          }
        }
      // One cell that may not be edited keeps its whole row; only the editable cells of that row
      // are emptied.
      if (inBlock && allEmptied) {
        ++dropped;
        continue;
      }
      for (int c = 0; c < n; ++c) {
        if (inBlock && editable[size_t(c)]) {
          if (dst != r) SetCellText(dst, c, "TEXT", "");
          continue;
        }
        if (dst == r) continue;
        const std::string t = readCell(r, c, "TEXT");
        SetCellText(dst, c, "TEXT", t);
        OnLeaveCell(t, dst, c, "TEXT");
      }
      newRow[size_t(r)] = dst++;
    }
    // One row always stays: when all five rows are to go, four are removed and the first one is
    // left, already emptied.
    const int drop = std::min(dropped, m_nTextRows - 1);
    if (drop > 0) {
      ChangeRowCount(-drop);
      m_nTextRows -= drop;
    }
    m_undo.RowsMoved([&newRow, this](int r) {
      if (r < 0 || r >= int(newRow.size())) return -1;
      const int to = newRow[size_t(r)];
      return to < m_nTextRows ? to : -1;
    });
    // The cursor goes to the row that followed the block, at its new place. At the end of the
    // table it is limited to the last row left.
    const int next = r1 + 1 < int(newRow.size()) ? newRow[size_t(r1 + 1)] : r0;
    m_cur = VyGridCellPos{0, std::clamp(next < 0 ? r0 : next, 0, m_nTextRows - 1), 0, "TEXT"};
    LoadCurrentCell();
    UpdateScrollSizes(false);
    EnsureCellVisible();
  }
  m_bModified = true;
  if (m_pWnd) m_pWnd->Refresh();
}

void CVyFormView::Paste() {
  if (!m_bEditing) return;
  std::string text;
  if (!GetClipboardText(text, kClipboardPlainText, m_pWnd)) return;
  if (HasBlock()) {
    EnsureCellVisible();
    return;
  }
  if (m_anchor.caret != m_cur.caret) Delete();
  const vygrid::BlockSize size = vygrid::GetTextBlockSize(text);
  if (size.rows == 1 && size.cols == 1) {
    // A single value goes the way of typed text, into the cell at the caret and with an undo step.
    TypeText(vygrid::GetBlockCell(text, 0, 0));
    return;
  }
  if (size.rows <= 0 || m_cur.area != "TEXT") return;
  const int n = int(m_Widths.size());
  auto put = [this](int r, int c, const std::string& value) {
    if (!CanEditCell(r, c, "TEXT")) return;
    std::string old, type;
    int w = 0, d = 0;
    GetCellText(r, c, "TEXT", old, type, w, d);
    // The value is checked as if typed into an empty cell, because it replaces the whole text. A
    // value that fails leaves its cell as it was, and the others go on.
    if (!vygrid::CheckCell(value, "", 0, type, w, d)) return;
    SetCellText(r, c, "TEXT", value);
    OnLeaveCell(value, r, c, "TEXT");
  };
  // A block narrower than the body, or one pasted beyond the first column, overwrites cells from
  // the cursor on and is cut off at the right and lower edges. A full-width block at the first
  // column is inserted as new rows.
  if (m_cur.col != 0 || size.cols < n) {
    for (int i = 0; i < size.rows && m_cur.row + i < m_nTextRows; ++i)
      for (int j = 0; j < size.cols && m_cur.col + j < n; ++j)
        put(m_cur.row + i, m_cur.col + j, vygrid::GetBlockCell(text, i, j));
  } else {
    if (!CanInsertRows()) return;
    // The last row is noted before the count grows, since InsertRows needs the old range to move.
    // With five rows, a block of 3 at row 2 gives eight rows, and the cursor ends up on row 5.
    const int at = m_cur.row, last = m_nTextRows - 1;
    ChangeRowCount(size.rows);
    m_nTextRows += size.rows;
    InsertRows(at, last, size.rows);
    // Undo steps for rows below the insertion point have to follow their cells, or they would
    // restore the text in the wrong row.
    m_undo.RowsInserted(at, size.rows);
    for (int i = 0; i < size.rows; ++i)
      for (int j = 0; j < n; ++j) put(at + i, j, vygrid::GetBlockCell(text, i, j));
    m_cur = VyGridCellPos{0, std::min(at + size.rows, m_nTextRows - 1), 0, "TEXT"};
    LoadCurrentCell();
    UpdateScrollSizes(false);
    EnsureCellVisible();
  }
  m_cur.caret = 0;
  m_anchor.caret = 0;
  m_bModified = true;
  if (m_pWnd) m_pWnd->Refresh();
}

// Serves undo and redo alike: the newest record leaves one list, and the cell's present state goes
// to the other before the old text is written back.
void CVyFormView::UndoRedo(std::vector<vygrid::CellUndoRecord>& from, std::vector<vygrid::CellUndoRecord>& to) {
  if (from.empty()) return;
  const vygrid::CellUndoRecord rec = from.back();
  from.pop_back();
  // A record whose cell no longer exists is used up without any effect.
  if (!CellExists(rec.row, rec.col, rec.area)) return;
  std::string text, type;
  int w = 0, d = 0;
  GetCellText(rec.row, rec.col, rec.area, text, type, w, d);
  const bool current = m_cur.row == rec.row && m_cur.col == rec.col && m_cur.area == rec.area;
  const vygrid::CellUndoRecord present(current ? m_cur.caret : 0, rec.row, rec.col, rec.area, text);
  // A record equal to the present state would change nothing, so it is dropped and not passed to
  // the other list.
  if (present == rec) return;
  to.push_back(present);
  SetCellText(rec.row, rec.col, rec.area, rec.text);
  MoveToCell(rec.row, rec.col, rec.caret, rec.area, 0, 0, false);
  EnsureCellVisible();
  m_bModified = true;
}

void CVyFormView::Calculator() {
  std::string expr, type, text;
  int w = 0, d = 0;
  if (CellExists(m_cur.row, m_cur.col, m_cur.area)) GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, d);
  const bool numeric = type.find("NUMBER") != std::string::npos;
  if (!HasBlock()) {
    if (numeric) expr = text;
  } else {
    std::vector<std::string> cells;
    for (int r = std::min(m_anchor.row, m_cur.row); r <= std::max(m_anchor.row, m_cur.row); ++r)
      for (int c = std::min(m_anchor.col, m_cur.col); c <= std::max(m_anchor.col, m_cur.col); ++c) {
        std::string cell, t;
        int cw = 0, cd = 0;
        GetCellText(r, c, m_cur.area, cell, t, cw, cd);
        cells.push_back(cell);
      }
    // Several selected cells are offered as a sum; a single number cell offers its own value.
    expr = vygrid::SumExpression(cells);
  }
  // The result is written back only into an editable number cell. Elsewhere the calculator opens
  // just for calculating, and its result is ignored.
  const bool write = m_bEditing && CanEditCell(m_cur.row, m_cur.col, m_cur.area) && GetRowsPerPage(false) > 0 &&
                     numeric;
  CVyCalcDlg dlg(write, expr, m_pWnd);
  if (dlg.ShowModal() != wxID_OK || !write) return;
  const vygrid::CellUndoRecord before = CurrentState();
  m_anchor.caret = 0;
  SetCellText(m_cur.row, m_cur.col, m_cur.area, dlg.m_strResult);
  MoveToCell(m_cur.row, m_cur.col, 0, m_cur.area, 0, 0, false);
  EnsureCellVisible();
  m_bModified = true;
  PushUndo(before);
}

// --- Commands ---

bool CVyFormView::IsCommandEnabled(int command) {
  switch (command) {
    case 57600: return m_bEditing;
    case ID_EDIT_COPY: return HasSelection();
    case ID_EDIT_CUT: return m_bEditing && HasSelection();
    case ID_EDIT_PASTE: return m_bEditing && IsClipboardFormatAvailable(kClipboardPlainText);
    case 43007: return m_bEditing && m_anchor.area == m_cur.area;
    case 57643: return m_bEditing && !m_undo.undo.empty();
    case 57644: return m_bEditing && !m_undo.redo.empty();
    case ID_CALCULATOR: return true;
    case ID_FILE_PAGE_SETUP: return bool(g_pageSetup);
    default: return false;
  }
}

bool CVyFormView::RunCommand(int command) {
  switch (command) {
    case ID_EDIT_COPY: Copy(); return true;
    case ID_EDIT_CUT: Cut(); return true;
    case ID_EDIT_PASTE: Paste(); return true;
    case 43007: Delete(); return true;
    // Counts as handled even when nothing may be edited, so the command does not travel on to
    // another handler.
    case 57643: if (m_bEditing) Undo(); return true;
    case 57644: if (m_bEditing) Redo(); return true;
    case ID_CALCULATOR: Calculator(); return true;
    case ID_FILE_PAGE_SETUP: {
      if (!g_pageSetup) return true;
      m_PageSet.m_Widths = m_Widths;
      // The dialog works on a copy, so cancelling leaves the page set in use as it was.
      CVyPageSet copy = m_PageSet;
      if (!g_pageSetup(copy, m_nDocKind, m_nProductNo, m_pWnd)) return true;
      if (copy != m_PageSet) {
        m_PageSet = copy;
        UpdateScrollSizes(true);
      }
      ApplyColumnWidths();
      // Saved after any confirmed dialog, even with an unchanged copy, because column widths
      // dragged in the window were put into the page set above. They are brought back from it into
      // the grid first.
      m_PageSet.Save(m_pDb, m_nDocKind, m_PageSet.m_sFieldMode);
      UpdateScrollSizes(true);
      return true;
    }
    default: return false;
  }
}

// --- Printing ---

bool CVyFormView::OnPreparePrinting(CVyPrintInfo& info) {
  CVyBusyWnd busy;
  // PageCopies is read here as the orientation: non-zero is portrait. For landscape the two sides
  // are swapped when the paper is chosen.
  const bool portrait = m_PageSet.PageCopies != 0;
  const int w = m_PageSet.PageWidth, h = m_PageSet.PageLength;
  if (!SelectPrinterPaper(portrait ? w : h, portrait ? h : w)) {
    vy::ui::MessageBox("未安装打印机！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  int minX = 0, minY = 0;
  GetPrinterMinMargins(&minX, &minY);
  const std::string margins = vygrid::MarginMessage(m_PageSet.PageLeft, m_PageSet.PageTop, m_PageSet.PageRight,
                                                    m_PageSet.PageBottom, minX, minY);
  // Margins that are too small bring up a message but do not stop the printing.
  if (!margins.empty()) vy::ui::MessageBox(margins, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  // These factors turn the lengths of the page set into printer dots: a PageWidth of 2100 at 600
  // ppi gives 4961 dots.
  m_fScaleX = m_printPpi.x * 0.003937824;
  m_fScaleY = m_printPpi.y * 0.003937824;
  m_fFontScale = m_printPpi.y * 0.01;
  m_bCacheValid = false;
  OnPrintScale();
  const bool was = m_bPrinting;
  // Pages must be counted with print figures. The flag is put back and the cache dropped
  // afterwards, so the screen does not go on with them.
  m_bPrinting = true;
  const int pages = GetPageCount(true);
  m_bPrinting = was;
  m_bCacheValid = false;
  if (pages == 0) {
    vy::ui::MessageBox("行距太大，或纸张太小！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  if (pages > m_nTextRows) return false;
  info.minPage = 1;
  info.maxPage = pages;
  SetPrinterOrientation(!portrait);
  if (info.maxPage < info.minPage) info.maxPage = info.minPage;
  info.fromPage = info.minPage;
  info.toPage = info.maxPage;
  return true;
}

void CVyFormView::OnPrepareDC(wxDC& dc, CVyPrintInfo& info) {
  (void)dc;
  // The device may have another resolution than the one assumed while preparing, for instance in a
  // preview, so the scales are worked out again before rows are counted.
  if (info.ppi.x > 0 && info.ppi != m_printPpi) {
    m_printPpi = info.ppi;
    m_fScaleX = m_printPpi.x * 0.003937824;
    m_fScaleY = m_printPpi.y * 0.003937824;
    m_fFontScale = m_printPpi.y * 0.01;
    OnPrintScale();
  }
  m_bPrinting = true;
  m_bCacheValid = false;
  m_nPrintPage = info.currentPage;
  // Sets the row this page starts with: at 20 rows a page, page 3 starts at row 40. The rows of a
  // page depend on the print figures, hence the flag and the dropped cache around it.
  m_nPrintFirstRow = (info.currentPage - 1) * GetRowsPerPage(true);
  m_bPrinting = false;
  m_bCacheValid = false;
}

void CVyFormView::OnPrint(wxDC& dc, CVyPrintInfo& info) {
  (void)info;
  // Draws the page that OnPrepareDC has chosen through m_nPrintFirstRow, so that call has to come
  // first for each page.
  m_bPrinting = true;
  m_bCacheValid = false;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  OnDraw(&dc);
  m_bPrinting = false;
  // The cache now holds print figures; dropping it keeps them out of the next mouse click or key
  // on the screen.
  m_bCacheValid = false;
}
