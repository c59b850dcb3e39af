// Working in a report pane: selection by mouse and keyboard, border drags,
// typing straight into the current cell, the clipboard and undo.
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>

#include "forms/GridRules.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/sheet/BbDataType.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"

namespace {

// The id that OnTimer checks before it repeats a drag.
constexpr int kDragTimer = 1;

bool IsMoveKey(int key) {
  switch (key) {
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN: return true;
    default: return false;
  }
}

// Maps the keypad keys to their plain twins, so that the switch in OnKeyDown and the tests on move
// keys need one code for each. Other keys pass unchanged.
int PlainKey(int key) {
  switch (key) {
    case WXK_NUMPAD_ENTER: return WXK_RETURN;
    case WXK_NUMPAD_UP: return WXK_UP;
    case WXK_NUMPAD_DOWN: return WXK_DOWN;
    case WXK_NUMPAD_LEFT: return WXK_LEFT;
    case WXK_NUMPAD_RIGHT: return WXK_RIGHT;
    case WXK_NUMPAD_HOME: return WXK_HOME;
    case WXK_NUMPAD_END: return WXK_END;
    case WXK_NUMPAD_PAGEUP: return WXK_PAGEUP;
    case WXK_NUMPAD_PAGEDOWN: return WXK_PAGEDOWN;
    case WXK_NUMPAD_DELETE: return WXK_DELETE;
    case WXK_NUMPAD_TAB: return WXK_TAB;
    default: return key;
  }
}

// The visible text of a raw part.
std::string Visible(const CVybbDoc& doc, const std::string& raw) {
  std::string v = raw;
  // VisibleToRaw rewrites the text in place and also wants a position, which is of no use here and
  // is dropped.
  int all = INT_MAX;
  doc.VisibleToRaw(v, all);
  return v;
}

// Row by row, without a range check: the caller makes sure that the cell exists.
size_t CellIndex(const CVybbData& d, int col, int row) { return size_t(col) + size_t(row) * size_t(d.nColNum); }

}  // namespace

bool CVybbView::HasCells() const { return m_doc->m_data.nRowNum > 0 && m_doc->m_data.nColNum > 0; }

// Editing commands check this in their handlers: accelerators fire greyed
// commands as well.
bool CVybbView::Editable() const { return HasCells() && !m_doc->m_bReadOnly; }

// True means refused, with the warning already shown. The callers ask before they push an undo
// step, so a refused edit leaves none behind.
bool CVybbView::RefuseSubValue() {
  const CVybbData& d = m_doc->m_data;
  if (!m_doc->RefusesSubValue(d.nCurCol, d.nCurRow)) return false;
  vy::ui::MessageBox(CVybbDoc::SubValueRefusal(), vy::ui::Buttons::Ok, vy::ui::Icon::Warning);
  return true;
}

namespace {

// The program's cursors, 32 x 32 with the hot spot at 15, 15: 358 a thick
// white cross; 357 / 356 a two-headed arrow across one bar (column / row
// border); 351 / 350 the same across two bars (next to a hidden column /
// row).
wxCursor MakeCursor(int id) {
  wxImage img(32, 32);
  // The whole image is first filled with the mask colour, which makes it transparent. The shapes
  // use grey levels 0 and 255, so no drawn pixel can match 1, 2, 3 and vanish.
  img.SetMaskColour(1, 2, 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) img.SetRGB(x, y, 1, 2, 3);
  // The bounds are inclusive and are cut to the 32 x 32 image.
  auto box = [&img](int l, int t, int r, int b, unsigned char v) {
    for (int y = std::max(0, t); y <= std::min(31, b); ++y)
      for (int x = std::max(0, l); x <= std::min(31, r); ++x) img.SetRGB(x, y, v, v, v);
  };
  if (id == 358) {
    // A black cross first, then a white one that is a pixel smaller on each side. The black rim
    // that remains keeps the cursor visible on white cells.
    box(12, 4, 18, 26, 0), box(4, 12, 26, 18, 0);
    box(13, 5, 17, 25, 255), box(5, 13, 25, 17, 255);
  } else {
    const bool across = id == 357 || id == 351;  // arrows left and right
    // Drawn for the left-right arrow, turned for the up-down one.
    auto put = [&](int l, int t, int r, int b) {
      if (across)
        box(l, t, r, b, 0);
      else
        box(t, l, b, r, 0);
    };
    put(3, 14, 27, 16);  // the shaft
    // The arrow heads grow from their tips: at i = 0 column 3 has the single pixel at 15, at i = 4
    // column 7 runs from 11 to 19. The right head mirrors this from column 27.
    for (int i = 0; i < 5; ++i) put(3 + i, 15 - i, 3 + i, 15 + i), put(27 - i, 15 - i, 27 - i, 15 + i);
    if (id == 357 || id == 356)
      put(14, 6, 16, 24);
    else
      put(12, 6, 13, 24), put(17, 6, 18, 24);
  }
  img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 15);
  img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 15);
  return wxCursor(img);
}

// Cursors are built on first use and kept. The references stay valid because a std::map does not
// move its elements when others are added.
const wxCursor& ProgramCursor(int id) {
  static std::map<int, wxCursor> made;
  auto it = made.find(id);
  if (it == made.end()) it = made.emplace(id, MakeCursor(id)).first;
  return it->second;
}

}  // namespace

void CVybbView::SetCursorId(int id) {
  // The hit tests call this on mouse moves, so an unchanged cursor is not set again.
  if (id == m_cursorId) return;
  m_cursorId = id;
  if (id == 1)
    SetCursor(wxCursor(wxCURSOR_IBEAM));
  else if (id >= 350)
    SetCursor(ProgramCursor(id));
  else
    SetCursor(wxCursor(wxCURSOR_ARROW));
}

// With rows, returns the panes side by side in this pane's row, which show the same rows;
// otherwise those in its column. Places of the splitter without a pane are left out.
std::vector<CVybbView*> CVybbView::PanesSharing(bool rows) const {
  std::vector<CVybbView*> v;
  const int n = rows ? m_splitter->PaneCols() : m_splitter->PaneRows();
  for (int i = 0; i < n; ++i)
    if (CVybbView* p = rows ? m_splitter->GetPane(m_paneRow, i) : m_splitter->GetPane(i, m_paneCol)) v.push_back(p);
  return v;
}

// --- Hit tests -------------------------------------------------------------------

int CVybbView::HitTestCell(wxPoint p, int& col, int& row) {
  const CVybbData& d = m_doc->m_data;
  const VyPixRect data = GetDataRect();
  const bool inside = p.x >= data.l && p.x < data.r && p.y >= data.t && p.y < data.b;
  // With the button up, a point outside the data area is no cell hit. During a drag the column and
  // row are still worked out, since DragSelect needs them beyond the edges.
  if (!m_bButtonDown && !inside) return kHitNone;
  // -1 stands for a point left of the data area and nColNum for one past the last column; the row
  // works alike.
  col = -1;
  if (p.x >= data.l) {
    int64_t x = data.l;
    // With the area starting at 40, column 2 first and widths of 50, 0 and 60, x = 95 passes
    // column 2 (ends at 90) and hidden column 3 (adds 0) and stops at column 4. A hidden column is
    // thus not hit.
    col = m_firstCol;
    while (col < d.nColNum && p.x >= x + ColumnPixels(col)) x += ColumnPixels(col++);
  }
  row = -1;
  if (p.y >= data.t) {
    int64_t y = data.t;
    row = m_firstRow;
    while (row < d.nRowNum && p.y >= y + RowPixels(row)) y += RowPixels(row++);
  }
  // Tested before the inside check, so a drag that leaves the data area but still falls within the
  // current cell goes on selecting its text.
  if (col == d.nCurCol && row == d.nCurRow) {
    SetCursorId(1);
    return kHitCurrent;
  }
  if (!inside || col >= d.nColNum || row >= d.nRowNum) return kHitNone;
  SetCursorId(358);
  return kHitCell;
}

