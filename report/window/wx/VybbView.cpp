/*
 * Paints the panes of a report sheet and runs the splitter that shows up to four of them over one
 * document. Row and column sizes become whole pixels in RowPixels and ColumnPixels, and cell
 * rectangles, scroll targets and bar positions are sums of these. A paint event draws the headers,
 * then the cells; their text goes through DrawTextRuns, which reads the inline codes, to DrawRun,
 * which measures and paints with caches shared by all panes. The splitter moves panes of one row
 * or column together and keeps the bars in step. Help functions at the end pick a keyword near the
 * caret.
 */
#include "report/window/wx/VybbView.h"

#include <wx/caret.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/window/wx/VybbWindow.h"

// Counts the fonts FontFor really builds; a cache hit leaves it alone.
int64_t CVybbView::s_fontsMade = 0;

namespace {

// Cell text carries its formatting inline: kEsc opens a code, and kFs closes those codes that have
// an argument.
constexpr char kEsc = CVybbDoc::kEsc;
constexpr char kFs = CVybbDoc::kFs;
constexpr uint32_t kWindowText = CVybbDoc::kWindowTextColor;
constexpr uint32_t kWindow = CVybbDoc::kWindowColor;
// Pixel coordinates stay well inside int however far a block reaches.
constexpr int64_t kFar = 1 << 28;

// Narrows a 64-bit position to int. The limit of 2^28 leaves room to add margins and widths
// afterwards without overflow.
int Clamp(int64_t v) { return int(std::clamp<int64_t>(v, -kFar, kFar)); }

// Red sits in the low byte, so 0x0000FF is pure red.
wxColour ToColour(uint32_t bgr) { return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Packs the system colour in the layout ToColour unpacks, so it can be mixed with stored colours
// and passed to Invert.
uint32_t SysColor(wxSystemColour which) {
  const wxColour c = wxSystemSettings::GetColour(which);
  return uint32_t(c.Red()) | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()) << 16;
}

uint32_t Invert(uint32_t c) { return InvertColor(c, false, kWindowText); }

// The stored faces are Windows faces ("宋体"): where the face is not
// installed, the text is shown in an installed CJK face.
wxString ShownFace(const std::string& face) {
  // Answers are kept by stored name for the life of the process, so the font list is not searched
  // for each text; a face installed meanwhile is not noticed for a name already looked up.
  static std::unordered_map<std::string, wxString> known;
  auto it = known.find(face);
  if (it != known.end()) return it->second;
  wxString shown = vy::ToWx(face);
  if (shown.empty() || !wxFontEnumerator::IsValidFacename(shown)) {
    // Worked out once, on the first face that is not found: the first installed name in list order
    // wins, and with none installed the name stays empty.
    static const wxString cjk = [] {
      for (const char* f : {"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",
                            "AR PL UMing CN", "Source Han Sans SC"})
        if (wxFontEnumerator::IsValidFacename(f)) return wxString(f);
      return wxString();
    }();
    shown = cjk;
  }
  known.emplace(face, shown);
  return shown;
}

// Must hold every property FontFor builds from, or two different fonts would share one entry.
// DrawRun and RunImage extend this key for their own caches.
std::string FontKey(const VyLogFont& f) {
  // The same clamp as in FontFor: the sign of the height is dropped, so -16 and 16 share a key,
  // and 0 becomes 1.
  const int px = std::clamp(std::abs(f.height), 1, 2000);
  std::string key = f.faceName;
  key += '|';
  key += std::to_string(px);
  key += '|';
  key += std::to_string(f.weight);
  key += char('0' + f.italic);
  key += char('0' + f.underline);
  key += char('0' + f.strikeOut);
  return key;
}

// Fonts are kept by their description: the same pixels, made once.
const wxFont& FontFor(const VyLogFont& f) {
  static std::unordered_map<std::string, wxFont> cache;
  const int px = std::clamp(std::abs(f.height), 1, 2000);
  const std::string key = FontKey(f);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // A width of 0 leaves the width to the font; only the pixel height is asked for.
  wxFontInfo info(wxSize(0, px));
  info.FaceName(ShownFace(f.faceName)).Italic(f.italic).Underlined(f.underline).Strikethrough(f.strikeOut);
  wxFont font(info);
  // A weight of 0 or less counts as the normal 400; others are held within 100 to 900.
  font.SetNumericWeight(std::clamp(f.weight <= 0 ? 400 : f.weight, 100, 900));
  ++CVybbView::s_fontsMade;
  // Emptied before the insert, so the reference returned points at the new entry. It lasts until a
  // later call empties the cache: use it at once and do not keep it.
  if (cache.size() > 512) cache.clear();
  return cache.emplace(key, font).first->second;
}

}  // namespace

// Opens the font cache to code outside the unnamed namespace; the reference has the same short
// life as the one from FontFor.
const wxFont& ReportFont(const VyLogFont& f) { return FontFor(f); }


namespace {

// Measured sizes by font and run, filled by DrawRun. As a static it is shared by all panes, which
// is right because the key holds all that the size depends on.
std::unordered_map<std::string, wxSize>& Extents() {
  static std::unordered_map<std::string, wxSize> cache;
  return cache;
}

// A run as painted on its background: repainting a screen draws the same
// runs again, and shaping a text costs far more than copying its pixels.
struct RunImages {
  std::unordered_map<std::string, wxBitmap> images;
  // Sum of width times height of the images held. It must return to 0 whenever they are cleared,
  // or RunImage would meet its limit too early.
  int64_t pixels = 0;
};
RunImages& Images() {
  static RunImages cache;
  return cache;
}

// Returns the picture of a run, or null when the run is too large to keep, in which case DrawRun
// draws the text itself. The key passed in already holds font and text; both colours are added
// because the background is part of the pixels. The pointer lasts until the cache is next cleared.
const wxBitmap* RunImage(const std::string& key, const VyLogFont& font, const wxString& text, wxSize size,
                         uint32_t color, uint32_t back) {
  // In pixels: 8388608 for the whole cache and 262144 for one run, so a run of 1024 by 256 is
  // still kept.
  constexpr int64_t kMostPixels = 8 << 20, kLargest = 256 << 10;
  if (int64_t(size.x) * size.y > kLargest) return nullptr;
  RunImages& c = Images();
  std::string k = key;
  k += '|';
  k += std::to_string(color);
  k += '|';
  k += std::to_string(back);
  auto it = c.images.find(k);
  if (it != c.images.end()) return &it->second;
  // Tested before adding, so the total can pass the limit by one image at most.
  if (c.pixels > kMostPixels) {
    c.images.clear();
    c.pixels = 0;
  }
  wxBitmap bmp(size, 24);
  {
    // The inner block ends the memory DC, which lets go of the bitmap before it is moved into the
    // cache.
    wxMemoryDC mdc(bmp);
    mdc.SetBackground(wxBrush(ToColour(back)));
    mdc.Clear();
    mdc.SetFont(FontFor(font));
    mdc.SetTextForeground(ToColour(color));
    mdc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    mdc.DrawText(text, 0, 0);
  }
  c.pixels += int64_t(size.x) * size.y;
  return &c.images.emplace(std::move(k), std::move(bmp)).first->second;
}

// Caret, selection and first-character positions are visible bytes (as the
// document core counts them); a position is never taken inside a
// double-byte character.
size_t BytesOfChars(const std::string& run, int n) {
  if (n <= 0) return 0;
  const size_t want = std::min(size_t(n), run.size());
  // A cut that falls short of the wanted byte means a character straddles it, and that character
  // is then taken whole. For one letter followed by a double-byte character, n = 1 gives 1 and n =
  // 2 gives 3.
  size_t cut = vy::GbkSafeCut(run, want);
  if (cut < want) cut += std::max<size_t>(1, vy::GbkCharLen(run, cut));
  // Guards against a run that ends in half a character.
  return std::min(cut, run.size());
}

}  // namespace

// Rectangles that do not meet come out with right before left or bottom above top, so test Empty()
// before using the result; Fill does so itself.
VyPixRect VyPixRect::Intersect(const VyPixRect& o) const {
  return {std::max(l, o.l), std::max(t, o.t), std::min(r, o.r), std::min(b, o.b)};
}

// Drops measured sizes and run images but leaves the fonts, which FontFor holds apart.
void CVybbView::ClearPaintCaches() {
  Extents().clear();
  Images().images.clear();
  Images().pixels = 0;
}

// --- Pane --------------------------------------------------------------------------

