/*
 * Shows and prints a form document as a grid with a page head, a multi-level column head, body
 * cells and foot, and runs the cell commands on it. The cursor m_cur and the anchor m_anchor span
 * the selected block, which drawing, pasting, finding and replacing share. Keys are turned into
 * command numbers, tested by IsCommandEnabled and carried out by RunCommand. Commands that write
 * cell text first ask CanEditCell and CheckCell for each cell, then call SetCellText and
 * OnLeaveCell. The flags m_bPrinting and m_bOverprint decide which parts are painted.
 */
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>

#include "common/StrUtil.h"
#include "common/wx/Clipboard.h"
#include "forms/wx/VyFindDlg.h"
#include "forms/wx/VyFormView.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "common/VyDatabase.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSecondView, CVyFormView);

namespace {
bool IsText(const VyGridCellPos& p) { return p.area == "TEXT"; }
}  // namespace

void CSecondView::InitLayout() {
  CVyFormView::InitLayout();
  m_bPageHead = true;
  m_bVertLines = false;
  // A definition that already has formulas is kept; only an empty one is loaded. ApplyFormDef runs
  // in both cases.
  if (m_FormDef.m_Formulas.empty()) {
    m_FormDef.SetKey(m_pDb, m_nDocKind, 0);
    if (m_pDb) {
      m_FormDef.FixOpenFlags();
      m_FormDef.LoadList();
      m_FormDef.LoadFormulas();
      m_FormDef.LoadTopWords();
      m_FormDef.LoadHeadNotes();
    }
  }
  ApplyFormDef();
}

void CSecondView::ApplyFormDef() {
  // Without formulas or head rows there is nothing to lay out, so the layout set by the base class
  // stays.
  if (m_FormDef.m_Formulas.empty() || m_FormDef.nTopNum < 1) return;
  m_Widths.clear();
  SetAreaRows(m_nTextRows, m_FormDef.nTopNum, m_nFormFootRows, m_FormDef.CountNoteRows(0, false),
              m_FormDef.CountNoteRows(1, false));
  m_Widths.assign(m_FormDef.m_Formulas.size(), 8);
  // The form number is part of the key for the page settings, so it must be set before Load.
  m_PageSet.m_sFieldMode = vy::Format("%d", m_FormDef.nForm);
  m_PageSet.Load(m_pDb, m_nDocKind, m_PageSet.m_sFieldMode);
  ApplyColumnWidths();
}

void CSecondView::ResetView() {
  m_bCacheValid = false;
  m_bOverprint = false;
  CVyFormView::ResetView();
}

void CSecondView::OnInitialUpdate() {
  CVyFormView::OnInitialUpdate();
  InitialUpdateHook1();
  InitialUpdateHook2();
}

int CSecondView::GetRowsPerPage(bool printing) { return CVyFormView::GetRowsPerPage(printing); }

void CSecondView::OnDraw(wxDC* pdc) {
  wxDC& dc = *pdc;
  Geometry(m_bPrinting);
  if (GetRowsPerPage(m_bPrinting) <= 0) return;
  // An overprint run leaves out the grid and the page head, while the foot and the cells are still
  // drawn.
  if (!(m_bPrinting && m_bOverprint)) {
    DrawGrid(dc);
    DrawPageHead(dc);
  }
  DrawFoot(dc);
  for (int r = 0; r < m_nHeadRows; ++r)
    for (int c = 0; c < GetCellCount(r, "HEAD"); ++c) DrawCell(dc, r, c, "HEAD");
  DrawBody(dc);
  for (int r = 0; r < m_nFootRows; ++r)
    for (int c = 0; c < GetCellCount(r, "FOOT"); ++c) DrawCell(dc, r, c, "FOOT");
}