// Fills in the place and says what was hit. A column header has row -1, a row header has column -1
// and the corner has both at -1. Later code tells a row border from a column border by m_hitCol <
// 0.
int CVybbView::HitTestHeader(wxPoint p, int& col, int& row) {
  const CVybbData& d = m_doc->m_data;
  const wxSize head = GetHeaderSize();
  if (p.x < 0 || p.y < 0) return kHitNone;
  if (p.x < head.x && p.y < head.y) {
    col = row = -1;
    SetCursorId(358);
    return kHitHeader;
  }
  if (p.y < head.y) {
    int64_t edge = head.x;
    for (int c = m_firstCol; c < d.nColNum; ++c) {
      edge += ColumnPixels(c);
      // A border can be grabbed within 3 pixels on either side. The test comes before the header
      // test, so near an edge the border wins.
      if (p.x >= edge - 3 && p.x <= edge + 3) {
        m_trackPos = int(edge);
        // Where in the band the mouse took hold. Grabbing an edge at 120 with the mouse at 122
        // gives 2; TrackBorderInPane subtracts it, so the border does not jump to the mouse.
        m_trackOffset = int(p.x - edge);
        row = -1;
        // A hidden column shares its edge with the column before it. From the edge rightwards the
        // mouse takes the hidden column, so that it can be pulled open again; to the left it takes
        // the visible one.
        if (c + 1 < d.nColNum && ColumnPixels(c + 1) == 0 && p.x >= edge) {
          col = c + 1;
          SetCursorId(351);
          return kHitHiddenBorder;
        }
        col = c;
        SetCursorId(357);
        return kHitBorder;
      }
      // The edges rise from left to right, so the first one beyond the point ends the column that
      // was hit.
      if (p.x < edge - 3) {
        col = c;
        row = -1;
        SetCursorId(358);
        return kHitHeader;
      }
    }
    return kHitNone;
  }
  // The same search along the rows. A change to the band or to the handling of hidden borders has
  // to be made in both branches.
  if (p.x < head.x) {
    int64_t edge = head.y;
    for (int r = m_firstRow; r < d.nRowNum; ++r) {
      edge += RowPixels(r);
      if (p.y >= edge - 3 && p.y <= edge + 3) {
        m_trackPos = int(edge);
        m_trackOffset = int(p.y - edge);
        col = -1;
        if (r + 1 < d.nRowNum && RowPixels(r + 1) == 0 && p.y >= edge) {
          row = r + 1;
          SetCursorId(350);
          return kHitHiddenBorder;
        }
        row = r;
        SetCursorId(356);
        return kHitBorder;
      }
      if (p.y < edge - 3) {
        row = r;
        col = -1;
        SetCursorId(358);
        return kHitHeader;
      }
    }
  }
  return kHitNone;
}

// --- The caret at a point ------------------------------------------------------------

int CVybbView::CaretAtX(int x) {
  CVybbData& d = m_doc->m_data;
  // Finds the caret by measuring: the text from the first shown character is measured up to one
  // character boundary after another, and the nearest boundary wins.
  const std::string raw = m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart);
  const std::string vis = Visible(*m_doc, raw);
  const VyPixRect r = GetCellRect(d.nCurCol, d.nCurRow);
  wxClientDC dc(this);
  // The cell text starts 3 pixels inside the cell.
  const int target = x - (r.l + 3);
  int best = d.nFirstChar, bestDist = INT_MAX;
  for (size_t i = size_t(std::clamp(d.nFirstChar, 0, int(vis.size())));;) {
    std::string t = raw;
    const int w = int(i) > d.nFirstChar ? DrawTextRuns(dc, d.nCurCol, d.nCurRow, nullptr, nullptr, t, 0xFFFFFF, 0,
                                                       d.nFirstChar, int(i))
                                              .x
                                        : 0;
    const int dist = std::abs(w - target);
    // With boundaries at 0, 8 and 24 and the target at 14, the distances are 14, 6 and 10, so the
    // caret goes to 8. On a tie the earlier boundary stays.
    if (dist < bestDist) bestDist = dist, best = int(i);
    if (w > target || i >= vis.size()) break;
    // Steps over whole GBK characters, so the caret can't land between two bytes. At least one
    // byte is taken, or the loop would not end.
    i += std::max<size_t>(1, vy::GbkCharLen(vis, i));
  }
  return best;
}

// Mode 0 starts a selection, with anchor and end at the caret; otherwise the end alone moves and
// the anchor stays. A read-only report keeps the caret at 0.
void CVybbView::SetCurrentCellByPoint(wxPoint p, int mode) {
  CVybbData& d = m_doc->m_data;
  const int at = m_doc->m_bReadOnly ? 0 : CaretAtX(p.x);
  d.nCaret = at;
  if (mode == 0)
    d.nCharAnchor = d.nCharEnd = at;
  else
    d.nCharEnd = at;
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
}

// --- Mouse -----------------------------------------------------------------------

void CVybbView::ClickSelect(wxPoint p) {
  CVybbData& d = m_doc->m_data;
  // The block list is brought up to date while rectSel still holds the previous block; the lines
  // below overwrite it.
  m_doc->UpdateBlockList(m_hitCol, m_hitRow, m_bShift, m_bCtrl);
  const int lastCol = d.nColNum - 1, lastRow = d.nRowNum - 1;
  VyRect4& b = d.rectSel;
  const bool header = m_nHitKind == kHitHeader;
  if (!m_bShift && !m_bCtrl) {
    if (header) {
      d.nSelMode = 2;
      // A column header selects its column over the full height, a row header its row over the
      // full width. The corner has -1 for both, fails both tests and so selects the sheet.
      if (m_hitRow < 0 && m_hitCol >= 0) {
        b.left = b.right = d.nCurCol = m_hitCol;
      } else {
        b.left = 0, b.right = lastCol, d.nCurCol = 0;
      }
      if (m_hitCol < 0 && m_hitRow >= 0) {
        b.top = b.bottom = d.nCurRow = m_hitRow;
      } else {
        b.top = 0, b.bottom = lastRow, d.nCurRow = 0;
      }
      d.nCaret = 0;
      m_doc->ClampBlock();
      RedrawAllPanes(false);
      return;
    }
    b.left = b.right = m_hitCol;
    b.top = b.bottom = m_hitRow;
    m_doc->ClampBlock();
    // A click while a block is selected just drops the block and makes the clicked cell current.
    // The caret is not placed from the mouse in this case.
    if (d.nSelMode == 2) {
      d.nCurCol = b.left, d.nCurRow = b.top;
      d.nSelMode = 0;
      RedrawAllPanes(false);
      return;
    }
    d.nSelMode = 0;
    if (m_nHitKind == kHitCell) {
      d.nCurCol = b.left, d.nCurRow = b.top;
      // Another cell shows its text from the start. This has to precede the caret search, which
      // measures from nFirstChar.
      d.nFirstChar = 0;
      SetCurrentCellByPoint(p, 0);
    } else {
      d.nCurCol = b.left, d.nCurRow = b.top;
      SetCurrentCellByPoint(p, 1);
      // The call above moved the end of the selection; the anchor now joins it, so the range is
      // empty and a drag can start from here.
      d.nCharAnchor = d.nCaret;
    }
    return;
  }
  if (header) {
    d.nSelMode = 2;
    // With Shift or Ctrl, the block grows to the header that was hit and keeps its left or top
    // edge. In the direction that a header spans, the block covers the full sheet.
    if (m_hitCol < 0) {
      b.left = 0, b.right = lastCol, d.nCurCol = 0;
    } else {
      b.right = m_hitCol;
    }
    if (m_hitRow < 0) {
      b.top = 0, b.bottom = lastRow, d.nCurRow = 0;
    } else {
      b.bottom = m_hitRow;
    }
    d.nCaret = 0;
    m_doc->ClampBlock();
    RedrawAllPanes(false);
    return;
  }
  // Shift or Ctrl within the current cell extends the text selection from the old anchor, unless a
  // block is selected already.
  if (d.nSelMode != 2 && m_nHitKind == kHitCurrent) {
    d.nSelMode = 1;
    SetCurrentCellByPoint(p, 1);
    return;
  }
  d.nSelMode = 2;
  b.right = m_hitCol, b.bottom = m_hitRow;
  m_doc->ClampBlock();
  RedrawAllPanes(false);
}