CVybbView::CVybbView(CVybbSplitter* parent, CVybbWxDoc* doc, int paneRow, int paneCol)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_splitter(parent),
      m_doc(doc),
      m_paneRow(paneRow),
      m_paneCol(paneCol) {
  // wxAutoBufferedPaintDC needs this style. The system then erases no background, so painting has
  // to cover the whole pane, the part beyond the sheet included.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(*wxWHITE);
  Bind(wxEVT_PAINT, &CVybbView::OnPaint, this);
  Bind(wxEVT_SIZE, &CVybbView::OnSize, this);
  Bind(wxEVT_MOUSEWHEEL, &CVybbView::OnWheel, this);
  Bind(wxEVT_SET_FOCUS, &CVybbView::OnFocus, this);
  Bind(wxEVT_KILL_FOCUS, &CVybbView::OnFocus, this);
  Bind(wxEVT_LEFT_DOWN, &CVybbView::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CVybbView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CVybbView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CVybbView::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CVybbView::OnCaptureLost, this);
  Bind(wxEVT_TIMER, &CVybbView::OnTimer, this);
  // The hook sees a key before the key-down and char handlers; OnKey takes F1 there and skips all
  // else on to them.
  Bind(wxEVT_CHAR_HOOK, &CVybbView::OnKey, this);
  Bind(wxEVT_KEY_DOWN, &CVybbView::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &CVybbView::OnKeyUp, this);
  Bind(wxEVT_CHAR, &CVybbView::OnChar, this);
  Bind(wxEVT_CONTEXT_MENU, &CVybbView::OnContextMenu, this);
  Bind(wxEVT_MENU, &CVybbView::OnPopupCommand, this);
  m_timer.SetOwner(this, 1);
}

// Counts along the rows: in a two by two split the lower left pane is 2, while with a horizontal
// split alone the lower pane is 1.
int CVybbView::GetPaneIndex() const {
  if (m_splitter->PaneRows() <= 1 && m_splitter->PaneCols() <= 1) return 0;
  return m_paneRow * m_splitter->PaneCols() + m_paneCol;
}

// Tenths of a millimetre times zoom percentage times screen factor, cut to whole pixels: a width
// of 200 at zoom 100 and factor 0.379147 is 75.8 and gives 75. A column outside the array, or a
// negative width, gives 0, and the cap keeps an extreme size within int.
int CVybbView::ColumnPixels(int col) const {
  const auto& w = m_doc->m_data.arColWidth;
  const double units = col >= 0 && size_t(col) < w.size() ? std::max(0, w[size_t(col)]) : 0;
  const double px = units * m_doc->ScreenFactor() * m_doc->m_fScrX * 0.01;
  return int(std::min(px, 100000.0));
}

// The same conversion with the vertical factor: a height of 80 at zoom 100 and 0.379147 gives 30.
int CVybbView::RowPixels(int row) const {
  const auto& h = m_doc->m_data.arRowHeight;
  const double units = row >= 0 && size_t(row) < h.size() ? std::max(0, h[size_t(row)]) : 0;
  const double px = units * m_doc->ScreenFactor() * m_doc->m_fScrY * 0.01;
  return int(std::min(px, 100000.0));
}

// Adds up the cut pixel widths instead of converting a summed width, so that columns meet without
// gaps: two columns of 75.8 pixels put the third at 150, not 151. It walks from column 0 on every
// call, so the cost grows with col.
int64_t CVybbView::ColumnStart(int col) const {
  int64_t x = 0;
  for (int c = 0; c < col; ++c) x += ColumnPixels(c);
  return x;
}

int64_t CVybbView::RowStart(int row) const {
  int64_t y = 0;
  for (int r = 0; r < row; ++r) y += RowPixels(r);
  return y;
}

// The letters belong to the top panes and the row numbers to the left ones; elsewhere that side is
// 0 and the cells begin at the pane's edge. At zoom 150 the full header is 45 by 30 pixels.
wxSize CVybbView::GetHeaderSize() const {
  const int64_t zoom = m_doc->ScreenFactor();
  const int w = int(std::min<int64_t>(30 * zoom / 100, 100000)), h = int(std::min<int64_t>(20 * zoom / 100, 100000));
  return wxSize(m_paneCol == 0 ? w : 0, m_paneRow == 0 ? h : 0);
}

// Pixel rectangle of a block with both ends included, relative to this pane's scroll position. A
// block that starts left of or above the first shown cell gets coordinates before the header's
// edge, even negative ones, so callers must clip.
VyPixRect CVybbView::BlockRect(int c0, int r0, int c1, int r1) const {
  const wxSize head = GetHeaderSize();
  const int64_t sx = ColumnStart(m_firstCol), sy = RowStart(m_firstRow);
  const int64_t l = head.x + ColumnStart(c0) - sx, t = head.y + RowStart(r0) - sy;
  int64_t w = 0, h = 0;
  for (int c = c0; c <= c1; ++c) w += ColumnPixels(c);
  for (int r = r0; r <= r1; ++r) h += RowPixels(r);
  // Narrowed only after all sums are done in 64 bits.
  return {Clamp(l), Clamp(t), Clamp(l + w), Clamp(t + h)};
}

VyPixRect CVybbView::GetCellRect(int col, int row) const { return BlockRect(col, row, col, row); }

VyPixRect CVybbView::GetDataRect() const {
  // While painting, the area painted (a bitmap may be larger).
  const wxSize c = m_bPainting ? m_paintSize : GetClientSize(), head = GetHeaderSize();
  return {head.x, head.y, c.x, c.y};
}

// Finds the first column whose right edge reaches pos and moves pos to that column's left edge.
// With three columns of 75, 75 stays in column 0 while 76 gives column 1 and sets pos to 75. The
// last column is outside the loop and takes all that lies further right.
int CVybbView::ColumnAtScrollPos(int64_t& pos) const {
  const int n = m_doc->m_data.nColNum;
  if (n < 2) {
    pos = 0;
    return 0;
  }
  int64_t right = 0;
  for (int c = 0; c < n - 1; ++c) {
    const int64_t left = right;
    right += ColumnPixels(c);
    if (right >= pos) {
      pos = left;
      return c;
    }
  }
  pos = right;
  return n - 1;
}

// The row counterpart, with the same rule at the edges: a position exactly on a lower edge still
// belongs to the row above it.
int CVybbView::RowAtScrollPos(int64_t& pos) const {
  const int n = m_doc->m_data.nRowNum;
  if (n < 2) {
    pos = 0;
    return 0;
  }
  int64_t bottom = 0;
  for (int r = 0; r < n - 1; ++r) {
    const int64_t top = bottom;
    bottom += RowPixels(r);
    if (bottom >= pos) {
      pos = top;
      return r;
    }
  }
  pos = bottom;
  return n - 1;
}

namespace {

// Whole columns or rows: first the first one shown, last the last of the
// sheet, page the data area's extent, start(i) the origin of one.
template <class Start>
int ScrollTarget(wxEventType t, int first, int last, int64_t page, int64_t thumbIndex, Start start) {
  if (t == wxEVT_SCROLL_LINEUP) return std::max(0, first - 1);
  if (t == wxEVT_SCROLL_LINEDOWN) return std::min(last, first + 1);
  if (t == wxEVT_SCROLL_TOP) return 0;
  if (t == wxEVT_SCROLL_BOTTOM) return last;
  if (t == wxEVT_SCROLL_PAGEUP) {
    // Goes back by one at least, then further while the next start is still within a page. With
    // columns of 100, first 5 and page 250, the target is 250: it moves to 4, then 3 at 300, and
    // stops because 2 starts at 200.
    const int64_t target = start(first) - page;
    int i = first;
    if (i > 0) --i;
    while (i > 0 && start(i - 1) >= target) --i;
    return i;
  }
  if (t == wxEVT_SCROLL_PAGEDOWN) {
    // Mirror of page up: from 5 the target is 750, so it moves to 6 and then 7 at 700. The column
    // that was cut off at the far edge becomes the first one. The step of at least one keeps
    // paging alive when a single column is wider than the page.
    const int64_t target = start(first) + page;
    int i = first;
    if (i < last) ++i;
    while (i < last && start(i + 1) < target) ++i;
    return i;
  }
  if (t == wxEVT_SCROLL_THUMBTRACK) return int(thumbIndex);
  // Any other event type leaves the position as it is.
  return first;
}

}  // namespace

// Turns a scroll event into the column to show first, without moving anything. The thumb position
// is in pixels and counts only while the thumb is tracked; an empty sheet keeps the present
// column.
int CVybbView::ScrollColumnTarget(wxEventType type, int64_t thumb) const {
  const CVybbData& d = m_doc->m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return m_firstCol;
  const int index = type == wxEVT_SCROLL_THUMBTRACK ? ColumnAtScrollPos(thumb) : 0;
  const int64_t page = GetClientSize().x - GetHeaderSize().x;
  return ScrollTarget(type, m_firstCol, d.nColNum - 1, page, index, [this](int c) { return ColumnStart(c); });
}