void CSecondView::DrawBody(wxDC& dc) {
  Geometry(m_bPrinting);
  const int p = GetRowsPerPage(m_bPrinting);
  if (p <= 0) return;
  // On screen the lines go down before the block's rectangle, which then covers them. In print
  // they are drawn at the end, after the cells.
  if (HasBlock() && !(m_bPrinting && m_bOverprint) && !m_bPrinting) DrawGrid(dc);
  const int n = int(m_Widths.size());
  int first = 0, last = n - 1;
  if (!m_bPrinting) {
    // Only the columns that can be seen.
    const int left = m_nScrollX, right = m_nScrollX + std::max(1, m_pWnd ? m_pWnd->GetClientSize().x : 0);
    while (first < n - 1 && GetCellX(first + 1, false, "TEXT", 0) <= left) ++first;
    // With columns 100 dots wide starting at 0, a scroll position of 250 and a window of 200 dots,
    // first stops at 2, because column 3 starts at 300. The last column is then 4, because column
    // 5 would start at 500, beyond the right edge at 450.
    last = first;
    while (last < n - 1 && GetCellX(last + 1, false, "TEXT", 0) < right) ++last;
  }
  const int f = GetScrollOffsetY();
  const bool block = !m_bPrinting && HasBlock() && IsText(m_cur);
  const int r0 = std::min(m_anchor.row, m_cur.row), r1 = std::max(m_anchor.row, m_cur.row);
  const int c0 = std::min(m_anchor.col, m_cur.col), c1 = std::max(m_anchor.col, m_cur.col);
  if (block) {
    // The selected block as one painted rectangle.
    const int top = GetRowTop(std::max(r0, f), "TEXT"), bottom = GetRowTop(std::min(r1 + 1, f + p), "TEXT");
    // The block is cut to the visible rows. With f = 10 and p = 20, a block over rows 5 to 12 is
    // painted from row 10 to the top of row 13. A block over rows 2 to 4 gives a bottom above its
    // top and is not painted.
    if (bottom > top) {
      dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      const int x0 = GetCellX(c0, false, "TEXT", 0) + 1, x1 = GetCellX(c1 + 1, false, "TEXT", 0);
      dc.DrawRectangle(x0, top + 1, x1 - x0, bottom - top - 1);
    }
  }
  for (int r = f; r < m_nTextRows && r < f + p; ++r)
    for (int c = first; c <= last; ++c) {
      // The flag makes DrawNoteText use the highlight colours. It is cleared after the loop so
      // that later drawing gets the normal ones.
      m_bDrawSelected = block && r >= r0 && r <= r1 && c >= c0 && c <= c1;
      DrawCell(dc, r, c, "TEXT");
    }
  m_bDrawSelected = false;
  if (m_bPrinting && !m_bOverprint) DrawGrid(dc);
}

// The meaning of colOrPos depends on placement. For "PERCENT" it is a position in thousandths of
// the head line's width, so 500 on a line of 800 dots starts the text 400 dots in, without
// background or clipping. Otherwise it is a column, and the text is placed inside that cell.
void CSecondView::DrawNoteText(int row, int colOrPos, wxDC& dc, const std::string& text,
                               const std::string& placement, const std::string& area, int yOffset) {
  dc.SetFont(MakeAreaFont(FontIndex(area), m_bPrinting, m_bPrinting ? &dc : nullptr));
  const int y = GetRowY(row, area) + yOffset;
  if (placement == "PERCENT") {
    dc.SetTextForeground(GetAreaColor(area));
    int left = 0, width = 0;
    GetHeadLineSpan(&left, &width);
    dc.DrawText(vy::ToWx(text), left + int(long(width) * colOrPos / 1000), y);
    return;
  }
  const wxRect cell = GetCellRect(row, colOrPos, area);
  // Half a character stays free on both sides. A cell at x 100, 80 wide, with characters of 8 dots
  // gives 104 to 176; a text of 40 dots then starts at 120 for "MID" and at 136 for "RIGHT".
  const int half = Geometry(m_bPrinting).CharWidth(vygrid::ColumnArea(area)) / 2;
  const int left = cell.x + half, right = cell.GetRight() + 1 - half;
  const int tw = GetTextWidth(dc, text);
  int x = left;
  if (placement == "MID") x = left + (right - left - tw) / 2;
  else if (placement == "RIGHT") x = right - tw;
  // On screen the cell's old content is painted over first. In print there is nothing to erase.
  if (!m_bPrinting) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(m_bDrawSelected ? wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)) : *wxWHITE_BRUSH);
    dc.DrawRectangle(cell);
  }
  dc.SetTextForeground(m_bDrawSelected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : GetCellColor(colOrPos, row, area));
  // The two-point rectangle includes its corner, hence right - 1. The max keeps the width from
  // going negative in a cell narrower than its margin.
  wxDCClipper clip(dc, wxRect(wxPoint(cell.x, cell.y), wxPoint(std::max(cell.x, right - 1), cell.GetBottom())));
  dc.DrawText(vy::ToWx(text), x, y);
}