// Runs on mouse moves and again from the timer with the last position. It works by what the press
// hit, not by what lies under the mouse now; border drags belong to TrackBorder.
void CVybbView::DragSelect(wxPoint p) {
  if (!m_bButtonDown || m_nHitKind == kHitBorder || m_nHitKind == kHitHiddenBorder) return;
  CVybbData& d = m_doc->m_data;
  VyRect4& b = d.rectSel;
  int col = -1, row = -1;
  const int kind = HitTestCell(p, col, row);
  const bool fromHeader = m_nHitKind == kHitHeader;
  if (kind == kHitCurrent && !fromHeader) {
    const int old = d.nSelMode;
    d.nSelMode = 1;
    // The mouse has come back from other cells: the block shrinks to the current cell and text
    // selection resumes with the next move.
    if (old == 2) {
      b.right = d.nCurCol, b.bottom = d.nCurRow;
      m_doc->ClampBlock();
      RedrawAllPanes(false);
    } else {
      SetCurrentCellByPoint(p, 1);
      // A small tremble of the mouse that covers no character must not turn a click into a
      // selection.
      if (old == 0 && d.nCharAnchor == d.nCharEnd) d.nSelMode = 0;
    }
    return;
  }
  if (kind == kHitCell && !fromHeader) {
    // Still the same cell: the redraw of the panes is spared.
    if (col == b.right && row == b.bottom && d.nSelMode == 2) return;
    d.nSelMode = 2;
    b.right = col, b.bottom = row;
    m_doc->ClampBlock();
    RedrawAllPanes(false);
    return;
  }
  // Block mode has to be set before the moves below. CaretLeft and CaretRight refuse in this mode,
  // so MoveHorizontal goes on to the next column instead of moving the caret.
  d.nSelMode = 2;
  const bool onRow = row >= 0 && row < d.nRowNum, onCol = col >= 0 && col < d.nColNum;
  // A drag that began on a row header extends the block by whole rows wherever the mouse is
  // horizontally; the branch below does the same for columns.
  if (fromHeader && m_hitCol < 0 && onRow) {
    if (b.bottom == row) return;
    b.bottom = row;
    m_doc->ClampBlock();
    RedrawAllPanes(false);
    return;
  }
  if (fromHeader && m_hitRow < 0 && onCol) {
    if (b.right == col) return;
    b.right = col;
    m_doc->ClampBlock();
    RedrawAllPanes(false);
    return;
  }
  const VyPixRect data = GetDataRect();
  if (fromHeader && m_hitCol < 0 && m_hitRow < 0 && p.x < data.l && p.y < data.t) return;
  // Outside the data area: one row or column per call, towards the mouse.
  if (p.y < data.t)
    MoveVertical(WXK_UP);
  else if (p.y >= data.b)
    MoveVertical(WXK_DOWN);
  else if (p.x < data.l)
    MoveHorizontal(WXK_LEFT);
  else if (p.x >= data.r)
    MoveHorizontal(WXK_RIGHT);
  const wxSize c = GetClientSize();
  // The timer hands m_lastMouse back to this method. The stored point is held within 100 pixels of
  // the pane, so y = -250 becomes -100.
  if (p.y < -100) m_lastMouse.y = -100;
  if (p.y > c.y + 100) m_lastMouse.y = c.y + 100;
  if (p.x < -100) m_lastMouse.x = -100;
  if (p.x > c.x + 100) m_lastMouse.x = c.x + 100;
}

void CVybbView::OnLeftDown(wxMouseEvent& e) {
  SetFocus();
  if (!HasCells()) return;
  m_bShift = e.ShiftDown();
  m_bCtrl = e.ControlDown();
  // Typing after a click starts a new undo step, even in the same cell.
  m_doc->CloseTypingStep();
  const wxPoint p = e.GetPosition();
  int col = 0, row = 0;
  // The cell test comes first. Since the button still counts as up, a point in the headers gives
  // kHitNone there and reaches the header test.
  int kind = HitTestCell(p, col, row);
  if (kind == kHitNone) kind = HitTestHeader(p, col, row);
  if (kind == kHitNone) return;
  // The kind and place of the press stay fixed until release; the drag methods rely on them.
  m_nHitKind = kind;
  m_hitCol = col, m_hitRow = row;
  m_lastMouse = p;
  if (kind == kHitBorder || kind == kHitHiddenBorder)
    TrackBorder(p, 0);
  else
    ClickSelect(p);
  // Set after the press is handled, because the hit test and the moves behave differently once the
  // button counts as down.
  m_bButtonDown = true;
  if (!HasCapture()) CaptureMouse();
  // A mouse resting outside the pane sends no motion events, so a tick each 100 ms keeps the
  // selection scrolling.
  m_timer.Start(100);
}

void CVybbView::OnMotion(wxMouseEvent& e) {
  if (!HasCells()) return;
  const wxPoint p = e.GetPosition();
  m_lastMouse = p;
  // Without a button the hit tests run for their side effect, the cursor.
  if (!m_bButtonDown) {
    int col = 0, row = 0;
    int kind = HitTestCell(p, col, row);
    if (kind == kHitNone) kind = HitTestHeader(p, col, row);
    if (kind == kHitNone) SetCursorId(0);
    return;
  }
  m_bShift = e.ShiftDown();
  m_bCtrl = e.ControlDown();
  if (m_nHitKind == kHitBorder || m_nHitKind == kHitHiddenBorder)
    TrackBorder(p, 1);
  else if (m_nHitKind != kHitNone)
    DragSelect(p);
}

void CVybbView::OnLeftUp(wxMouseEvent& e) {
  if (!m_bButtonDown) return;
  // The border drag is finished before m_nHitKind is cleared below, as that field says that there
  // is one.
  if (m_nHitKind == kHitBorder || m_nHitKind == kHitHiddenBorder) TrackBorder(e.GetPosition(), 2);
  if (m_doc->m_data.nSelMode != 0) UpdateFormatState();
  if (HasCapture()) ReleaseMouse();
  m_timer.Stop();
  m_bButtonDown = false;
  m_nHitKind = kHitNone;
}

// The capture is gone already, so there is nothing to release. A border drag is dropped without
// changing a size; the line is merely wiped.
void CVybbView::OnCaptureLost(wxMouseCaptureLostEvent&) {
  m_timer.Stop();
  if (m_bTrackShown) {
    m_bTrackShown = false;
    Refresh(false);
  }
  m_bButtonDown = false;
  m_nHitKind = kHitNone;
}

void CVybbView::OnTimer(wxTimerEvent& e) {
  if (e.GetId() == kDragTimer && m_bButtonDown) DragSelect(m_lastMouse);
}

// --- Border drag -------------------------------------------------------------------

void CVybbView::TrackBorder(wxPoint p, int phase) {
  const bool rows = m_hitCol < 0;  // a row border
  std::vector<CVybbView*> panes = PanesSharing(rows);
  // The other panes take over the hit and the start of the line, so that it runs through them as
  // one line and they know which axis is dragged.
  if (phase == 0)
    for (CVybbView* o : panes)
      if (o != this) {
        o->m_hitCol = m_hitCol, o->m_hitRow = m_hitRow;
        o->m_trackPos = m_trackPos, o->m_trackOffset = m_trackOffset;
        o->m_nHitKind = m_nHitKind;
      }
  for (CVybbView* o : panes) {
    // The point in that pane's client pixels (the panes share the axis).
    const wxPoint q = o->ScreenToClient(ClientToScreen(p));
    o->TrackBorderInPane(rows ? wxPoint(q.x, p.y) : wxPoint(p.x, q.y), phase);
  }
  // The new size is applied once, by the pane with the mouse, after the others have finished. Its
  // own hit kind is cleared by OnLeftUp.
  if (phase == 2) {
    ApplyBorderTrack();
    for (CVybbView* o : panes)
      if (o != this) o->m_nHitKind = kHitNone;
  }
}

void CVybbView::TrackBorderInPane(wxPoint p, int phase) {
  const bool rows = m_hitCol < 0;
  const VyPixRect data = GetDataRect();
  const int at = (rows ? p.y : p.x) - m_trackOffset;
  // Outside the data area the line stays at its last valid place. A release there must still go
  // through, or the line would remain on the screen.
  if (rows ? (at < data.t || at >= data.b) : (at < data.l || at >= data.r)) {
    if (phase != 2) return;
  } else if (phase == 1) {
    m_trackPos = at;
  }
  // GTK3 draws no XOR and nothing outside a paint: the line is painted
  // over the pane by the paint handler.
  m_bTrackShown = phase == 1;
  Refresh(false);
  Update();
  ShowTrackSize(phase);
}