// The row counterpart. OnWheel calls it too, with a line event and a thumb of 0 that goes unread.
int CVybbView::ScrollRowTarget(wxEventType type, int64_t thumb) const {
  const CVybbData& d = m_doc->m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return m_firstRow;
  const int index = type == wxEVT_SCROLL_THUMBTRACK ? RowAtScrollPos(thumb) : 0;
  const int64_t page = GetClientSize().y - GetHeaderSize().y;
  return ScrollTarget(type, m_firstRow, d.nRowNum - 1, page, index, [this](int r) { return RowStart(r); });
}

// Clamped to the present sheet, so setting a pane's own value again repairs a position left past
// the end; RedrawAllPanes relies on this. An empty sheet gives 0.
void CVybbView::SetFirstCol(int col) { m_firstCol = std::clamp(col, 0, std::max(0, m_doc->m_data.nColNum - 1)); }
void CVybbView::SetFirstRow(int row) { m_firstRow = std::clamp(row, 0, std::max(0, m_doc->m_data.nRowNum - 1)); }

// Printing inverts no colour.
bool CVybbView::Selected(int col, int row) const { return !m_bPrinting && m_doc->IsCellSelected(col, row); }

// Without a pen the rectangle covers l to r - 1 and t to b - 1, so neighbours that share an edge
// value neither overlap nor leave a gap.
void CVybbView::Fill(wxDC& dc, const VyPixRect& r, uint32_t color) {
  if (r.Empty()) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToColour(color)));
  dc.DrawRectangle(r.l, r.t, r.Width(), r.Height());
}

// --- Events ------------------------------------------------------------------------

void CVybbView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  OnDraw(dc, GetClientSize());
  // Drawn last, so that the line lies over headers and cells.
  DrawTrackLine(dc, GetClientSize());
}

void CVybbView::OnSize(wxSizeEvent& e) {
  // Written to the document all panes share, and every pixel size depends on it, so the whole pane
  // is painted again.
  m_doc->m_fScrX = m_doc->m_fScrY = 0.379147;
  Refresh(false);
  e.Skip();
}

void CVybbView::OnWheel(wxMouseEvent& e) {
  // One row per wheel message, whatever its size.
  const int row = ScrollRowTarget(e.GetWheelRotation() > 0 ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, 0);
  // Goes through the splitter so that the pane beside this one scrolls along and the bar follows.
  m_splitter->ScrollPaneRow(m_paneRow, row);
}

// The caret exists only while the pane has the focus. Its position is saved before
// SetCaret(nullptr) deletes it, and a new caret is put back there. The repaint is needed both
// ways, because DrawCells shows the current cell differently with the focus; a read-only document
// has no caret at all.
void CVybbView::OnFocus(wxFocusEvent& e) {
  e.Skip();
  if (m_doc->m_bReadOnly) return;
  if (e.GetEventType() == wxEVT_KILL_FOCUS) {
    if (wxCaret* c = GetCaret()) {
      m_caretPos = c->GetPosition();
      SetCaret(nullptr);
    }
  } else {
    auto* c = new wxCaret(this, 2, 15);
    SetCaret(c);
    c->Move(m_caretPos);
    c->Show();
  }
  Refresh(false);
}

void CVybbView::OnKey(wxKeyEvent& e) {
  if (e.GetKeyCode() == WXK_F1 && !e.HasAnyModifiers()) {
    const CVybbData& d = m_doc->m_data;
    // Without a cell to take a word from, or in selection mode 2, help opens with an empty
    // keyword.
    if (d.nRowNum <= 0 || d.nColNum <= 0 || d.nSelMode == 2) {
      ShowReportHelp(std::string());
      return;
    }
    std::string plain = m_doc->StripCodes(m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart));
    int caret = d.nCaret;
    // With characters selected, the keyword is sought in that stretch alone. The ends are put in
    // order first, since a selection may run backwards, and the caret becomes the stretch's
    // length, that is its end.
    if (d.nSelMode == 1 && d.nCharAnchor != d.nCharEnd) {
      const int lo = std::min(d.nCharAnchor, d.nCharEnd), hi = std::max(d.nCharAnchor, d.nCharEnd);
      const size_t a = BytesOfChars(plain, lo), b = BytesOfChars(plain, hi);
      plain = plain.substr(a, b - a);
      caret = hi - lo;
    }
    ShowReportHelp(GetHelpKeyword(plain, caret));
    return;
  }
  e.Skip();
}

// --- Painting ------------------------------------------------------------------------

void CVybbView::OnDraw(wxDC& dc, const wxSize& client) {
  // While the flag is set, GetDataRect answers with the size given here instead of the window's.
  // It has to be cleared again, or later calls would go on using this size.
  m_bPainting = true;
  m_paintSize = client;
  DrawHeaders(dc, client);
  DrawCells(dc, client);
  m_bPainting = false;
}

void CVybbView::DrawHeaders(wxDC& dc, const wxSize& client) {
  const CVybbData& d = m_doc->m_data;
  const wxSize head = GetHeaderSize();
  const int64_t zoom = m_doc->ScreenFactor();
  const int w = int(std::min<int64_t>(30 * zoom / 100, 100000)), h = int(std::min<int64_t>(20 * zoom / 100, 100000));
  // The blank corner is drawn by pane 0 alone, and is marked by -1 for both column and row.
  if (GetPaneIndex() == 0 && head.x > 0 && head.y > 0) DrawHeaderCell(dc, -1, -1, {0, 0, w, h});
  if (head.y > 0) {
    int64_t x = head.x;
    // Zero-width columns are passed over without ending the walk. It stops once x is past the
    // pane's edge, so the work depends on what is in view and not on the sheet's size.
    for (int c = m_firstCol; c < d.nColNum && x <= client.x; ++c) {
      const int cw = ColumnPixels(c);
      if (cw > 0) DrawHeaderCell(dc, c, -1, {int(x), 0, int(x + cw), h});
      x += cw;
    }
  }
  if (head.x > 0) {
    int64_t y = head.y;
    for (int r = m_firstRow; r < d.nRowNum && y <= client.y; ++r) {
      const int rh = RowPixels(r);
      if (rh > 0) DrawHeaderCell(dc, -1, r, {0, int(y), w, int(y + rh)});
      y += rh;
    }
  }
}

// A column of -1 with a row gives a row number, a row of -1 with a column gives letters, and both
// -1 give no label. The order counts: the face first, then the light left and top edges, the
// label, and last the dark right and bottom lines, which cover the ends of the light ones.
void CVybbView::DrawHeaderCell(wxDC& dc, int col, int row, const VyPixRect& r) {
  uint32_t face = SysColor(wxSYS_COLOUR_BTNFACE), text = kWindowText, light = kWindow;
  if (m_doc->IsCellSelected(col, row)) face = Invert(face), text = Invert(text), light = Invert(light);
  Fill(dc, r, face);
  Fill(dc, {r.l, r.t, r.l + 2, r.b}, light);
  Fill(dc, {r.l, r.t, r.r, r.t + 2}, light);
  std::string label;
  if (row >= 0) label = vy::Format("%d", row + 1);
  else if (col >= 0) label = ColumnLetters(col);
  const int64_t zoom = m_doc->ScreenFactor();
  VyLogFont f;
  // Four pixels less than the header: 16 at zoom 100. At zoom 20 it reaches 0, and the label is
  // left out.
  f.height = int(std::min<int64_t>(20 * zoom / 100, 100000)) - 4;
  f.weight = 600;
  if (!label.empty() && f.height > 0) {
    dc.SetFont(FontFor(f));
    const wxString s = vy::ToWx(label);
    wxCoord tw = 0, th = 0, descent = 0;
    dc.GetTextExtent(s, &tw, &th, &descent);
    const VyPixRect area{r.l + 2, r.t + 2, r.r - 1, r.b - 1};
    if (!area.Empty()) {
      dc.SetClippingRegion(area.l, area.t, area.Width(), area.Height());
      dc.SetTextForeground(ToColour(text));
      dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      // Centred on the baseline 3 pixels above the bottom.
      dc.DrawText(s, area.l + area.Width() / 2 - tw / 2, area.b - 3 - (th - descent));
      dc.DestroyClippingRegion();
    }
  }
  Fill(dc, {r.l, r.b - 1, r.r, r.b}, text);
  Fill(dc, {r.r - 1, r.t, r.r, r.b}, text);
}