void CSecondView::CollectColumnNeeds(bool printing, std::vector<vygrid::ColumnNeed>& needs) {
  CVyFormView::CollectColumnNeeds(printing, needs);
  // DrawBlockText centres a line only with more than four dots to spare.
  for (const CVyFormTopWord& w : HeadForm().m_TopWords) {
    int widest = 0;
    for (const std::string& line : vygrid::SplitBlockText(w.sWords))
      if (!line.empty()) widest = std::max(widest, TextExtent(2, printing, line));
    // nCol1 and nCol2 count from 1 and both belong to the span, while the needs count from 0. A
    // span exactly this wide leaves 6 spare dots, so its widest line is centred 3 dots in.
    if (widest > 0) needs.push_back({w.nCol1 - 1, w.nCol2 - 1, widest + 6});
  }
}

void CSecondView::DrawHeadArea(wxDC& dc) {
  if (!m_bPageHead || GetRowsPerPage(m_bPrinting) < 1) return;
  DrawRowText(0, dc, m_FormDef.m_sTitle, "MID", "TOPIC");
  for (const CVyFormHeadNote& n : m_FormDef.m_HeadNotes) {
    // GetNoteValue works on a copy, so the definition keeps its note as loaded.
    CVyFormHeadNote note = n;
    GetNoteValue(note);
    if (!note.sWords.empty() && note.bIsUse)
      DrawNoteText(note.nRow, note.nColPecent * 10, dc, note.sWords, "PERCENT", note.bIsTail ? "FOOT" : "HEAD", 0);
  }
  DrawFormHead(dc, m_FormDef);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}

void CSecondView::DrawFormHead(wxDC& dc, const CVyFormDef& def) {
  // The colour is stored with red in the lowest byte, then green, then blue.
  dc.SetPen(wxPen(wxColour(m_PageSet.FormLine & 0xFF, (m_PageSet.FormLine >> 8) & 0xFF,
                           (m_PageSet.FormLine >> 16) & 0xFF),
                  GridPenWidth()));
  dc.SetFont(MakeAreaFont(2, m_bPrinting, m_bPrinting ? &dc : nullptr));
  dc.SetTextForeground(GetAreaColor("TEXT"));
  const int g = Geometry(m_bPrinting).hBody;
  for (const CVyFormTopWord& w : def.m_TopWords) {
    // Columns and rows in the definition count from 1. Taking 1 off the first gives its near edge,
    // and the last one used unchanged gives the start of the column or row after it, which is the
    // far edge.
    const int left = GetCellX(w.nCol1 - 1, m_bPrinting, "FORMHEAD", 0);
    const int right = GetCellX(w.nCol2, m_bPrinting, "FORMHEAD", 0);
    const int top = GetRowTop(w.nRow1 - 1, "FORMHEAD");
    const int bottom = GetRowTop(w.nRow2, "FORMHEAD");
    // Each block draws only its left and top line, so a border between two neighbours is drawn
    // once. Lines at position 0 are left out.
    if (left > 0) dc.DrawLine(left, top, left, bottom);
    if (top > 0) dc.DrawLine(left, top, right, top);
    DrawBlockText(dc, wxRect(wxPoint(left, top), wxPoint(right - 1, bottom - 1)), w.sWords, g, "MID");
  }
}