// Called while painting. A filled rectangle one pixel thick spans the client area, headers
// included.
void CVybbView::DrawTrackLine(wxDC& dc, const wxSize& client) {
  if (!m_bTrackShown) return;
  const bool rows = m_hitCol < 0;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  if (rows)
    dc.DrawRectangle(0, m_trackPos, client.x, 1);
  else
    dc.DrawRectangle(m_trackPos, 0, 1, client.y);
}

void CVybbView::ApplyBorderTrack() {
  for (CVybbView* o : PanesSharing(m_hitCol < 0)) o->m_bTrackShown = false;
  CVybbData& d = m_doc->m_data;
  // The sizes before the drag, kept for MakeSizeStep, which needs old and new.
  const std::vector<int> widths = d.arColWidth, heights = d.arRowHeight;
  const bool rows = m_hitCol < 0;
  int first = INT_MIN;
  bool changed = false;
  if (rows) {
    for (int r = m_hitRow; r >= 0 && r < d.nRowNum;) {
      const int top = GetCellRect(0, r).t;
      const int size = m_trackPos - top;
      if (first == INT_MIN) first = size;
      if (size == RowPixels(r)) break;
      m_doc->SetRowHeightPixels(r, std::max(size, 0));
      changed = true;
      if (size >= 0) break;
      --r;
    }
  } else {
    // A border pulled past the start of its column closes that column and goes on into the one
    // before. With columns 3 and 4 starting at 100 and 160 and the border dropped at 130, column 4
    // gets 130 - 160 = -30, so 0, and column 3 then gets 130 - 100 = 30. The rows above work
    // alike.
    for (int c = m_hitCol; c >= 0 && c < d.nColNum;) {
      const int left = GetCellRect(c, 0).l;
      const int size = m_trackPos - left;
      if (first == INT_MIN) first = size;
      // Dropped where it already was, so there is nothing to change.
      if (size == ColumnPixels(c)) break;
      m_doc->SetColumnWidthPixels(c, std::max(size, 0));
      changed = true;
      if (size >= 0) break;
      --c;
    }
  }
  if (!changed) {
    RedrawAllPanes(false);
    return;
  }
  // The size meant for the dragged row or column itself, taken from the first pass. It is passed
  // on to the rest of the selection if the dragged one belongs to a single selected block.
  const int block = std::max(first, 0);
  if (d.nSelMode == 2 && d.arSelRect.empty() && m_doc->IsCellSelected(m_hitCol, m_hitRow))
    m_doc->ResizeSelectedByDrag(m_hitCol, m_hitRow, block);
  RedrawAllPanes(true);
  EnsureCellVisible(true);
  VyUndoStep step;
  // Made last, so that the sizes of the other selected rows or columns are part of the same undo
  // step.
  if (m_doc->MakeSizeStep(widths, heights, step)) m_doc->PushUndoStep(step, true, true, true);
}

// --- Keyboard ------------------------------------------------------------------------

void CVybbView::PrepareKeyMove(int key) {
  if (key == WXK_BACK || key == WXK_SHIFT || key == WXK_CONTROL || key == WXK_DELETE) return;
  // While the mouse drags, the selection belongs to the drag.
  if (m_bButtonDown) return;
  CVybbData& d = m_doc->m_data;
  // Keys never add blocks: Ctrl with a key is a movement, not a new block.
  m_doc->UpdateBlockList(m_hitCol, m_hitRow, m_bShift, false);
  // Worked out before nSelMode is cleared below: a selection that disappears needs a redraw.
  const bool redraw = !m_bShift && d.nSelMode != 0;
  if (!m_bShift || d.nSelMode == 0) {
    d.nCharAnchor = d.nCharEnd = d.nCaret;
    d.rectSel = {d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow};
    d.nSelMode = 0;
  }
  // The current cell stays put in a Shift move, so scrolling it into view would work against the
  // move, which scrolls by itself.
  if (m_bShift && (key == WXK_TAB || key == WXK_RETURN || IsMoveKey(key))) return;
  EnsureCellVisible(redraw);
}

namespace {

// The first index from `from` on, in steps of `step`, below count, whose
// size is above 0 (a hidden row or column has none); -1 when there is none.
template <class Size>
int FirstShown(int from, int step, int count, Size size) {
  for (int i = from; i >= 0 && i < count; i += step)
    if (size(i) > 0) return i;
  return -1;
}

}  // namespace

// Finds the next row with a height and leaves row alone when it returns false. With row 2 hidden,
// Down from row 1 gives 3. Ctrl searches inwards from the sheet's edge, so hidden last rows are
// skipped; being there already counts as no move.
bool CVybbView::NextRow(int key, int& col, int& row) const {
  (void)col;
  const int n = m_doc->m_data.nRowNum;
  auto size = [this](int r) { return RowPixels(r); };
  int to = -1;
  if (key == WXK_RETURN || key == WXK_DOWN)
    to = m_bCtrl ? FirstShown(n - 1, -1, n, size) : FirstShown(row + 1, 1, n, size);
  else if (key == WXK_UP)
    to = m_bCtrl ? FirstShown(0, 1, n, size) : FirstShown(row - 1, -1, n, size);
  if (to < 0 || to == row) return false;
  row = to;
  return true;
}

// The counterpart for columns, where Tab acts as Right.
bool CVybbView::NextColumn(int key, int& col, int& row) const {
  (void)row;
  const int n = m_doc->m_data.nColNum;
  auto size = [this](int c) { return ColumnPixels(c); };
  int to = -1;
  if (key == WXK_TAB || key == WXK_RIGHT)
    to = m_bCtrl ? FirstShown(n - 1, -1, n, size) : FirstShown(col + 1, 1, n, size);
  else if (key == WXK_LEFT)
    to = m_bCtrl ? FirstShown(0, 1, n, size) : FirstShown(col - 1, -1, n, size);
  if (to < 0 || to == col) return false;
  col = to;
  return true;
}

void CVybbView::MoveVertical(int key) {
  CVybbData& d = m_doc->m_data;
  // When extending, the far corner of the block moves and the current cell stays as its fixed
  // corner. A mouse drag outside the pane uses the same path without Shift.
  const bool ext = m_bShift || m_bButtonDown;
  int col = ext ? d.rectSel.right : d.nCurCol, row = ext ? d.rectSel.bottom : d.nCurRow;
  if (!NextRow(key, col, row)) return;
  if (ext) {
    d.nSelMode = 2;
    d.rectSel.right = col, d.rectSel.bottom = row;
  } else if (key == WXK_RETURN) {
    d.nCaret = 0;
  }
  const VyPixRect r = GetCellRect(col, row), data = GetDataRect();
  // The target is not fully in view. The current cell is set directly and the scroll redraws the
  // panes; a plain move scrolls one row, a Ctrl jump brings the target into view.
  if (r.t < data.t || r.b >= data.b) {
    if (!ext) d.nCurCol = col, d.nCurRow = row;
    if (m_bCtrl)
      EnsureCellVisible(true, col, row);
    else
      ScrollRowsAllPanes(key == WXK_UP ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, 0);
  } else if (ext) {
    RedrawAllPanes(false);
  } else {
    SetCurrentCell(col, row, 0);
  }
}

void CVybbView::MoveHorizontal(int key) {
  // Left and Right move within the text as long as they can. The cell is left when the caret is at
  // the end of the text in that direction.
  if (key == WXK_LEFT && CaretLeft()) return;
  if (key == WXK_RIGHT && CaretRight()) return;
  CVybbData& d = m_doc->m_data;
  const bool ext = m_bShift || m_bButtonDown;
  int col = ext ? d.rectSel.right : d.nCurCol, row = ext ? d.rectSel.bottom : d.nCurRow;
  if (!NextColumn(key, col, row)) return;
  if (ext) {
    d.nSelMode = 2;
    d.rectSel.right = col, d.rectSel.bottom = row;
  } else if (key != WXK_TAB) {
    d.nCaret = 0;
  }
  const VyPixRect r = GetCellRect(col, row), data = GetDataRect();
  if (r.l < data.l || r.r >= data.r) {
    if (!ext) d.nCurCol = col, d.nCurRow = row;
    if (m_bCtrl)
      EnsureCellVisible(true, col, row);
    else
      ScrollColumnsAllPanes(key == WXK_LEFT ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN, 0);
  } else if (ext) {
    RedrawAllPanes(false);
  } else {
    SetCurrentCell(col, row, 0);
  }
}