// Starts at the first shown cell and ends past the pane's edge. With the focus here, the current
// cell is left out of the loops and drawn last, so that its frame and caret lie over the lines of
// its neighbours.
void CVybbView::DrawCells(wxDC& dc, const wxSize& client) {
  const CVybbData& d = m_doc->m_data;
  const wxSize head = GetHeaderSize();
  m_nCellsPainted = 0;
  m_sx = ColumnStart(m_firstCol);
  m_sy = RowStart(m_firstRow);
  const bool focus = IsShownOnScreen() && FindFocus() == this && !m_doc->m_bReadOnly;
  int64_t y = head.y, right = head.x;
  int rows = 0;
  for (int r = m_firstRow; r < d.nRowNum && y <= client.y; ++r, ++rows) {
    const int h = RowPixels(r);
    int64_t x = head.x;
    for (int c = m_firstCol; c < d.nColNum && x <= client.x; ++c) {
      const int w = ColumnPixels(c);
      if (w > 0 && h > 0 && !(focus && c == d.nCurCol && r == d.nCurRow)) {
        const VyPixRect rect{int(x), int(y), int(x + w), int(y + h)};
        const VyCellDrawInfo info = m_doc->GetCellDrawInfo(c, r);
        DrawCellContent(dc, c, r, rect, info.back, info, m_doc->GetCellShownText(c, r, true, true));
        DrawCellLines(dc, c, r, rect, m_firstCol, m_firstRow, info);
        ++m_nCellsPainted;
      }
      x += w;
    }
    right = x;
    y += h;
  }
  const bool rowsOut = y <= client.y, colsOut = right <= client.x;
  // The loops leave y and right at the outer edge of the last cell; the + 1 spares the closing
  // line drawn on that edge. The fill starts at 0, so the strip beside the header is covered as
  // well. If nothing was drawn it begins at the header.
  if (rowsOut) Fill(dc, {0, int(rows ? y + 1 : head.y), client.x, client.y}, kWindow);
  if (colsOut) Fill(dc, {int(right > head.x ? right + 1 : head.x), 0, client.x, client.y}, kWindow);
  // The current cell may be scrolled out to the left or above, where its rectangle would fall on
  // the headers.
  if (focus && d.nCurCol >= m_firstCol && d.nCurRow >= m_firstRow && d.nCurCol < d.nColNum && d.nCurRow < d.nRowNum)
    DrawCell(dc, d.nCurCol, d.nCurRow, nullptr, true);
}

// Has two ways of drawing. A cell that is not current is painted like any other and the lines
// around it are restored; the current one gets a frame, its text from nFirstChar on, and the
// caret.
void CVybbView::DrawCell(wxDC& dc, int col, int row, const VyPixRect* rect, bool current) {
  if (col < m_firstCol || row < m_firstRow) return;
  const VyPixRect r = rect ? *rect : GetCellRect(col, row);
  const bool sel = Selected(col, row);
  uint32_t frame = current ? SysColor(wxSYS_COLOUR_HIGHLIGHT) : kWindow;
  if (sel) frame = Invert(frame);
  auto frameRect = [&](const VyPixRect& f, uint32_t color) {
    Fill(dc, {f.l, f.t, f.r, f.t + 1}, color);
    Fill(dc, {f.l, f.b - 1, f.r, f.b}, color);
    Fill(dc, {f.l, f.t, f.l + 1, f.b}, color);
    Fill(dc, {f.r - 1, f.t, f.r, f.b}, color);
  };
  const VyCellDrawInfo info = m_doc->GetCellDrawInfo(col, row);
  if (!current) {
    frameRect(r.Inset(2, 2), frame);
    VyPixRect use = r;
    // An alignment of 4 or more spreads the text over a block, so the whole data area is offered
    // and DrawSpanText cuts it down to the block.
    if (info.align.first >= 4 || info.align.second >= 4) use = GetDataRect();
    DrawCellContent(dc, col, row, use, info.back, info, m_doc->GetCellShownText(col, row, true, true));
    RedrawLinesAround(dc, col, row, info);
    return;
  }
  std::string text = m_doc->GetCellPart(col, row, m_doc->m_nEditPart);
  // An empty formula or sub-table part shows the cell's text, as the cell
  // shows it when it is not current: the cell must not look empty.
  if (m_doc->m_nEditPart > 0 && m_doc->StripCodes(text).empty()) text = m_doc->GetCellShownText(col, row, true, false);
  const uint32_t back = sel ? Invert(info.back) : info.back;
  // Works inwards: two rings of background, then the cell's lines, then the frame at 2 pixels,
  // which leaves the area from 3 pixels on for the text. The lines must follow the rings, which
  // would wipe them out.
  frameRect(r, back);
  frameRect(r.Inset(1, 1), back);
  DrawCellLines(dc, col, row, r, m_firstCol, m_firstRow, info);
  frameRect(r.Inset(2, 2), frame);
  VyPixRect area = r.Inset(3, 3);
  if (area.Empty()) return;
  if (text.empty()) {
    Fill(dc, area, back);
  } else {
    CVybbData& d = m_doc->m_data;
    // The in-cell scroll position keeps the caret inside the area.
    if (d.nCaret < d.nFirstChar) d.nFirstChar = 0;
    // Moves the first shown character on until the text from there to the caret is narrower than
    // the area. It ends at the latest when nFirstChar reaches the caret.
    for (;;) {
      // A fresh copy each round, because measuring takes the codes out of the string it is given.
      std::string t = text;
      const int w = DrawTextRuns(dc, col, row, nullptr, nullptr, t, back, 0, d.nFirstChar, d.nCaret).x;
      if (w < area.Width() || d.nFirstChar >= d.nCaret) break;
      std::string vis = text;
      int all = INT_MAX;
      m_doc->VisibleToRaw(vis, all);
      // nFirstChar counts bytes, so the step is the length of the character there; at least 1, or
      // the loop would not move on.
      d.nFirstChar += int(std::max<size_t>(1, vy::GbkCharLen(vis, size_t(d.nFirstChar))));
    }
    wxPoint pen(area.l, area.b);
    DrawTextRuns(dc, col, row, &pen, &area, text, back, 0, d.nFirstChar, -1);
  }
  // Outside the cell or over the headers the caret is moved to -100, out of view, and not
  // destroyed, so the next draw can bring it back.
  if (wxCaret* caret = GetCaret()) {
    wxPoint at;
    const wxSize size = PlaceCaret(dc, col, row, r, &at);
    caret->SetSize(size);
    const VyPixRect data = GetDataRect();
    const bool inside = at.x >= r.l && at.x < r.r && at.y >= r.t && at.y < r.b && at.x >= data.l && at.y >= data.t &&
                        at.x < data.r && at.y < data.b;
    caret->Move(inside ? at : wxPoint(-100, -100));
  }
}

// Measures twice without drawing: the whole part for the height, and the stretch from nFirstChar
// to the caret for the distance. The 3 pixels match the inset of the text area in DrawCell.
wxSize CVybbView::PlaceCaret(wxDC& dc, int col, int row, const VyPixRect& r, wxPoint* caret) {
  const CVybbData& d = m_doc->m_data;
  const std::string raw = m_doc->GetCellPart(col, row, m_doc->m_nEditPart);
  std::string t = raw;
  const int h = DrawTextRuns(dc, col, row, nullptr, nullptr, t, kWindow, 0).y;
  t = raw;
  const int w = d.nCaret > d.nFirstChar ? DrawTextRuns(dc, col, row, nullptr, nullptr, t, kWindow, 0, d.nFirstChar,
                                                       d.nCaret).x
                                        : 0;
  if (caret) *caret = wxPoint(r.l + w + 3, r.b - h - 3);
  // The caret grows with the text: 16 pixels high gives a width of 2, 30 gives 3.
  return wxSize(h / 15 + 1, std::max(1, h));
}

// Clamps the cell into the sheet. Mode 2 sets the position and stops there, so the caller has to
// see to the format state and the repaint itself.
void CVybbView::SetCurrentCell(int col, int row, int mode) {
  CVybbData& d = m_doc->m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return;
  d.nCurCol = std::clamp(col, 0, d.nColNum - 1);
  d.nCurRow = std::clamp(row, 0, d.nRowNum - 1);
  if (mode == 2) return;
  if (!m_doc->m_bReadOnly) UpdateFormatState();
  // Every pane shows the new current cell.
  m_splitter->RedrawAllPanes(false);
}