void CSecondView::DrawBlockText(wxDC& dc, const wxRect& rect, const std::string& text, int g,
                                const std::string& align) {
  const std::vector<std::string> lines = vygrid::SplitBlockText(text);
  const int n = int(lines.size()), h = rect.height;
  // m is the free space above and below each line. Two lines of 20 dots in a height of 60 get 5
  // each, so their texts start at 5 and 35. Lines that do not fit get none and are stacked from
  // the top.
  const int m = n * g <= h ? (h - n * g) / (2 * n) : 0;
  for (int i = 0; i < n; ++i) {
    const int lineTop = rect.y + i * (g + 2 * m);
    const int tw = GetTextWidth(dc, lines[size_t(i)]);
    const int d = rect.width - tw;
    int x = rect.GetRight() + 1 - tw - 2;
    // A line with at most 4 spare dots starts at the left edge, so an overlong one loses its end
    // and not its beginning.
    if (d <= 4) x = rect.x;
    else if (align == "MID") x = rect.x + d / 2;
    else if (align == "LEFT") x = rect.x + 2;
    wxDCClipper clip(dc, wxRect(rect.x, lineTop, rect.width, g + 2 * m));
    dc.DrawText(vy::ToWx(lines[size_t(i)]), x, lineTop + m);
  }
}

// The range is filled in either way: with the block when one is selected in the body, otherwise
// with the whole body. The result tells which of the two it was.
bool CSecondView::GetSelectedRange(vygrid::CellRange& range) const {
  if (IsText(m_cur) && HasBlock()) {
    range = {std::min(m_anchor.col, m_cur.col), std::min(m_anchor.row, m_cur.row), std::max(m_anchor.col, m_cur.col),
             std::max(m_anchor.row, m_cur.row)};
    return true;
  }
  range = {0, 0, int(m_Widths.size()) - 1, m_nTextRows - 1};
  return false;
}

std::string CSecondView::GetSelectedText() {
  std::string text, type;
  int w = 0, d = 0;
  if (!CellExists(m_cur.row, m_cur.col, m_cur.area)) return text;
  GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, d);
  // Two caret positions in one cell mean that part of its text is selected. Both are cut to the
  // text's length before use. In every other case the whole text of the current cell is returned,
  // even if a block is selected.
  if (m_anchor.SameCell(m_cur) && m_anchor.caret != m_cur.caret) {
    const size_t a = std::min(size_t(std::min(m_anchor.caret, m_cur.caret)), text.size());
    const size_t b = std::min(size_t(std::max(m_anchor.caret, m_cur.caret)), text.size());
    return text.substr(a, b - a);
  }
  return text;
}

void CSecondView::Overprint() {
  m_bOverprint = true;
  RunCommand(ID_FILE_PRINT);
  // The flag must hold for the whole print command and be cleared after it, or the next normal
  // print would lack its grid and page head.
  m_bOverprint = false;
  if (m_pWnd) m_pWnd->Refresh();
}

void CSecondView::PasteIntoCells() {
  if (m_anchor.area != m_cur.area || !m_bEditing) return;
  std::string text;
  if (!GetClipboardText(text, kClipboardPlainText, m_pWnd)) return;
  const vygrid::BlockSize size = vygrid::GetTextBlockSize(text);
  // Only a single value is accepted from the clipboard. It goes into every cell of the block that
  // can take it.
  if (size.rows != 1 || size.cols != 1) return;
  const std::string value = vygrid::GetBlockCell(text, 0, 0);
  for (int r = std::min(m_anchor.row, m_cur.row); r <= std::max(m_anchor.row, m_cur.row); ++r)
    for (int c = std::min(m_anchor.col, m_cur.col); c <= std::max(m_anchor.col, m_cur.col); ++c) {
      // A cell that is missing, locked or unable to hold the value is skipped, and the rest of the
      // block is still filled.
      if (!CellExists(r, c, m_cur.area) || !CanEditCell(r, c, m_cur.area)) continue;
      std::string old, type;
      int w = 0, d = 0;
      GetCellText(r, c, m_cur.area, old, type, w, d);
      if (!vygrid::CheckCell(value, "", 0, type, w, d)) continue;
      SetCellText(r, c, m_cur.area, value);
      OnLeaveCell(value, r, c, "TEXT");
    }
  // The new text may be shorter than the old one, so the caret goes back to the start.
  m_cur.caret = m_anchor.caret = 0;
  m_bModified = true;
  if (m_pWnd) m_pWnd->Refresh();
}