bool CVybbView::CaretRight() {
  CVybbData& d = m_doc->m_data;
  if (m_doc->m_bReadOnly || m_bCtrl || d.nSelMode == 2) return false;
  const std::string vis = Visible(*m_doc, m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart));
  if (d.nCaret < 0) d.nCaret = 0;
  // At the end of the text false lets MoveHorizontal go on to the next column.
  if (size_t(d.nCaret) >= vis.size()) return false;
  // The caret counts bytes of the visible text, so a two-byte GBK character moves it by 2.
  d.nCaret = int(std::min(vis.size(), size_t(d.nCaret) + std::max<size_t>(1, vy::GbkCharLen(vis, size_t(d.nCaret)))));
  if (m_bShift) {
    d.nSelMode = 1;
    d.nCharEnd = d.nCaret;
  }
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
  return true;
}

// A step back lands on the start of the character before the caret: the
// byte before may be a trail byte below 0x80.
bool CVybbView::CaretLeft() {
  CVybbData& d = m_doc->m_data;
  if (m_doc->m_bReadOnly || m_bCtrl || d.nSelMode == 2) return false;
  if (d.nCaret <= 0) return false;
  const std::string vis = Visible(*m_doc, m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart));
  // The caret may lie beyond a shorter text, for instance after the edit part changed.
  const size_t at = std::min(vis.size(), size_t(d.nCaret));
  // For one ASCII letter and one two-byte character with the caret at 3, the cut at 2 falls inside
  // the character and goes back to 1.
  d.nCaret = at == 0 ? 0 : int(vy::GbkSafeCut(vis, at - 1));
  if (m_bShift) {
    d.nSelMode = 1;
    d.nCharEnd = d.nCaret;
  }
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
  return true;
}

bool CVybbView::PageRows(int key, int& col, int& row) const {
  const CVybbData& d = m_doc->m_data;
  (void)col;
  const int64_t page = GetDataRect().Height();
  if (key == WXK_PAGEDOWN) {
    if (m_firstRow >= d.nRowNum - 1) return false;
    int r = row;
    int64_t sum = 0;
    // Adds up row heights until a page is filled. With a page of 100 and rows of 40, the sums are
    // 40, 80 and 120, so the target lies 3 rows further. The end of the sheet stops it earlier.
    do {
      if (r >= d.nRowNum - 1) break;
      sum += RowPixels(r);
      ++r;
    } while (sum < page);
    if (r == row) return false;
    row = r;
    return true;
  }
  // With the first row at the top there is nothing to page up to, even if the current row is lower
  // down.
  if (m_firstRow <= 0) return false;
  int r = row;
  int64_t sum = 0;
  do {
    if (r <= 0) break;
    --r;
    sum += RowPixels(r);
  } while (sum < page);
  if (r == row) return false;
  row = r;
  return true;
}

void CVybbView::MovePage(int key) {
  CVybbData& d = m_doc->m_data;
  int col = m_bShift ? d.rectSel.right : d.nCurCol, row = m_bShift ? d.rectSel.bottom : d.nCurRow;
  if (!PageRows(key, col, row)) return;
  if (m_bShift) {
    d.nSelMode = 2;
    d.rectSel.right = col, d.rectSel.bottom = row;
  } else {
    d.nCurCol = col, d.nCurRow = row;
  }
  ScrollRowsAllPanes(key == WXK_PAGEDOWN ? wxEVT_SCROLL_PAGEDOWN : wxEVT_SCROLL_PAGEUP, 0);
}

void CVybbView::MoveHomeEnd(int key) {
  CVybbData& d = m_doc->m_data;
  // Without a caret to move, Home and End act as Left and Right, and with Ctrl they go to the
  // corner of the sheet.
  if (m_doc->m_bReadOnly || m_bCtrl || d.nSelMode == 2) {
    if (m_bCtrl) {
      // To the first (last) row and column with a size.
      const int k = key == WXK_HOME ? WXK_UP : WXK_DOWN, kc = key == WXK_HOME ? WXK_LEFT : WXK_RIGHT;
      int col = d.nCurCol, row = d.nCurRow;
      // The results don't matter: when there is no further row or column, the value stays and the
      // other direction still moves.
      NextRow(k, col, row);
      NextColumn(kc, col, row);
      SetCurrentCell(col, row, 0);
      EnsureCellVisible(true);
    } else {
      MoveHorizontal(key == WXK_HOME ? WXK_LEFT : WXK_RIGHT);
    }
    return;
  }
  if (m_bShift) d.nSelMode = 1;
  if (key == WXK_HOME) {
    // The text is also scrolled back to its start, so the caret at 0 is in view.
    d.nCaret = d.nFirstChar = 0;
  } else {
    d.nCaret = int(Visible(*m_doc, m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart)).size());
  }
  if (m_bShift) d.nCharEnd = d.nCaret;
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
}

// Brings a cell into view; a negative column or row means the current cell. It counts as visible
// when its top left corner is in the data area. A row ending at 900 in an area 400 high is
// scrolled to 900 - 400 = 500. Scrolling redraws the panes anyway, so redraw matters just for a
// cell already in view.
void CVybbView::EnsureCellVisible(bool redraw, int col, int row) {
  if (!HasCells()) return;
  const CVybbData& d = m_doc->m_data;
  if (col < 0 || row < 0) col = d.nCurCol, row = d.nCurRow;
  const VyPixRect r = GetCellRect(col, row), data = GetDataRect();
  const bool inside = r.l >= data.l && r.l < data.r && r.t >= data.t && r.t < data.b;
  if (!inside) {
    // The cell's far edge near the area's far edge.
    if (r.t < data.t || r.t >= data.b)
      ScrollRowsAllPanes(wxEVT_SCROLL_THUMBTRACK, std::max<int64_t>(0, RowStart(row + 1) - data.Height()));
    if (r.l < data.l || r.l >= data.r)
      ScrollColumnsAllPanes(wxEVT_SCROLL_THUMBTRACK, std::max<int64_t>(0, ColumnStart(col + 1) - data.Width()));
    return;
  }
  if (redraw) RedrawAllPanes(false);
}

void CVybbView::RedrawAllPanes(bool reset) { m_splitter->RedrawAllPanes(reset); }

// The whole column of panes scrolls together, so panes above one another keep showing the same
// columns.
void CVybbView::ScrollColumnsAllPanes(wxEventType code, int64_t pos) {
  m_splitter->ScrollPaneColumn(m_paneCol, ScrollColumnTarget(code, pos));
  RedrawAllPanes(false);
}

void CVybbView::ScrollRowsAllPanes(wxEventType code, int64_t pos) {
  m_splitter->ScrollPaneRow(m_paneRow, ScrollRowTarget(code, pos));
  RedrawAllPanes(false);
}

void CVybbView::OnKeyDown(wxKeyEvent& e) {
  const int key = PlainKey(e.GetKeyCode());
  // Shift+Delete, Alt+Backspace and the Ctrl keys belong to the accelerators.
  const bool accel = e.AltDown() || (key == WXK_DELETE && e.ShiftDown()) || key == WXK_INSERT;
  if (!HasCells() || accel) {
    e.Skip();
    return;
  }
  m_bShift = e.ShiftDown();
  m_bCtrl = e.ControlDown();
  switch (key) {
    case WXK_BACK:
    case WXK_DELETE: DeleteKey(key); break;
    // Tab moves first and then collapses the selection onto the cell it reached. The other moving
    // keys collapse it first and start from there.
    case WXK_TAB:
      MoveHorizontal(key);
      PrepareKeyMove(key);
      break;
    case WXK_RETURN:
    case WXK_UP:
    case WXK_DOWN:
      PrepareKeyMove(key);
      MoveVertical(key);
      break;
    case WXK_ESCAPE: PrepareKeyMove(key); break;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
      PrepareKeyMove(key);
      MovePage(key);
      break;
    case WXK_HOME:
    case WXK_END:
      PrepareKeyMove(key);
      MoveHomeEnd(key);
      break;
    case WXK_LEFT:
    case WXK_RIGHT:
      PrepareKeyMove(key);
      MoveHorizontal(key);
      break;
    default:
      // Characters and the accelerators.
      e.Skip();
      return;
  }
  // Keys handled here end the typing step. The default branch returns earlier, so that a typed
  // character does not close the step it is about to join.
  m_doc->CloseTypingStep();
}