// Expects back as stored and inverts it here for a selected cell; do not pass an inverted one. The
// text is taken by value because gap markers are inserted into it.
void CVybbView::DrawCellContent(wxDC& dc, int col, int row, VyPixRect rect, uint32_t back, const VyCellDrawInfo& info,
                                std::string text) {
  if (col < 0 || row < 0) return;
  if (Selected(col, row)) back = Invert(back);
  const int h = info.align.first, v = info.align.second;
  if (v == 4 || h > 3) {
    DrawSpanText(dc, col, row, rect, back, info);
    return;
  }
  // A line of style 2 is three pixels wide and covers the first pixel inside the cell, so the fill
  // starts one further in.
  if (info.line[0] == 2) ++rect.l;
  if (info.line[1] == 2) ++rect.t;
  Fill(dc, rect, back);
  if (text.empty()) return;
  const int u = DeviceScale();
  VyPixRect area = rect.Inset(5 * u, 2 + u);
  int gaps = 0;
  if (h == 3) gaps = m_doc->InsertGapMarkers(text);
  std::string measured = text;
  const wxSize size = DrawTextRuns(dc, col, row, nullptr, nullptr, measured, back, 0);
  wxPoint pen(area.l, area.b);
  // pen.y is the bottom of the text. 0 centres and 2 goes to the top; any other value, or a text
  // taller than the area, stays at the bottom.
  if (v == 0 && size.y < area.Height()) pen.y -= (area.Height() - size.y) / 2;
  else if (v == 2 && size.y < area.Height()) pen.y = area.t + size.y;
  int gap = 0;
  // 1 is right and 2 centred; a text too wide for the cell starts at the left whatever its
  // alignment.
  if (size.x < area.Width()) {
    if (h == 1) pen.x += area.Width() - size.x;
    else if (h == 2) pen.x += (area.Width() - size.x) / 2;
    else if (h == 3) {
      // The spare width is shared by the inner gaps and one at each end: 100 pixels with 3 markers
      // make 5 shares of 20. The first share moves the pen, the last is left over at the right.
      gap = (area.Width() - size.x) / (gaps + 2);
      pen.x += gap;
    }
  }
  DrawTextRuns(dc, col, row, &pen, &area, text, back, gap);
}

// Called for each cell of a block: the text is placed by the whole block but clipped to the one
// cell, so the pieces join into one text. That holds only as long as each cell works out the same
// block and pen.
void CVybbView::DrawSpanText(wxDC& dc, int col, int row, VyPixRect rect, uint32_t back, const VyCellDrawInfo& info) {
  const int h = info.align.first, v = info.align.second;
  const int lastCol = m_doc->m_data.nColNum - 1, lastRow = m_doc->m_data.nRowNum - 1;
  int c0 = col, c1 = col, r0 = row, r1 = row;
  // The block's ends are clamped to the sheet and the far end to the near one, so at least one
  // column remains.
  if (h >= 4) c0 = std::clamp(info.from.first, 0, lastCol), c1 = std::clamp(info.to.first, c0, lastCol);
  if (v >= 4) r0 = std::clamp(info.from.second, 0, lastRow), r1 = std::clamp(info.to.second, r0, lastRow);
  if (info.line[0] == 2 && col == c0) ++rect.l;
  if (info.line[1] == 2 && row == r0) ++rect.t;
  VyPixRect block = BlockRect(c0, r0, c1, r1);
  // On paper the block is laid out in device units; the pixel sums of BlockRect hold for the
  // screen alone.
  if (m_bPrinting) {
    const wxPoint o = GetCellOffset(c0, r0, true) + m_printShift;
    const wxSize s = SumDeviceSizes(c0, r0, c1 + 1, r1 + 1, true);
    block = {o.x, o.y, o.x + s.x, o.y + s.y};
  }
  VyPixRect clip = GetDrawArea(m_bPrinting).Intersect(rect).Intersect(block);
  if (clip.Empty()) return;
  const int u = DeviceScale();
  const VyPixRect area = block.Inset(5 * u, 2 + u);
  // One text, that of the block's first cell, serves when the rows are not joined or at most two
  // are. Taller blocks, and those joined by rows alone, go line by line below.
  if (h >= 4 && (v < 4 || r1 - r0 + 1 <= 2)) {
    std::string text = m_doc->GetCellShownText(c0, r0, true, true);
    const int g = h == 7 ? m_doc->InsertGapMarkers(text) : 0;
    std::string measured = text;
    const wxSize size = DrawTextRuns(dc, col, row, nullptr, nullptr, measured, back, 0);
    wxPoint pen(area.l, area.b);
    int gap = 0;
    // The spanning alignments are the plain ones plus 4: 5 is right, 6 centred, 7 spread. Right
    // and centred also hold for a text wider than the area, which then runs out to the left and is
    // clipped.
    switch (h - 4) {
      case 1: pen.x = area.r - size.x; break;
      case 2: pen.x = area.l + (area.Width() - size.x) / 2; break;
      case 3:
        if (size.x < area.Width()) gap = (area.Width() - size.x) / (g + 2);
        pen.x = area.l + gap;
        break;
      default: break;
    }
    if (size.y < area.Height()) {
      if (v == 0 || v == 4) pen.y -= (area.Height() - size.y) / 2;
      else if (v == 2) pen.y = area.t + size.y;
    }
    DrawTextRuns(dc, col, row, &pen, &clip, text, back, gap);
    return;
  }
  // One line per row of the block, spread over its height.
  struct Line {
    std::string text;
    wxSize size;
    int gaps;
  };
  std::vector<Line> lines;
  int total = 0;
  // Each row gives the text of the block's first column. Lines that measure no width are dropped
  // and take no share of the height.
  for (int k = r0; k <= r1; ++k) {
    Line l{m_doc->GetCellShownText(c0, k, true, true), {}, 0};
    // The remainder treats 3 and 7 alike, since a block joined by rows alone still has a plain
    // horizontal alignment.
    if (h % 4 == 3) l.gaps = m_doc->InsertGapMarkers(l.text);
    std::string measured = l.text;
    l.size = DrawTextRuns(dc, col, row, nullptr, nullptr, measured, back, 0);
    if (l.size.x <= 0) continue;
    total += l.size.y;
    lines.push_back(std::move(l));
  }
  if (lines.empty()) {
    Fill(dc, clip, back);
    return;
  }
  // Lines taller than the area together start at its top, without gaps.
  const int gap = std::max(0, (area.Height() - total) / int(lines.size()));
  // Cleared as a whole first, because the lines paint only their own bands.
  Fill(dc, clip, back);
  int y = area.t;
  for (Line& l : lines) {
    VyPixRect own{area.l - 3, y == area.t ? y - 3 : y, area.r + 3, clip.b};
    own = own.Intersect(clip);
    // Half a gap goes above and half below each line. In an area 100 high, two lines of 20 get a
    // gap of 30, and their bottoms lie 35 and 85 below the top.
    y += gap / 2 + l.size.y;
    wxPoint pen(area.l, y);
    int lineGap = 0;
    if (l.size.x < area.Width()) {
      switch (h % 4) {
        case 1: pen.x += area.Width() - l.size.x; break;
        case 2: pen.x += (area.Width() - l.size.x) / 2; break;
        case 3:
          lineGap = (area.Width() - l.size.x) / (l.gaps + 2);
          pen.x += lineGap;
          break;
        default: break;
      }
    }
    if (!own.Empty()) DrawTextRuns(dc, col, row, &pen, &own, l.text, back, lineGap);
    y += gap / 2;
  }
}