void CSecondView::FillColumn() {
  if (!IsText(m_cur) || !m_bEditing || m_nTextRows < 2) return;
  std::string value, type;
  int w = 0, d = 0;
  GetCellText(m_cur.row, m_cur.col, "TEXT", value, type, w, d);
  const int n = int(m_Widths.size());
  for (int r = 0; r < m_nTextRows; ++r) {
    if (!CanEditCell(r, m_cur.col, "TEXT")) continue;
    bool any = false;
    // Only rows that already have text in some column are filled, so blank rows stay blank. Rows
    // above the cursor are filled as well as those below.
    for (int c = 0; c < n && !any; ++c) {
      std::string t, ty;
      int cw = 0, cd = 0;
      GetCellText(r, c, "TEXT", t, ty, cw, cd);
      any = !t.empty();
    }
    if (!any) continue;
    std::string old;
    // Reads the type and width of this row's cell, because the value is checked against the target
    // and not against the cell it came from.
    GetCellText(r, m_cur.col, "TEXT", old, type, w, d);
    if (!vygrid::CheckCell(value, "", 0, type, w, d)) continue;
    SetCellText(r, m_cur.col, "TEXT", value);
    OnLeaveCell(value, r, m_cur.col, "TEXT");
  }
  m_cur.caret = m_anchor.caret = 0;
  m_bModified = true;
  if (m_pWnd) m_pWnd->Refresh();
}

void CSecondView::Find() {
  vygrid::CellRange range;
  // The range is taken before the dialog opens and kept only when the dialog is confirmed, so a
  // cancelled search leaves the earlier range for FindNext.
  const bool block = GetSelectedRange(range);
  const bool ok = m_findDialog ? m_findDialog(*this, true) : vyform::CVyFindDlg(this, true, m_pWnd).ShowModal() == wxID_OK;
  if (!ok) return;
  m_findRange = range;
  FindNext(block);
}

bool CSecondView::FindNext(bool afterBlock) {
  if (m_sFind.empty()) return false;
  const vygrid::CellRange& r = m_findRange;
  // Once the grid has become smaller than the stored range, the range is taken anew from the
  // present selection. The reference r is not used after this point.
  if (r.right >= int(m_Widths.size()) || r.bottom >= m_nTextRows)
    GetSelectedRange(m_findRange);
  // Starting after the block's last cell visits every cell of the block,
  // that last one too.
  const bool fromCurrent = !afterBlock && IsText(m_cur);
  const int row = fromCurrent ? m_cur.row : -1, col = fromCurrent ? m_cur.col : -1;
  int fr = 0, fc = 0;
  const bool found = vygrid::FindNextCell(
      m_findRange, row, col,
      [this](int rr, int cc) {
        std::string t, ty;
        int w = 0, d = 0;
        GetCellText(rr, cc, "TEXT", t, ty, w, d);
        return vygrid::CellMatches(t, m_sFind, m_bWholeCell);
      },
      &fr, &fc);
  // Without a match the cursor stays where it was.
  if (!found) return false;
  MoveToCell(fr, fc, 0, "TEXT", 0, 0, false);
  EnsureCellVisible();
  if (m_pWnd) m_pWnd->Refresh();
  return true;
}

void CSecondView::Replace() {
  vygrid::CellRange range;
  GetSelectedRange(range);
  const bool ok = m_findDialog ? m_findDialog(*this, false) : vyform::CVyFindDlg(this, false, m_pWnd).ShowModal() == wxID_OK;
  if (!ok) return;
  m_findRange = range;
  ReplaceAll();
}

int CSecondView::ReplaceAll() {
  if (m_sReplaceFind.empty()) return 0;
  int changed = 0;
  const vygrid::CellRange& rg = m_findRange;
  // The stored range may reach past the present grid, so both loops also stop at its current size.
  for (int r = rg.top; r <= rg.bottom && r < m_nTextRows; ++r)
    for (int c = rg.left; c <= rg.right && c < int(m_Widths.size()); ++c) {
      if (!CanEditCell(r, c, "TEXT")) continue;
      std::string text, type;
      int w = 0, d = 0;
      GetCellText(r, c, "TEXT", text, type, w, d);
      if (!vygrid::CellMatches(text, m_sReplaceFind, m_bWholeCell)) continue;
      const std::string now = StrReplace(text, m_sReplaceFind, m_sReplaceWith);
      // A cell whose new text would not fit its type or width keeps its old text and is not
      // counted. The count is of cells, not of replaced places.
      if (!vygrid::CheckCell(now, "", 0, type, w, d)) continue;
      SetCellText(r, c, "TEXT", now);
      OnLeaveCell(now, r, c, "TEXT");
      ++changed;
    }
  if (changed > 0) {
    m_cur.caret = m_anchor.caret = 0;
    m_bModified = true;
    if (m_pWnd) m_pWnd->Refresh();
  }
  return changed;
}