void CVybbView::OnKeyUp(wxKeyEvent& e) {
  if (HasCells() && m_doc->m_data.nSelMode != 0) UpdateFormatState();
  e.Skip();
}

// wx gives each typed character as Unicode: it is typed as its GBK bytes
// at once (no lead byte waits for its trail byte).
void CVybbView::OnChar(wxKeyEvent& e) {
  const wxChar c = e.GetUnicodeKey();
  // Control characters and Ctrl or Alt combinations are not text and are passed on.
  if (c == WXK_NONE || c < 32 || c == 127 || e.ControlDown() || e.AltDown()) {
    e.Skip();
    return;
  }
  if (!Editable()) return;
  std::string gbk;
  // A character that GBK lacks is refused with a beep rather than replaced by something else.
  if (!vy::Utf8ToGbk(wxString(c).utf8_string(), gbk) || gbk.empty()) {
    wxBell();
    return;
  }
  m_bShift = e.ShiftDown();
  m_bCtrl = false;
  TypeText(gbk);
}

void CVybbView::TypeText(const std::string& gbk) {
  if (!Editable() || gbk.empty()) return;
  CVybbData& d = m_doc->m_data;
  // Typing over selected text deletes it first, which makes an undo step of its own.
  if (d.nSelMode == 1 && d.nCharAnchor != d.nCharEnd) DeleteSelection();
  // Kept because PrepareKeyMove clears the mode. After a block the first character just drops the
  // selection and is not inserted.
  const int before = d.nSelMode;
  const bool shift = m_bShift;
  // Shift for a capital letter would otherwise keep the selection alive in PrepareKeyMove; it is
  // put back right after.
  m_bShift = false;
  PrepareKeyMove(0);
  m_bShift = shift;
  if (before == 2 || RefuseSubValue()) return;
  std::string text = m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart);
  // A run of characters in one cell and one edit part shares one step, and so one count. Undo then
  // brings back the text from before the first character.
  const bool reuse = !m_doc->m_undo.empty() && m_doc->m_undo.back().nKind == CVybbDoc::kTyping &&
                     m_doc->m_undo.back().nCol == d.nCurCol && m_doc->m_undo.back().nRow == d.nCurRow &&
                     m_doc->m_undo.back().nEditPart == m_doc->m_nEditPart;
  if (!reuse) {
    VyUndoStep s;
    s.nKind = CVybbDoc::kTyping;
    s.nCaret = d.nCaret;
    s.nCol = d.nCurCol, s.nRow = d.nCurRow;
    s.nEditPart = m_doc->m_nEditPart;
    // The stored text of the cell with its other parts, not just the part being edited, since undo
    // puts it back whole.
    s.sText = d.arCellText[CellIndex(d, d.nCurCol, d.nCurRow)];
    m_doc->PushUndoStep(s, false, true, true);
  }
  m_doc->InsertText(text, gbk, d.nCaret);
  m_doc->SetCellText(d.nCurCol, d.nCurRow, text);
  d.nCharAnchor = d.nCharEnd = d.nCaret;
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
}

void CVybbView::DeleteKey(int key) {
  if (!Editable()) return;
  CVybbData& d = m_doc->m_data;
  if (d.nSelMode == 1 || d.nSelMode == 2) {
    // An empty text range is no selection: the key then deletes one character as usual.
    if (d.nSelMode == 2 || d.nCharAnchor != d.nCharEnd) {
      DeleteSelection();
      return;
    }
  }
  if (RefuseSubValue()) return;
  std::string text = m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart);
  const size_t at = CellIndex(d, d.nCurCol, d.nCurRow);
  const std::string old = d.arCellText[at];
  // Saved before DeleteChars, so that undo returns the caret to where the key was pressed.
  const int caret = d.nCaret;
  m_doc->DeleteChars(text, d.nCaret, key == WXK_BACK ? -1 : 1);
  m_doc->SetCellText(d.nCurCol, d.nCurRow, text);
  // Nothing was deleted, as with Backspace at the start of the text, so no step is made and the
  // redo list survives.
  if (d.arCellText[at] == old) return;
  VyUndoStep s;
  s.nKind = CVybbDoc::kCellText;
  s.nCaret = caret;
  s.nCol = d.nCurCol, s.nRow = d.nCurRow;
  s.nEditPart = m_doc->m_nEditPart;
  s.sText = old;
  m_doc->PushUndoStep(s, false, true, true);
  d.nCharAnchor = d.nCharEnd = d.nCaret;
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
}

void CVybbView::ApplyFont(const VyTextFormat& f, const std::string& codes) {
  if (!Editable()) return;
  // The panes are redrawn if the font changed something; the current cell is refreshed either way.
  if (m_doc->ApplyFontToSelection(f, codes)) RedrawAllPanes(false);
  SetCurrentCell(m_doc->m_data.nCurCol, m_doc->m_data.nCurRow, 1);
}

// --- Context menu ------------------------------------------------------------------

wxMenu* CVybbView::BuildContextMenu() const {
  const CVybbDoc& doc = *m_doc;
  auto* menu = new wxMenu;
  auto add = [menu](int id, const char* gbk, bool enable) {
    menu->Append(vyid::ToMenuId(id), vy::ToWx(gbk));
    menu->Enable(vyid::ToMenuId(id), enable);
  };
  add(rptid::ID_EDIT_UNDO, "撤消(&U)\tCtrl+Z", CanUndo());
  add(rptid::ID_EDIT_REDO, "恢复撤消(&R)\tCtrl+Y", CanRedo());
  menu->AppendSeparator();
  add(ID_EDIT_CUT, "剪切(&T)\tCtrl+X", CanCut());
  add(ID_EDIT_COPY, "复制(&C)\tCtrl+C", CanCopy());
  add(ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V", CanPaste());
  menu->AppendSeparator();
  // The same condition as CanRunOnSubTable(2), apart from the test for cells, which OnContextMenu
  // has made. Change both together.
  const bool calc = !doc.m_bReadOnly && doc.m_nEditPart != 2 && doc.m_bSubTable &&
                    (!doc.m_bInDb || (doc.m_nNo > 0 && !doc.m_sSubNo.empty()));
  add(rptid::ID_REPORT_CALC, "报表计算...\tF5", calc);
  menu->AppendSeparator();
  add(rptid::ID_FORMAT_FONT, "字体 ...", true);
  add(rptid::ID_FORMAT_LINES, "表线、背景色 ...", true);
  add(rptid::ID_FORMAT_LAYOUT, "单元格版面 ...", true);
  add(rptid::ID_FORMAT_NUMBER, "单元格数值格式...", true);
  return menu;
}

void CVybbView::OnContextMenu(wxContextMenuEvent& e) {
  if (!HasCells()) return;
  // PopupMenu does not take the menu over, so it is deleted here once the popup has closed.
  std::unique_ptr<wxMenu> menu(BuildContextMenu());
  wxPoint at = e.GetPosition();
  // The default position means that the menu was opened from the keyboard. It is a marker, not a
  // point, and must not be converted.
  at = at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at);
  PopupMenu(menu.get(), at);
}

void CVybbView::OnPopupCommand(wxCommandEvent& e) {
  switch (vyid::FromMenuId(e.GetId())) {
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_CUT: OnEditCut(); break;
    case ID_EDIT_PASTE: OnEditPaste(); break;
    case rptid::ID_EDIT_UNDO: OnEditUndo(); break;
    case rptid::ID_EDIT_REDO: OnEditRedo(); break;
    default:
      // The format and calculation commands go on to the frame.
      e.Skip();
      break;
  }
}

// --- Clipboard -----------------------------------------------------------------------

std::string& CVybbView::ModuleClipboard() {
  // The raw copy lives in the module, so report windows can exchange it. Without the application
  // or module a local string takes its place.
  if (CVyApp* app = GetApp())
    if (auto* m = dynamic_cast<CBbDataType*>(app->GetModule(CBbDataType::kModuleIndex))) return m->m_sClipboard;
  static std::string alone;
  return alone;
}

// The return value tells whether there was text at all, convertible whether it could be turned
// into GBK. The caller beeps in the second case and stays silent in the first.
bool CVybbView::ReadClipboardText(std::string& gbk, bool& convertible) {
  convertible = true;
  wxClipboardLocker lock;
  if (!lock || !wxTheClipboard->IsSupported(wxDF_TEXT)) return false;
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return false;
  // The system clipboard carries UTF-8.
  convertible = vy::Utf8ToGbk(data.GetText().utf8_string(), gbk);
  return true;
}