// Reads the text once, applying inline codes to font and colour and handing the plain stretches to
// DrawRun. With a null pen it only measures, and then replaces text by its content without codes,
// so pass a copy if the codes are still needed. first and last count visible bytes; a last below 0
// means to the end.
wxSize CVybbView::DrawTextRuns(wxDC& dc, int col, int row, wxPoint* pen, VyPixRect* clipIn, std::string& text,
                               uint32_t back, int gap, int first, int last) {
  const CVybbData& d = m_doc->m_data;
  // Font heights are kept for screen zoom 100, so zoom 150 turns 16 into 24. For paper they are
  // scaled by the ratio of printer to screen factor and by the print zoom.
  const double k = m_bPrinting ? m_doc->m_fPrtY / m_doc->m_fScrY * m_doc->PrintFactor() / 100.0
                               : m_doc->ScreenFactor() / 100.0;
  // Page fields are printed; on screen they show nothing.
  if (m_bPrinting) {
    std::string filled;
    // Byte 0x14 stands for the page number and 0x15 for the page count: on page 2 of 5 they become
    // 2 and 5.
    for (char c : text)
      filled += c == 0x14 ? vy::Format("%d", m_nPageNo) : c == 0x15 ? vy::Format("%d", m_nPageCount) : std::string(1, c);
    text = filled;
  } else {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == 0x14 || c == 0x15; }), text.end());
  }
  VyLogFont font = d.util.GetDefaultFont();
  font.height = int(font.height * k);
  uint32_t color = kWindowText;
  const bool cellSel = Selected(col, row);
  // -1 stands for no selection; as a cut point below it lies before every position and so is
  // passed over.
  int selLo = -1, selHi = -1;
  if (!m_bPrinting && d.nSelMode == 1 && col == d.nCurCol && row == d.nCurRow && d.nCharAnchor != d.nCharEnd)
    selLo = std::min(d.nCharAnchor, d.nCharEnd), selHi = std::max(d.nCharAnchor, d.nCharEnd);
  const int u = DeviceScale();
  VyPixRect clip;
  const bool haveClip = clipIn != nullptr;
  if (haveClip) clip = *clipIn;
  // The text starts right of the clip's edge, so the blank strip before it is filled here. The
  // clip is widened on a copy, and the caller's rectangle stays as it was.
  if (pen && haveClip && pen->x > clip.l) {
    clip.l -= u, clip.t -= u, clip.b += u, clip.r += 2 * u;
    Fill(dc, {clip.l, clip.t, pen->x, clip.b}, back);
  }
  std::string plain;
  int width = 0, height = 0, chars = 0;
  bool measured = false;
  size_t i = 0;
  while (i < text.size()) {
    // Codes at the start of the rest.
    while (i + 1 < text.size() && text[i] == kEsc) {
      const char c = text[i + 1];
      // These three carry an argument up to kFs: O the face, P the height, Q the colour. An empty
      // argument keeps the present value.
      if (c == 'O' || c == 'P' || c == 'Q') {
        const size_t fs = text.find(kFs, i + 2);
        if (fs == std::string::npos) {
          ++i;  // only the ESC byte goes
          break;
        }
        const std::string arg = text.substr(i + 2, fs - i - 2);
        if (!arg.empty()) {
          // Windows face names hold at most 31 bytes and a terminator.
          if (c == 'O') font.faceName = arg.substr(0, 31);
          else if (c == 'P') font.height = int(StrToInt(arg) * k);
          else color = uint32_t(StrToLong(arg));
        }
        i = fs + 1;
        continue;
      }
      switch (c) {
        case 'A': font.italic = true; break;
        case 'B': font.italic = false; break;
        case 'C': font.underline = true; break;
        case 'D': font.underline = false; break;
        case 'E': font.strikeOut = true; break;
        case 'F': font.strikeOut = false; break;
        case 'G': font.weight = 700; break;
        case 'H': font.weight = 400; break;
        // A gap marker moves the pen when drawing but adds nothing when measuring, so callers get
        // the bare text width from which to work out the gap.
        case 'I':
          if (pen) {
            if (haveClip) Fill(dc, VyPixRect{pen->x, clip.t, pen->x + gap, clip.b}.Intersect(clip), back);
            pen->x += gap;
          }
          break;
        default: break;
      }
      // A two-byte code, known or not, is passed over and does not show.
      i += 2;
    }
    if (i >= text.size()) break;
    // A lone escape byte at the very end is not text.
    if (i + 1 == text.size() && text[i] == kEsc) break;
    size_t end = text.find(kEsc, i + 1);
    if (end == std::string::npos) end = text.size();
    std::string run = text.substr(i, end - i);
    i = end;
    plain += run;
    // Pieces of the run between the cut points.
    while (!run.empty()) {
      if (last >= 0 && chars >= last) break;
      const int n = int(run.size());
      int cut = n;
      // The run is cut at both selection ends and at first and last, so that each piece has one
      // pair of colours and is shown whole or not at all. Ten bytes with 3 to 6 selected come out
      // as 0 to 3, 3 to 6 and 6 to 10.
      for (int p : {selLo, selHi, first, last})
        if (p > chars && p < chars + cut) cut = p - chars;
      const size_t bytes = BytesOfChars(run, cut);
      // The cut may have grown to take in a whole double-byte character; the position has to move
      // on by the bytes really taken.
      cut = int(bytes);
      const std::string piece = run.substr(0, bytes);
      run.erase(0, bytes);
      if (chars >= first) {
        // back arrives already inverted for a selected cell, so only the text colour is turned
        // here. Selected characters then turn both.
        uint32_t fore = cellSel ? Invert(color) : color, pieceBack = back;
        if (selLo >= 0 && chars >= selLo && chars < selHi) fore = Invert(fore), pieceBack = Invert(back);
        const wxSize s = DrawRun(dc, pen, haveClip ? &clip : nullptr, piece, font, fore, pieceBack);
        if (pen) pen->x += s.x;
        width += s.x;
        height = std::max(height, s.y);
        measured = true;
      }
      chars += cut;
    }
    if (last >= 0 && chars >= last) break;
  }
  // The rest of the clip right of the text is filled too, so a caller need not clear its area
  // first.
  if (pen && haveClip && pen->x < clip.r) Fill(dc, {pen->x, clip.t, clip.r, clip.b}, back);
  // Nothing was measured: the height is that of the font in force at the end, which gives the
  // caret of an empty cell its size.
  if (!measured) {
    dc.SetFont(m_bPrinting ? PrintFont(dc, font) : FontFor(font));
    height = dc.GetCharHeight();
  }
  if (!pen) text = plain;
  return wxSize(width, height);
}

// Returns the size of a run and draws it when both pen and clip are given. The pen marks the
// bottom left of the text and is not moved here; DrawTextRuns does that. Printing goes another way
// and uses none of these caches.
wxSize CVybbView::DrawRun(wxDC& dc, wxPoint* pen, const VyPixRect* clip, const std::string& run, const VyLogFont& font,
                          uint32_t color, uint32_t back) {
  if (m_bPrinting) return DrawPrintRun(dc, pen, clip, run, font, color, back);
  // Shaping a text is the dear part of painting: each run is measured
  // once per font (a screen repaint measures and draws every run).
  std::unordered_map<std::string, wxSize>& extents = Extents();
  // The separator keeps the digits that end the font key apart from the text that follows.
  std::string key = FontKey(font);
  key += '\x1f';
  key += run;
  wxCoord w = 0, h = 0;
  auto it = extents.find(key);
  const bool draw = pen && clip;
  if (it != extents.end()) {
    w = it->second.x, h = it->second.y;
    // A known size is answered without touching the DC, so repeated measuring costs one lookup.
    if (!draw) return it->second;
  }
  dc.SetFont(FontFor(font));
  const wxString s = vy::ToWx(run);
  if (it == extents.end()) {
    dc.GetTextExtent(s, &w, &h);
    // The iterator is not read again after this, which is why the map may be emptied here.
    if (extents.size() > 20000) extents.clear();
    extents.emplace(key, wxSize(w, h));
  }
  if (draw) {
    // As wide as the run but as high as the clip, so the bands above and below the text get their
    // background too.
    const VyPixRect box = VyPixRect{pen->x, clip->t, pen->x + w, clip->b}.Intersect(*clip);
    if (!box.Empty()) {
      Fill(dc, box, back);
      const VyPixRect textBox{pen->x, pen->y - h, pen->x + w, pen->y};
      const VyPixRect shown = textBox.Intersect(box);
      if (!shown.Empty() && w > 0 && h > 0) {
        const bool inside = shown.Width() == w && shown.Height() == h;
        // Needed only when part of the text falls outside the box, as the image would otherwise be
        // drawn in full.
        if (!inside) dc.SetClippingRegion(shown.l, shown.t, shown.Width(), shown.Height());
        if (const wxBitmap* image = RunImage(key, font, s, wxSize(w, h), color, back)) {
          dc.DrawBitmap(*image, pen->x, pen->y - h);
        } else {
          dc.SetTextForeground(ToColour(color));
          dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
          dc.DrawText(s, pen->x, pen->y - h);
        }
        if (!inside) dc.DestroyClippingRegion();
      }
    }
  }
  return wxSize(w, h);
}

// A cell draws its left and top lines; only the last column and row add their right and bottom
// ones, so a line between two cells is drawn by one of them. Within a block joined across columns,
// the left line is drawn at its first column alone.
void CVybbView::DrawCellLines(wxDC& dc, int col, int row, const VyPixRect& r, int limitCol, int limitRow,
                              const VyCellDrawInfo& info) {
  // Printing: the right and bottom lines of the page's last column and
  // row (the limits); on screen the limits are the first column and row
  // shown.
  const int lastCol = m_bPrinting ? limitCol : m_doc->m_data.nColNum - 1;
  const int lastRow = m_bPrinting ? limitRow : m_doc->m_data.nRowNum - 1;
  // These lines lie on the far edge, outside the cell's own rectangle, so the strip there is
  // cleared first.
  if (col == lastCol) Fill(dc, {r.r, r.t, r.r + 3, r.b}, kWindow);
  if (row == lastRow) Fill(dc, {r.l, r.b, r.r + 3, r.b + 3}, kWindow);
  if (info.align.first < 4 || col == info.from.first)
    DrawLine(dc, col, row, {r.l, r.t}, {r.l, r.b}, limitCol, limitRow, info.line[0], info.color[0], 0);
  // For a vertical alignment of 4 the top line is drawn only at the block's first row, so no line
  // cuts the joined text.
  if (info.align.second != 4 || row == info.from.second)
    DrawLine(dc, col, row, {r.l, r.t}, {r.r, r.t}, limitCol, limitRow, info.line[1], info.color[1], 1);
  if (col == lastCol) DrawLine(dc, col, row, {r.r, r.t}, {r.r, r.b}, limitCol, limitRow, info.line[2], info.color[2], 2);
  if (row == lastRow) DrawLine(dc, col, row, {r.l, r.b}, {r.r, r.b}, limitCol, limitRow, info.line[3], info.color[3], 3);
}