void CSecondView::InsertBlankRow(bool after) {
  if (!CanInsertRows() || !m_bEditing || !IsText(m_cur)) return;
  // The old last row is taken before anything grows. With the cursor on row 3 of 10, last is 9,
  // and the new row becomes row 3, or row 4 when inserted after.
  const int last = m_nTextRows - 1;
  const int at = m_cur.row + (after ? 1 : 0);
  ChangeRowCount(1);
  InsertRows(at, last, 1);
  m_undo.RowsInserted(at, 1);
  // Inserting before leaves the cursor's row number equal to the new row's. Inserting after needs
  // this step, so in both cases the cursor ends on the blank row.
  if (after) ++m_cur.row;
  // Must come before LoadCurrentCell: a row inserted after the last one has a number that is valid
  // only with the larger count.
  ++m_nTextRows;
  m_cur.caret = 0;
  LoadCurrentCell();
  UpdateScrollSizes(true);
}

bool CSecondView::OnKeyDown(int key, bool shift, bool ctrl, bool alt) {
  const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
  // The keys the menus show for this level's commands.
  if (!alt) {
    int command = 0;
    if (enter && shift && !ctrl) command = 43403;
    else if (enter && ctrl && !shift) command = 43404;
    else if (ctrl && !shift && key == 'B') command = 43401;
    else if (ctrl && !shift && key == 'L') command = 43402;
    else if (ctrl && !shift && key == 'T') command = 43400;
    if (command) {
      // The key is used up even when its command is disabled, so Ctrl+Enter, for example, never
      // falls through to the base class as an ordinary Enter.
      if (IsCommandEnabled(command)) RunCommand(command);
      EnsureCellVisible();
      return true;
    }
  }
  // With m_bEnterDown set, a plain Enter is handed on as the down arrow. Enter with Shift, Ctrl or
  // Alt keeps its own meaning.
  if (m_bEnterDown && enter && !shift && !ctrl && !alt) key = WXK_DOWN;
  return CVyFormView::OnKeyDown(key, shift, ctrl, alt);
}

bool CSecondView::IsCommandEnabled(int command) {
  switch (command) {
    case 43400:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_FIND: return true;
    case 43401:
      // The block must lie within one area. How many values the clipboard text holds is tested
      // only in PasteIntoCells.
      return m_bEditing && IsClipboardFormatAvailable(kClipboardPlainText) && m_anchor.area == m_cur.area;
    case 43402: return m_bEditing && IsText(m_cur) && m_nTextRows > 1;
    case ID_EDIT_REPEAT: return !m_sFind.empty();
    case 57641:
    case 43403:
    case 43404: return m_bEditing && IsText(m_cur);
    default: return CVyFormView::IsCommandEnabled(command);
  }
}

bool CSecondView::RunCommand(int command) {
  switch (command) {
    case 43400: Overprint(); return true;
    case 43401: PasteIntoCells(); return true;
    case 43402: FillColumn(); return true;
    case ID_EDIT_SELECT_ALL: SelectRowColumnAll("FORMHEADL", 0, 0); return true;
    case ID_EDIT_FIND: Find(); return true;
    case ID_EDIT_REPEAT: FindNext(); return true;
    // Replace does not test for editing or for the body area itself, unlike the other editing
    // commands here, so the test is made before the call.
    case 57641: if (m_bEditing && IsText(m_cur)) Replace(); return true;
    case 43403: InsertBlankRow(false); return true;
    case 43404: InsertBlankRow(true); return true;
    default: return CVyFormView::RunCommand(command);
  }
}