bool CVybbView::WriteClipboardText(const std::string& gbk) {
  wxClipboardLocker lock;
  if (!lock) return false;
  wxTheClipboard->Clear();
  // The clipboard takes ownership of the data object, so it is not deleted here.
  return wxTheClipboard->SetData(new wxTextDataObject(vy::ToWx(gbk)));
}

bool CVybbView::CanCopy() const {
  const CVybbData& d = m_doc->m_data;
  // Just a single block or a text range can be copied; a list of several blocks has no one
  // rectangular text.
  return HasCells() && (d.nSelMode == 1 || d.nSelMode == 2) && d.arSelRect.empty();
}
bool CVybbView::CanCut() const { return CanCopy() && !m_doc->m_bReadOnly; }
bool CVybbView::CanPaste() const {
  if (!Editable()) return false;
  wxClipboardLocker lock;
  return !!lock && wxTheClipboard->IsSupported(wxDF_TEXT);
}
bool CVybbView::CanUndo() const { return Editable() && !m_doc->m_undo.empty(); }
// Does not ask for cells, and UndoRedo makes the same difference between undo and redo.
bool CVybbView::CanRedo() const { return !m_doc->m_bReadOnly && !m_doc->m_redo.empty(); }

bool CVybbView::OnEditCopy() {
  SetFocus();
  m_doc->ClampBlock();
  if (!CanCopy()) return false;
  CVybbData& d = m_doc->m_data;
  std::string text;
  if (d.nSelMode == 2) {
    // A block is copied twice: raw with its codes for pasting into a report, and visible for the
    // system clipboard. Both use the same separators, so that OnEditPaste can recognise its own
    // text.
    std::string& module = ModuleClipboard();
    module.clear();
    const VyRect4 b = m_doc->CurrentBlock();
    for (int r = b.top; r <= b.bottom; ++r)
      for (int c = b.left; c <= b.right; ++c) {
        const std::string part = m_doc->GetCellPart(c, r, m_doc->m_nEditPart);
        module += part;
        text += Visible(*m_doc, part);
        // A tab between columns and a line feed after each row: a 2 x 2 block becomes
        // "a\tb\nc\td\n".
        const char sep = c < b.right ? '\t' : '\n';
        module += sep;
        text += sep;
      }
  } else {
    std::string raw = m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart);
    const int lo = std::min(d.nCharAnchor, d.nCharEnd), hi = std::max(d.nCharAnchor, d.nCharEnd);
    if (lo == hi) return false;
    // CutRange works on a local copy here, so the cell keeps its text; what it returns is the
    // piece that was cut out.
    text = Visible(*m_doc, m_doc->CutRange(raw, lo, hi));
  }
  if (text.empty()) return false;
  return WriteClipboardText(text);
}

void CVybbView::OnEditCut() {
  SetFocus();
  if (!Editable()) return;
  // The cells are cleared after the copy has succeeded, so a clipboard that can't be opened does
  // not cost the text.
  if (OnEditCopy() && !m_doc->m_bReadOnly) DeleteSelection();
}

// Text mode saves the whole cell before cutting the range. Block mode clears the cells and finds
// the old texts afterwards by comparing with a copy, so a block that was already empty makes no
// step.
void CVybbView::DeleteSelection() {
  if (!Editable()) return;
  CVybbData& d = m_doc->m_data;
  if (d.nSelMode == 1) {
    const size_t at = CellIndex(d, d.nCurCol, d.nCurRow);
    VyUndoStep s;
    s.nKind = CVybbDoc::kCellText;
    s.nCaret = d.nCaret;
    s.nCol = d.nCurCol, s.nRow = d.nCurRow;
    s.nEditPart = m_doc->m_nEditPart;
    s.sText = d.arCellText[at];
    m_doc->PushUndoStep(s, false, true, true);
    std::string raw = m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart);
    // The anchor lies after the end when the selection was made leftwards.
    const int lo = std::min(d.nCharAnchor, d.nCharEnd), hi = std::max(d.nCharAnchor, d.nCharEnd);
    m_doc->CutRange(raw, lo, hi);
    m_doc->SetCellText(d.nCurCol, d.nCurRow, raw);
    d.nCaret = d.nCharAnchor = d.nCharEnd = lo;
    SetCurrentCell(d.nCurCol, d.nCurRow, 1);
    return;
  }
  if (d.nSelMode != 2) return;
  // Taken before the cells are cleared; DiffReportCells needs the old state.
  const CVybbData copy = d;
  const VyRect4 b = m_doc->CurrentBlock();
  for (int r = b.top; r <= b.bottom; ++r)
    for (int c = b.left; c <= b.right; ++c) m_doc->SetCellText(c, r, std::string());
  d.nCurCol = b.left, d.nCurRow = b.top;
  d.rectSel = {b.left, b.top, b.left, b.top};
  d.nCharAnchor = d.nCharEnd = d.nCaret = 0;
  d.nSelMode = 0;
  RedrawAllPanes(false);
  VyRect4 changed;
  const std::string old = d.DiffReportCells(copy, &changed);
  if (!old.empty()) {
    VyUndoStep s;
    s.nKind = CVybbDoc::kCellBlock;
    s.nCol = changed.left, s.nRow = changed.top;
    s.nEditPart = m_doc->m_nEditPart;
    s.sText = old;
    m_doc->PushUndoStep(s, false, true, true);
  }
}

void CVybbView::OnEditPaste() {
  SetFocus();
  if (!Editable()) return;
  std::string text;
  bool convertible = true;
  if (!ReadClipboardText(text, convertible)) return;
  if (!convertible) {
    wxBell();
    return;
  }
  CVybbData& d = m_doc->m_data;
  if (d.nSelMode == 1) {
    if (d.nCharAnchor != d.nCharEnd) DeleteSelection();
  } else if (d.nSelMode == 2) {
    // With a block selected, the paste just drops the selection. Another paste then goes into the
    // current cell.
    m_bShift = false;
    PrepareKeyMove(WXK_ESCAPE);
    return;
  }
  const vygrid::BlockSize size = vygrid::GetTextBlockSize(text);
  // A single value is inserted at the caret into the existing text; a larger block replaces the
  // cells from the current one on.
  if (size.rows <= 1 && size.cols <= 1) {
    if (RefuseSubValue()) return;
    const size_t at = CellIndex(d, d.nCurCol, d.nCurRow);
    VyUndoStep s;
    s.nKind = CVybbDoc::kCellText;
    s.nCaret = d.nCaret;
    s.nCol = d.nCurCol, s.nRow = d.nCurRow;
    s.nEditPart = m_doc->m_nEditPart;
    s.sText = d.arCellText[at];
    m_doc->PushUndoStep(s, false, true, true);
    std::string raw = m_doc->GetCellPart(d.nCurCol, d.nCurRow, m_doc->m_nEditPart);
    m_doc->InsertText(raw, d.util.GetTabbedCell(text, 0, 0), d.nCaret);
    m_doc->SetCellText(d.nCurCol, d.nCurRow, raw);
    d.nSelMode = 0;
    m_bShift = false;
    PrepareKeyMove(0);
    SetCurrentCell(d.nCurCol, d.nCurRow, 1);
    return;
  }
  const CVybbData copy = d;
  std::string& module = ModuleClipboard();
  // If the system clipboard still shows the visible form of the module's raw copy, the text came
  // from a report and the raw form is pasted, codes included. Otherwise it came from elsewhere and
  // the old raw copy is cleared. The address test below works because source refers to one of the
  // two strings and is not a copy.
  const std::string& source = Visible(*m_doc, module) == text ? module : text;
  if (&source == &text) module.clear();
  int refused = 0;
  // A size of 0 rows and 2 columns still pastes one row, thanks to the second condition.
  for (int i = 0; i < size.rows || (i == 0 && size.rows == 0); ++i)
    for (int j = 0; j < size.cols; ++j) {
      const int c = d.nCurCol + j, r = d.nCurRow + i;
      // What reaches beyond the sheet is left out; the sheet does not grow.
      if (c >= d.nColNum || r >= d.nRowNum) continue;
      const std::string value = d.util.GetTabbedCell(source, i, j);
      // Values that are empty apart from their codes are not counted as refused, since nothing
      // readable is lost.
      if (m_doc->RefusesSubValue(c, r) && !m_doc->StripCodes(value).empty()) ++refused;
      m_doc->SetCellText(c, r, value);
    }
  d.rectSel = {d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow};
  d.nCharAnchor = d.nCharEnd = d.nCaret = 0;
  d.nSelMode = 0;
  RedrawAllPanes(false);
  VyRect4 changed;
  const std::string old = d.DiffReportCells(copy, &changed);
  if (!old.empty()) {
    VyUndoStep s;
    s.nKind = CVybbDoc::kCellBlock;
    s.nCol = changed.left, s.nRow = changed.top;
    s.nEditPart = m_doc->m_nEditPart;
    s.sText = old;
    m_doc->PushUndoStep(s, false, true, true);
  }
  // The values that met a mother-table text are not lost unseen.
  if (refused)
    vy::ui::MessageBox(vy::Format(CVybbDoc::SubValuesRefused(), refused), vy::ui::Buttons::Ok, vy::ui::Icon::Warning);
}