// Style 0 or less draws nothing, 2 is a thick line, 3 a dotted one and any other a thin one. side
// is 0 left, 1 top, 2 right, 3 bottom.
void CVybbView::DrawLine(wxDC& dc, int col, int row, wxPoint a, wxPoint b, int limitCol, int limitRow, int style,
                         uint32_t color, int side) {
  if (style <= 0) return;
  if (Selected(col, row)) color = Invert(color);
  const int u = DeviceScale();
  int width = style == 2 ? 3 * u : u;
  // On screen the left line of the first shown column and the top line of the first shown row stay
  // thin, since a thick one would reach into the header.
  if (!m_bPrinting && ((side == 0 && col == limitCol) || (side == 1 && row == limitRow))) width = u;
  // Together with lo below, this puts a thick line mostly before the edge: a vertical one at x =
  // 100 covers 98 to 100.
  a -= wxPoint(width / 2, width / 2);
  b -= wxPoint(width / 2, width / 2);
  // A pen of that width centred on the segment; a one-pixel segment ends
  // before its second point, a wide one covers its ends.
  const bool horizontal = a.y == b.y;
  const int lo = width / 2, ext = width == 1 ? 0 : width / 2 + 1;
  if (style == 3) {
    // Dotted: every other pixel (dots of u on paper).
    const int from = horizontal ? a.x : a.y, to = horizontal ? b.x : b.y;
    for (int p = from; p < to; p += 2 * u)
      Fill(dc, horizontal ? VyPixRect{p, a.y, p + u, a.y + u} : VyPixRect{a.x, p, a.x + u, p + u}, color);
    return;
  }
  if (horizontal) Fill(dc, {a.x - (width == 1 ? 0 : lo), a.y - lo, b.x + ext, a.y - lo + width}, color);
  else Fill(dc, {a.x - lo, a.y - (width == 1 ? 0 : lo), a.x - lo + width, b.y + ext}, color);
}

// Restores the lines of a cell or its block after it was painted. The range goes one column and
// one row further, because the lines on the right and bottom edges are drawn by those neighbours.
void CVybbView::RedrawLinesAround(wxDC& dc, int col, int row, const VyCellDrawInfo& info) {
  const int lastCol = m_doc->m_data.nColNum - 1, lastRow = m_doc->m_data.nRowNum - 1;
  const int c0 = info.align.first >= 4 ? info.from.first : col, r0 = info.align.second >= 4 ? info.from.second : row;
  const int c1 = std::min(lastCol, (info.align.first >= 4 ? info.to.first : col) + 1);
  const int r1 = std::min(lastRow, (info.align.second >= 4 ? info.to.second : row) + 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      // Only the rim of the range is redrawn; inner cells, and cells scrolled out of view, are
      // passed over.
      if (!(r == r0 || r == r1 || c == c0 || c == c1) || c < m_firstCol || r < m_firstRow) continue;
      DrawCellLines(dc, c, r, GetCellRect(c, r), m_firstCol, m_firstRow, m_doc->GetCellDrawInfo(c, r));
    }
}

// --- Splitter --------------------------------------------------------------------------

CVybbSplitter::CVybbSplitter(wxWindow* parent, CVybbWxDoc* doc)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), m_doc(doc) {
  // This pane lasts as long as the splitter, since SplitAt keeps at least one row and one column;
  // the code below uses it without a null test.
  m_panes[0][0] = new CVybbView(this, doc, 0, 0);
  // Both pairs of bars are made at once, and Relayout shows those the split needs.
  for (int i = 0; i < 2; ++i) {
    m_hbar[i] = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_vbar[i] = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    for (wxScrollBar* bar : {m_hbar[i], m_vbar[i]}) bar->Bind(wxEVT_SCROLL_THUMBTRACK, &CVybbSplitter::OnScroll, this);
    for (const auto& t : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                          wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM}) {
      m_hbar[i]->Bind(t, &CVybbSplitter::OnScroll, this);
      m_vbar[i]->Bind(t, &CVybbSplitter::OnScroll, this);
    }
  }
  Bind(wxEVT_SIZE, &CVybbSplitter::OnSize, this);
  Bind(wxEVT_PAINT, &CVybbSplitter::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CVybbSplitter::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CVybbSplitter::OnMouse, this);
  Bind(wxEVT_MOTION, &CVybbSplitter::OnMouse, this);
}

// Null for a place outside the present split, so callers test the result.
CVybbView* CVybbSplitter::GetPane(int row, int col) const {
  return row >= 0 && row < m_rows && col >= 0 && col < m_cols ? m_panes[row][col] : nullptr;
}

// Takes client coordinates and brings the panes in line with them, making or destroying only what
// changed. In a window 800 wide, an x from 20 to 759 splits the columns; any other closes the
// split and sets m_splitX to 0, a value Relayout counts on.
void CVybbSplitter::SplitAt(int x, int y) {
  const wxSize size = GetClientSize();
  // A split near an edge closes that split.
  m_cols = x >= 20 && x < size.x - 40 ? 2 : 1;
  m_rows = y >= 20 && y < size.y - 40 ? 2 : 1;
  m_splitX = m_cols == 2 ? x : 0;
  m_splitY = m_rows == 2 ? y : 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      CVybbView*& p = m_panes[r][c];
      const bool wanted = r < m_rows && c < m_cols;
      if (wanted && !p) {
        p = new CVybbView(this, m_doc, r, c);
        // The new pane takes the rows of its pane row and the columns of
        // its pane column.
        if (CVybbView* rowMate = m_panes[r][0] != p ? m_panes[r][0] : nullptr) p->SetFirstRow(rowMate->FirstRow());
        else if (m_panes[0][c] && m_panes[0][c] != p) p->SetFirstRow(m_panes[0][c]->FirstRow());
        if (CVybbView* colMate = m_panes[0][c] != p ? m_panes[0][c] : nullptr) p->SetFirstCol(colMate->FirstCol());
        else if (m_panes[r][0] && m_panes[r][0] != p) p->SetFirstCol(m_panes[r][0]->FirstCol());
      } else if (!wanted && p) {
        // The focus goes to the first pane before its holder is destroyed, so the keyboard stays
        // with the sheet.
        if (FindFocus() == p) m_panes[0][0]->SetFocus();
        p->Destroy();
        // Cleared at once, because the redraw and layout loops take a null entry to mean no pane.
        p = nullptr;
      }
    }
  Relayout();
  RedrawAllPanes(false);
}

// Panes one above the other share their first column, so they move together; a pane already there
// is not painted again.
void CVybbSplitter::ScrollPaneColumn(int paneCol, int firstCol) {
  for (int r = 0; r < m_rows; ++r)
    if (CVybbView* p = GetPane(r, paneCol)) {
      if (p->FirstCol() == firstCol) continue;
      p->SetFirstCol(firstCol);
      // GTK paints only in paint events: invalidate and update at once.
      p->Refresh(false);
      p->Update();
    }
  // Done even if no pane moved: the bar's position is set from the first column's start, so a
  // thumb dropped within a column goes back to its edge.
  UpdateScrollBars();
}

// The same for panes side by side, which share their first row.
void CVybbSplitter::ScrollPaneRow(int paneRow, int firstRow) {
  for (int c = 0; c < m_cols; ++c)
    if (CVybbView* p = GetPane(paneRow, c)) {
      if (p->FirstRow() == firstRow) continue;
      p->SetFirstRow(firstRow);
      p->Refresh(false);
      p->Update();
    }
  UpdateScrollBars();
}

// With reset, each pane sets its own first column and row again; the clamp in the setters brings
// them back into a sheet that has become smaller.
void CVybbSplitter::RedrawAllPanes(bool reset) {
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c)
      if (CVybbView* p = m_panes[r][c]) {
        if (reset) {
          p->SetFirstCol(p->FirstCol());
          p->SetFirstRow(p->FirstRow());
        }
        p->Refresh(false);
        p->Update();
      }
  UpdateScrollBars();
  // Another window on the same report shows the change too.
  for (wxView* v : m_doc->GetViewsVector())
    if (auto* w = dynamic_cast<CVybbWxView*>(v); w && w->Splitter() && w->Splitter() != this)
      w->Splitter()->RefreshPanes();
}