// --- Undo and redo -------------------------------------------------------------------

void CVybbView::UndoRedo(bool undo) {
  // Takes a step, lets the method for its kind apply it, and that method pushes the reverse step
  // to the other list. The direction is passed on as !undo and the redo list is not cleared.
  SetFocus();
  if (m_doc->m_bReadOnly || (undo && !HasCells())) return;
  VyUndoStep s;
  if (!m_doc->PopUndoStep(s, undo)) return;
  const bool partChanged = m_doc->m_nEditPart != s.nEditPart;
  // Set before the step is applied, because the reverse step records the part that is current when
  // it is pushed.
  m_doc->m_nEditPart = s.nEditPart;
  switch (s.nKind) {
    case CVybbDoc::kCellText:
    case CVybbDoc::kTyping:
      if (partChanged) RedrawAllPanes(false);
      UndoCellText(s, undo);
      break;
    case CVybbDoc::kCellBlock:
    case CVybbDoc::kCalc:
    case CVybbDoc::kAudit: UndoCellBlock(s, undo); break;
    case CVybbDoc::kSizes: UndoSizes(s, undo); break;
    case CVybbDoc::kAlign: UndoAlignment(s, undo); break;
    case CVybbDoc::kLines: UndoLines(s, undo); break;
    case CVybbDoc::kNumFmt: UndoNumberFormats(s, undo); break;
    case CVybbDoc::kRowsCols: UndoSheet(s, undo); break;
    default: return;
  }
  // A Shift still held from the key would keep the old selection; the restored cell should be
  // shown without one.
  m_bShift = false;
  PrepareKeyMove(0);
}

void CVybbView::UndoCellText(const VyUndoStep& s, bool undo) {
  CVybbData& d = m_doc->m_data;
  if (s.nCol < 0 || s.nRow < 0 || s.nCol >= d.nColNum || s.nRow >= d.nRowNum) return;
  // The whole stored text is exchanged directly, without SetCellText, which works on the current
  // edit part.
  std::string& t = d.arCellText[CellIndex(d, s.nCol, s.nRow)];
  VyUndoStep r;
  // Not kTyping, so that characters typed later do not join a restored step.
  r.nKind = CVybbDoc::kCellText;
  r.sText = t;
  t = s.sText;
  // The caret and cell are set before the push, which reads them from m_data for the reverse step.
  d.nCaret = s.nCaret;
  SetCurrentCell(s.nCol, s.nRow, 0);
  m_doc->PushUndoStep(r, true, !undo, false);
}

void CVybbView::UndoCellBlock(const VyUndoStep& s, bool undo) {
  CVybbData& d = m_doc->m_data;
  VyUndoStep r;
  r.nKind = s.nKind;
  r.nCol = s.nCol, r.nRow = s.nRow;
  // Puts the old block in and returns the text that it replaced, which is the reverse step. Empty
  // means that nothing was replaced, so there is nothing to push.
  r.sText = d.ReplaceCellBlock(s.sText, s.nCol, s.nRow);
  if (r.sText.empty()) return;
  // The corner is limited to the sheet, so the current cell is valid even if the step names one
  // outside.
  d.nCurCol = std::clamp(s.nCol, 0, d.nColNum - 1), d.nCurRow = std::clamp(s.nRow, 0, d.nRowNum - 1);
  d.rectSel = {d.nCurCol, d.nCurRow, d.nCurCol, d.nCurRow};
  d.nCharAnchor = d.nCharEnd = d.nCaret = 0;
  d.nSelMode = 0;
  RedrawAllPanes(false);
  m_doc->PushUndoStep(r, false, !undo, false);
}

void CVybbView::UndoSizes(const VyUndoStep& s, bool undo) {
  // The sizes before applying serve as the old state for the reverse step. For a width restored
  // from 95 to 80, the step "0 2 80" is applied and "0 2 95" is pushed.
  const std::vector<int> w = m_doc->m_data.arColWidth, h = m_doc->m_data.arRowHeight;
  m_doc->ApplySizeStep(s);
  RedrawAllPanes(true);
  VyUndoStep r;
  m_doc->MakeSizeStep(w, h, r);
  m_doc->PushUndoStep(r, true, !undo, false);
}

void CVybbView::UndoAlignment(const VyUndoStep& s, bool undo) {
  const CVybbData& d = m_doc->m_data;
  // Copies, not references: ApplyAlignStep changes these arrays and the reverse step needs their
  // former contents.
  const auto a = d.arAlign, f = d.arSpanFrom, t = d.arSpanTo;
  m_doc->ApplyAlignStep(s);
  RedrawAllPanes(true);
  VyUndoStep r;
  m_doc->MakeAlignStep(a, f, t, r);
  m_doc->PushUndoStep(r, true, !undo, false);
}

void CVybbView::UndoLines(const VyUndoStep& s, bool undo) {
  const CVybbData& d = m_doc->m_data;
  const auto l = d.arNodeLine, c = d.arNodeColor;
  const auto b = d.arBkColor;
  // Lines, colours and backgrounds are applied together, and the difference from the copies above
  // becomes the reverse step.
  m_doc->ApplyLineStep(s);
  RedrawAllPanes(true);
  VyUndoStep r;
  m_doc->MakeLineStep(l, c, b, r);
  m_doc->PushUndoStep(r, true, !undo, false);
}

void CVybbView::UndoNumberFormats(const VyUndoStep& s, bool undo) {
  VyUndoStep r;
  r.nKind = CVybbDoc::kNumFmt;
  // Returns the former formats as step text; an empty one means that nothing changed.
  r.sText = m_doc->ApplyNumberFormatStep(s.sText);
  if (r.sText.empty()) return;
  RedrawAllPanes(false);
  m_doc->PushUndoStep(r, true, !undo, false);
}

void CVybbView::UndoSheet(const VyUndoStep& s, bool undo) {
  // A row or column change keeps the whole sheet instead of a difference. The newest sheet of a
  // list belongs to its newest kRowsCols step, so steps and sheets must be taken and added
  // together.
  auto& from = undo ? m_doc->m_undoSheets : m_doc->m_redoSheets;
  auto& to = undo ? m_doc->m_redoSheets : m_doc->m_undoSheets;
  if (from.empty()) return;
  VyRowColChange e;
  std::sscanf(s.sText.c_str(), "%d%d%d%d", &e.x, &e.y, &e.dx, &e.dy);
  CVybbData taken = std::move(from.back());
  from.pop_back();
  // The present sheet is saved for the way back before the taken one replaces it.
  to.push_back(m_doc->m_data);
  // m_changes must describe the net change of rows and columns. Redo appends the change again and
  // undo removes the last one. If the list is empty, undo adds the opposite: a dy of 2 is recorded
  // as -2.
  if (!undo)
    m_doc->m_changes.push_back(e);
  else if (!m_doc->m_changes.empty())
    m_doc->m_changes.pop_back();
  else
    m_doc->m_changes.push_back({e.x, e.y, -e.dx, -e.dy});
  m_doc->m_data = std::move(taken);
  VyUndoStep r;
  r.nKind = CVybbDoc::kRowsCols;
  // The same text serves both directions; the list that the step lies in decides how it is read.
  r.sText = s.sText;
  m_doc->PushUndoStep(r, true, !undo, false);
  RedrawAllPanes(true);
}