// Only invalidates this splitter's panes. RedrawAllPanes calls it on the other windows; calling
// RedrawAllPanes there instead would have two splitters redraw each other without end.
void CVybbSplitter::RefreshPanes() {
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_cols; ++c)
      if (CVybbView* p = m_panes[r][c]) p->Refresh(false);
}

void CVybbSplitter::UpdateScrollBars() {
  // One screen more than the sheet, so that the last column and row can
  // be scrolled to the top left.
  const wxSize screen(wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
  CVybbView* first = m_panes[0][0];
  // The bars work in pixels, not in columns or rows, so the totals are the starts one past the
  // last.
  const int64_t cols = first->ColumnStart(m_doc->m_data.nColNum), rows = first->RowStart(m_doc->m_data.nRowNum);
  // Keeps positions and ranges within int for a very large sheet.
  const int64_t limit = INT_MAX / 4;
  for (int c = 0; c < m_cols; ++c) {
    CVybbView* p = m_panes[0][c];
    const int range = int(std::min(limit, cols + std::max(0, screen.x)));
    // The thumb is as long as the part in view, and at least 1. The length of a page jump comes
    // from ScrollTarget and not from the last argument.
    m_hbar[c]->SetScrollbar(int(std::min<int64_t>(limit, p->ColumnStart(p->FirstCol()))),
                            std::max(1, p->GetClientSize().x - p->GetHeaderSize().x), std::max(1, range), 360);
  }
  for (int r = 0; r < m_rows; ++r) {
    CVybbView* p = m_panes[r][0];
    const int range = int(std::min(limit, rows + std::max(0, screen.y)));
    m_vbar[r]->SetScrollbar(int(std::min<int64_t>(limit, p->RowStart(p->FirstRow()))),
                            std::max(1, p->GetClientSize().y - p->GetHeaderSize().y), std::max(1, range), 360);
  }
}

// The bar's index is the pane column or row it serves. The top or left pane of that group works
// out the target, and the whole group is then scrolled to it.
void CVybbSplitter::OnScroll(wxScrollEvent& e) {
  auto* bar = dynamic_cast<wxScrollBar*>(e.GetEventObject());
  for (int c = 0; c < m_cols; ++c)
    if (bar == m_hbar[c]) ScrollPaneColumn(c, m_panes[0][c]->ScrollColumnTarget(e.GetEventType(), e.GetPosition()));
  for (int r = 0; r < m_rows; ++r)
    if (bar == m_vbar[r]) ScrollPaneRow(r, m_panes[r][0]->ScrollRowTarget(e.GetEventType(), e.GetPosition()));
}

void CVybbSplitter::Relayout() {
  const wxSize size = GetClientSize();
  int sb = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  // The metric can be unknown on a platform, so a fixed width stands in.
  if (sb <= 0) sb = 14;
  const int w = std::max(0, size.x - sb), h = std::max(0, size.y - sb);
  // Unsplit, the split position is 0 and the first pane takes the full width. Split, the second
  // pane begins kSplitBox after the first, and that strip is the sash OnMouse looks for.
  const int colX[2] = {0, m_splitX + kSplitBox}, colW[2] = {m_cols == 2 ? m_splitX : w, w - m_splitX - kSplitBox};
  const int rowY[2] = {0, m_splitY + kSplitBox}, rowH[2] = {m_rows == 2 ? m_splitY : h, h - m_splitY - kSplitBox};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      if (CVybbView* p = m_panes[r][c]) p->SetSize(colX[c], rowY[r], std::max(1, colW[c]), std::max(1, rowH[r]));
  // The split boxes: left of the first horizontal bar, above the first
  // vertical one.
  for (int c = 0; c < 2; ++c) {
    m_hbar[c]->Show(c < m_cols);
    const int x = c == 0 ? kSplitBox : colX[1];
    // Only the first bar gives up room for the split box; the second lines up with its pane.
    const int bw = c == 0 ? colW[0] - kSplitBox : colW[1];
    m_hbar[c]->SetSize(x, h, std::max(1, bw), sb);
  }
  for (int r = 0; r < 2; ++r) {
    m_vbar[r]->Show(r < m_rows);
    const int y = r == 0 ? kSplitBox : rowY[1];
    const int bh = r == 0 ? rowH[0] - kSplitBox : rowH[1];
    m_vbar[r]->SetSize(w, y, sb, std::max(1, bh));
  }
  // Comes after the panes have their new sizes, because the thumb lengths are taken from them.
  UpdateScrollBars();
  Refresh(false);
}

void CVybbSplitter::OnSize(wxSizeEvent& e) {
  Relayout();
  e.Skip();
}

// Fills what panes and bars leave free: the split boxes, the sashes and the corner.
void CVybbSplitter::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
}

void CVybbSplitter::OnMouse(wxMouseEvent& e) {
  const wxPoint p = e.GetPosition();
  const wxSize size = GetClientSize();
  int sb = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  if (sb <= 0) sb = 14;
  if (e.LeftDown()) {
    // The split boxes lie at the far ends of the window: the one beside the vertical bar splits
    // rows, the one beside the horizontal bar columns. These tests must agree with the layout in
    // Relayout.
    const bool vertBox = p.x >= size.x - sb && p.y < kSplitBox;
    const bool horzBox = p.y >= size.y - sb && p.x < kSplitBox;
    const bool colSash = m_cols == 2 && p.x >= m_splitX && p.x < m_splitX + kSplitBox;
    const bool rowSash = m_rows == 2 && p.y >= m_splitY && p.y < m_splitY + kSplitBox;
    // Bit 1 drags the column split and bit 2 the row split; where the sashes cross both are set
    // and both move.
    m_drag = (horzBox || colSash ? 1 : 0) | (vertBox || rowSash ? 2 : 0);
    if (m_drag) CaptureMouse();
    return;
  }
  if (e.LeftUp() && m_drag) {
    if (HasCapture()) ReleaseMouse();
    // The split changes on release, not during the drag. A direction not being dragged passes its
    // present position, and 0 if unsplit, which SplitAt reads as no split.
    SplitAt(m_drag & 1 ? p.x : (m_cols == 2 ? m_splitX : 0), m_drag & 2 ? p.y : (m_rows == 2 ? m_splitY : 0));
    m_drag = 0;
  }
}

// --- Help ---------------------------------------------------------------------------

namespace {

// Held in a function so that it exists before its first use, whatever the order of static
// initialisation.
std::function<void(const std::string&)>& HelpHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsOperator(char c) { return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/'; }

}  // namespace

// Looks back from the caret for an operator directly followed by a letter, then forward to the
// next operator, and returns the text from the first letter on. In 1+SUM(A1) with the caret at 4
// it stops at the plus sign and returns SUM. A # met on the way is returned by itself.
std::string GetHelpKeyword(const std::string& plain, int caret) {
  if (plain.empty()) return std::string();
  // The caret counts visible bytes; the letters looked for are single
  // bytes.
  size_t pos = std::min(BytesOfChars(plain, std::max(0, caret)), plain.size() - 1);
  long start = -1;
  for (long i = long(pos); i >= 0; --i) {
    const char c = plain[size_t(i)];
    if (c == '#') return "#";
    // An opening bracket is not in this list, so a caret inside the brackets still finds the
    // function before them. At the last byte the index equals the length, where std::string gives
    // a null character, which is no letter.
    if ((c == ')' || c == '*' || c == '+' || c == '-' || c == '/') && IsLetter(plain[size_t(i) + 1])) {
      start = i + 1;
      break;
    }
  }
  // With no such operator before the caret, the search starts at the beginning of the text.
  if (start < 0) start = 0;
  long wordStart = -1;
  size_t i = size_t(start);
  for (; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == '#') return "#";
    if (IsOperator(c)) break;
    if (wordStart < 0 && IsLetter(c)) wordStart = long(i);
  }
  // Digits and other characters after the first letter stay part of the keyword; without any
  // letter it is empty.
  return wordStart < 0 ? std::string() : plain.substr(size_t(wordStart), i - size_t(wordStart));
}

// Replaces the hook set before; there is one for the whole process.
void SetReportHelpHook(std::function<void(const std::string& keyword)> f) { HelpHook() = std::move(f); }

// Does nothing while no hook is set, so OnKey can call it without asking.
void ShowReportHelp(const std::string& keyword) {
  if (HelpHook()) HelpHook()(keyword);
}
