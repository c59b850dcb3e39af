/*
 * Shows a CVyDoc as a grid: the document holds cells, rows and form definition, and the view
 * passes reads and edits on to it and paints the result. Changes to rows or TEXT cells clear
 * m_bTotalsValid, and the next ComputeTotals on screen sums again and keeps the texts. Painting a
 * totals row takes two steps, the numbers in DrawFoot and the label in DrawPageHead. Previews hide
 * the surrounding bars and put them back afterwards, and reopening closes the document before its
 * entry is opened again.
 */
#include "forms/wx/ForthView.h"

#include <wx/dcclient.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>

#include "common/StrUtil.h"
#include "common/AppAccess.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "res/FormIds.h"
#include "shell/VyApp.h"
#include "shell/formulas/CaculateChild.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(CForthView, CThirdView);

namespace {
// Null when the main window is missing or of another class, so callers test it before use.
CVyMainFrm* MainFrame() { return wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), CVyMainFrm); }
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
}  // namespace

CVyDoc* CForthView::GetDoc() const { return wxDynamicCast(GetDocument(), CVyDoc); }

const CVyFormDef* CForthView::GetFormDef() {
  CVyDoc* doc = GetDoc();
  return doc ? &doc->m_FormDef : nullptr;
}

bool CForthView::TakesPart(int position) const {
  CVyDoc* doc = GetDoc();
  if (!doc || position < 0 || position >= doc->m_nShowCount) return false;
  // Two numberings meet here. A position counts the shown columns and indexes row cells and
  // m_ShowWidth; m_ShowIndex turns it into the column number that m_ColType, m_ColKind, m_ColTotal
  // and the decimals are indexed by. Mixing them up reads another column's settings.
  const size_t i = size_t(doc->m_ShowIndex[size_t(position)]);
  return StartsWith(doc->m_ColType[i], "NUMBER") || doc->m_ColKind[i] != 0;
}

int CForthView::TotalFlag(int position) const {
  CVyDoc* doc = GetDoc();
  if (!doc || position < 0 || position >= doc->m_nShowCount) return 0;
  // Flag 1 marks a total added up from the rows; another non-zero flag marks one whose text
  // ComputeTotals leaves to the formulas.
  return doc->m_ColTotal[size_t(doc->m_ShowIndex[size_t(position)])];
}

void CForthView::InitLayout() {
  CVyDoc* doc = GetDoc();
  if (!doc) {
    CThirdView::InitLayout();
    return;
  }
  // The read-only state is brought up to date first because m_bEditing is taken from it two lines
  // on. The row counts and widths are likewise set before the base class lays out the grid with
  // them.
  doc->UpdateReadOnly();
  m_nLeft = m_nTop = m_nRight = m_nBottom = 10;
  m_bEditing = !doc->m_bReadOnly;
  m_nTextRows = std::max(1, doc->GetRowCount());
  SetColumnWidths(doc->m_ShowWidth);
  // A form with a summed or computed total gets its totals row.
  for (int p = 0; p < doc->m_nShowCount; ++p)
    if (TakesPart(p) && TotalFlag(p) != 0) m_nFormFootRows = std::max(m_nFormFootRows, 1);
  if (m_bEditing && ShowsEditBar())
    if (CVyMainFrm* main = MainFrame())
      if (COutBox* box = main->GetOutBox()) box->ShowBar(true);
  m_bTotalsValid = false;
  CThirdView::InitLayout();
}

void CForthView::OnUpdate(wxView* sender, wxObject* hint) {
  m_bTotalsValid = false;
  if (CVyDoc* doc = GetDoc(); doc && m_bInitialDone) {
    // An empty document still counts as one text row. A current row past the end moves to the last
    // one: with the cursor on row 4 and three rows left, it goes to row 2.
    m_nTextRows = std::max(1, doc->GetRowCount());
    if (m_cur.area == "TEXT" && m_cur.row >= m_nTextRows) m_cur.row = m_nTextRows - 1;
    LoadCurrentCell();
    UpdateScrollSizes(false);
  }
  CThirdView::OnUpdate(sender, hint);
}

void CForthView::ChangeRowCount(int count) {
  if (CVyDoc* doc = GetDoc()) doc->ChangeRowCount(count);
  m_bTotalsValid = false;
  InvalidateFit();
}

void CForthView::GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type,
                             int& width, int& decimals) {
  if (CVyDoc* doc = GetDoc()) doc->GetCellText(row, col, area, text, type, width, decimals, 0);
}

void CForthView::SetCellText(int row, int col, const std::string& area, const std::string& text) {
  if (CVyDoc* doc = GetDoc()) doc->SetCellText(row, col, area, text);
  // Only TEXT cells enter the sums, so an edit in the head or foot keeps the stored totals and the
  // fit.
  if (area == "TEXT") m_bTotalsValid = false, InvalidateFit();
}

void CForthView::InsertRows(int row, int lastRow, int count) {
  if (CVyDoc* doc = GetDoc()) doc->InsertRows(row, lastRow, count);
  m_bTotalsValid = false;
  InvalidateFit();
}

void CForthView::DrawFoot(wxDC& dc) {
  if (m_nFormFootRows > 0) DrawFormFoot(dc);
  CThirdView::DrawFoot(dc);
  if (m_nFormFootRows > 0) DrawFootLines(dc);
}

void CForthView::DrawPageHead(wxDC& dc) {
  if (m_nFormFootRows > 0) DrawTotalsRows(dc);
  CThirdView::DrawPageHead(dc);
}

void CForthView::DrawCell(wxDC& dc, int row, int col, const std::string& area) {
  CVyDoc* doc = GetDoc();
  if (!doc) return;
  if (area == "HEAD" || area == "FOOT") {
    // When overprinting on paper, a cell whose note has bIsUse unset is left out. This comes
    // before DrawCustomCell, so a derived view cannot draw such a cell either.
    if (m_bPrinting && m_bOverprint) {
      const VyNoteFields& f = area == "HEAD" ? doc->m_Head : doc->m_Tail;
      if (row < int(f.indexes.size()) && col < int(f.indexes[size_t(row)].size())) {
        const int note = f.indexes[size_t(row)][size_t(col)];
        if (note >= 0 && note < int(m_ViewDef.m_HeadNotes.size()) && !m_ViewDef.m_HeadNotes[size_t(note)].bIsUse)
          return;
      }
    }
  }
  if (DrawCustomCell(dc, row, col, area)) return;
  if (area == "TEXT") {
    // Row 0 can be asked for although the document has no rows, since the grid shows at least one.
    if (row < 0 || row >= doc->GetRowCount() || col < 0 || col >= doc->m_nShowCount) return;
    const auto& cells = doc->m_Rows[size_t(row)];
    std::string text = col < int(cells.size()) ? cells[size_t(col)] : std::string();
    const size_t i = size_t(doc->m_ShowIndex[size_t(col)]);
    // Commas are taken out before the conversion, so "1,234.5" is read as 1234.5 and then written
    // with the decimals of its column.
    if (StartsWith(doc->m_ColType[i], "NUMBER"))
      text = NumToStr(StrToDouble(StrReplace(text, ",", "")), 0, doc->m_ColMinDec[i], doc->m_ColMaxDec[i]);
    DrawAreaNoteText(row, col, dc, text, doc->m_ColAlign[i], "TEXT", 0);
    return;
  }
  std::string text, type;
  int w = 0, d = 0;
  doc->GetCellText(row, col, area == "HEAD" ? "HEAD" : "FOOT", text, type, w, d, 0);
  const auto& table = area == "HEAD" ? m_HeadCells : m_FootCells;
  if (row < 0 || row >= int(table.size()) || col < 0 || col >= int(table[size_t(row)].size())) return;
  // In the head and foot, col counts the cells of that row; the column number handed to the
  // drawing is the first member of the cell's table entry.
  DrawAreaNoteText(row, table[size_t(row)][size_t(col)].first, dc, text, "PERCENT", area, 0);
}

int CForthView::AccumulateRow(int row, std::vector<double>& sums) {
  CVyDoc* doc = GetDoc();
  if (!doc || row < 0 || row >= doc->GetRowCount()) return 0;
  const auto& cells = doc->m_Rows[size_t(row)];
  // Sums are indexed by position, so the caller's vector needs m_nShowCount elements, as
  // ComputeTotals makes it. A row with fewer cells adds only those it has.
  for (int p = 0; p < doc->m_nShowCount && p < int(cells.size()); ++p)
    if (TakesPart(p) && TotalFlag(p) == 1) sums[size_t(p)] += StrToDouble(StrReplace(cells[size_t(p)], ",", ""));
  return doc->m_nShowCount;
}

std::vector<std::string> CForthView::ComputeTotals() {
  CVyDoc* doc = GetDoc();
  if (!doc) return {};
  // Only screen totals are kept. Printed ones depend on the page and are worked out at each call.
  if (!m_bPrinting && m_bTotalsValid) return m_screenTotals;
  const int n = doc->m_nShowCount;
  std::vector<double> sums(static_cast<size_t>(n), 0.0);
  std::vector<std::string> texts(static_cast<size_t>(n));
  int first = 0, last = doc->GetRowCount();
  if (m_bPrinting) {
    // The scroll offset is the first row of the page. With offset 40 and 20 rows a page, a page
    // sum covers rows 40 to 59 and a running total rows 0 to 59; with 50 rows in the document both
    // end at row 49.
    const int start = GetScrollOffsetY();
    last = std::min(last, start + GetRowsPerPage(true));
    first = doc->m_Entry.m_bPageSum ? start : 0;
  }
  for (int r = first; r < last; ++r) AccumulateRow(r, sums);
  // Sums are plain text without commas and with up to six decimals, so that they can be read back
  // as numbers.
  auto sumText = [&sums](int p) { return StrReplace(NumToStr(sums[size_t(p)], 0, 0, 6), ",", ""); };
  for (int p = 0; p < n; ++p) texts[size_t(p)] = sumText(p);
  // Computed columns take their formulas over the totals, as one more row.
  CCaculateChild eval;
  std::vector<int> positions;
  std::vector<std::string> formulas;
  if (doc->PrepareFormulas(&eval, positions, formulas) && !positions.empty()) {
    // CalcRowFormulas works on a row of the document, so the totals are lent to it as a last row
    // and taken off again. A formula amount / quantity over quantities 2 and 3 and amounts 10 and
    // 30 thus gives 40 / 5 = 8, not the 5 + 10 of the single rows. The marks grow and shrink with
    // the rows to keep both lists the same length.
    doc->m_Rows.push_back(texts);
    doc->m_RowMarks.emplace_back();
    const int row = doc->GetRowCount() - 1;
    doc->CalcRowFormulas(&eval, positions, formulas, row);
    texts = doc->m_Rows.back();
    texts.resize(size_t(n));
    doc->m_Rows.pop_back();
    doc->m_RowMarks.pop_back();
  }
  // A summed column may have a formula as well; its sum replaces what the formula made of the
  // totals row.
  for (int p = 0; p < n; ++p)
    if (TotalFlag(p) == 1) texts[size_t(p)] = sumText(p);
  if (!m_bPrinting) {
    m_screenTotals = texts;
    m_bTotalsValid = true;
  }
  return texts;
}

void CForthView::CollectColumnNeeds(bool printing, std::vector<vygrid::ColumnNeed>& needs) {
  CThirdView::CollectColumnNeeds(printing, needs);
  CVyDoc* doc = GetDoc();
  if (!doc || m_nFormFootRows <= 0) return;
  // The totals of the whole form: a page's are never longer.
  const bool was = m_bPrinting;
  // With printing off, ComputeTotals takes all rows and may use or fill the screen's stored texts.
  // The flag is put back at once because the measuring and drawing code depends on it.
  m_bPrinting = false;
  const std::vector<std::string> texts = ComputeTotals();
  m_bPrinting = was;
  const int half = std::max(1, TextExtent(2, printing, "T")) / 2;
  for (int p = 0; p < doc->m_nShowCount && p < int(texts.size()); ++p) {
    if (!TakesPart(p) || TotalFlag(p) == 0) continue;
    const size_t i = size_t(doc->m_ShowIndex[size_t(p)]);
    const std::string text = NumToStr(StrToDouble(texts[size_t(p)]), 0, doc->m_ColMinDec[i], doc->m_ColMaxDec[i]);
    // The margin follows the width of a "T": at 9 units half is 4, so a text of 50 needs 50 + 8 +
    // 2 = 60.
    needs.push_back({p, p, TextExtent(2, printing, text) + 2 * half + 2});
  }
}

void CForthView::DrawFormFoot(wxDC& dc) { DrawTotalCells(ComputeTotals(), dc); }

void CForthView::DrawTotalCells(const std::vector<std::string>& texts, wxDC& dc) {
  CVyDoc* doc = GetDoc();
  if (!doc) return;
  for (int p = 0; p < doc->m_nShowCount && p < int(texts.size()); ++p) {
    if (!TakesPart(p) || TotalFlag(p) == 0) continue;
    const size_t i = size_t(doc->m_ShowIndex[size_t(p)]);
    // The totals arrive unformatted and get the column's own decimals here, by the same call as in
    // CollectColumnNeeds, so the measured text is the drawn one.
    const std::string text =
        NumToStr(StrToDouble(texts[size_t(p)]), 0, doc->m_ColMinDec[i], doc->m_ColMaxDec[i]);
    DrawAreaNoteText(0, p, dc, text, "RIGHT", "FORMFOOT", 0);
  }
}

void CForthView::DrawTotals(wxDC& dc) {
  CVyDoc* doc = GetDoc();
  if (!doc) return;
  std::vector<bool> part;
  for (int p = 0; p < doc->m_nShowCount; ++p) part.push_back(TakesPart(p));
  // Widths are cut to the shown count so that they run parallel to the part flags; a negative
  // answer means no column takes the label.
  std::vector<int> widths(doc->m_ShowWidth.begin(), doc->m_ShowWidth.begin() + std::min<size_t>(
                                                                                   doc->m_ShowWidth.size(),
                                                                                   size_t(doc->m_nShowCount)));
  const int col = vygrid::TotalsLabelColumn(widths, part);
  if (col < 0) return;
  const std::string label = vygrid::TotalsLabel(doc->m_Entry.m_bPageSum != 0, m_bPrinting, widths[size_t(col)]);
  DrawAreaNoteText(0, col, dc, label, "MID", "FORMFOOT", 0);
}

void CForthView::DrawFootLines(wxDC& dc) {
  CVyDoc* doc = GetDoc();
  if (!doc) return;
  const uint32_t c = m_PageSet.FormLine;
  // The colour has red in its lowest byte, then green, then blue.
  dc.SetPen(wxPen(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), GridPenWidth()));
  for (int p = 0; p < doc->m_nShowCount; ++p)
    if (TakesPart(p)) DrawFootColumnLine(p, dc);
}

void CForthView::DrawFootColumnLine(int position, wxDC& dc) {
  if (m_bOverprint || position < 0) return;
  const int top = GetRowTop(0, "FORMFOOT"), bottom = GetRowTop(1, "FORMFOOT");
  // Both edges of the column are drawn, so neighbouring columns draw their common line twice at
  // the same x.
  for (int k : {position, position + 1}) {
    const int x = GetCellX(k, m_bPrinting, "TEXT", 0);
    dc.DrawLine(x, top, x, bottom);
  }
}

void CForthView::RedrawFormFoot() {
  if (!m_pWnd) return;
  m_pWnd->Refresh();
}

// --- Commands ---

bool CForthView::IsCommandEnabled(int command) {
  // Commands handled in RunCommand are listed here too; one missing here is left to the base class
  // to enable.
  switch (command) {
    case 57600:
    case 57601:
    case 57609:
    case 43408: return true;
    default: return CThirdView::IsCommandEnabled(command);
  }
}

bool CForthView::RunCommand(int command) {
  switch (command) {
    // Reopening can delete this view, so nothing of it may be touched after the call.
    case 57600: ReopenForm(this, false); return true;
    case 57601: ReopenForm(this, true); return true;
    case 57609: FilePrintPreview(); return true;
    case 43408:
      // Set before the preview, which draws by it; OnEndPrintPreview clears it, so the next plain
      // preview is a full one.
      m_bOverprint = true;
      FilePrintPreview();
      return true;
    default: return CThirdView::RunCommand(command);
  }
}

void CForthView::FilePrintPreview() {
  CVyMainFrm* main = MainFrame();
  auto* frame = dynamic_cast<CFormChildFrm*>(GetFrame());
  CVyApp* app = GetApp();
  // The state of each bar is noted before any is hidden: template box, edit bar, tool bar and
  // status bar, in this order. OnEndPrintPreview reads the same four places.
  m_barsShown[0] = app && app->IsTemplateBoxVisible();
  m_barsShown[1] = main && main->GetOutBox() && main->GetOutBox()->IsBarShown();
  m_barsShown[2] = frame && frame->GetFrameToolBar() && frame->GetFrameToolBar()->IsShown();
  m_barsShown[3] = frame && frame->GetFrameStatusBar() && frame->GetFrameStatusBar()->IsShown();
  if (app) app->ShowTemplateBox(false);
  if (main && main->GetOutBox()) main->GetOutBox()->ShowBar(false);
  if (frame) {
    if (frame->GetFrameToolBar()) frame->GetFrameToolBar()->Hide();
    if (frame->GetFrameStatusBar()) frame->GetFrameStatusBar()->Hide();
    frame->Layout();
  }
  MakePrintLayout()->Preview(main);
  // The bars come back as soon as Preview returns, so they stay hidden just for the length of that
  // call.
  OnEndPrintPreview();
}

void CForthView::OnEndPrintPreview() {
  CVyMainFrm* main = MainFrame();
  auto* frame = dynamic_cast<CFormChildFrm*>(GetFrame());
  if (CVyApp* app = GetApp(); app && m_barsShown[0]) app->ShowTemplateBox(true);
  if (main && main->GetOutBox() && m_barsShown[1]) main->GetOutBox()->ShowBar(true);
  if (frame) {
    if (frame->GetFrameToolBar()) frame->GetFrameToolBar()->Show(m_barsShown[2]);
    if (frame->GetFrameStatusBar()) frame->GetFrameStatusBar()->Show(m_barsShown[3]);
    frame->Layout();
  }
  m_bOverprint = false;
  // Scroll sizes are worked out last, when the frame has its final layout and the overprint flag
  // is off.
  UpdateScrollSizes(true);
}

void CForthView::ReopenForm(CForthView* view, bool fetch) {
  CVyDoc* doc = view->GetDoc();
  if (!doc) return;
  // Entry and template are fetched before closing, as the document and the view may be gone
  // afterwards. The entry is a copy for that reason, and the weak reference turns null if the
  // document is deleted.
  const CVyFormEntry entry = doc->m_Entry;
  auto* templ = dynamic_cast<CVyDocTemplate*>(doc->GetDocumentTemplate());
  wxWeakRef<wxDocument> alive(doc);
  wxCommandEvent close(wxEVT_MENU, vyid::ToMenuId(formid::ID_FILE_CLOSE));
  doc->ProcessEvent(close);
  // The question before closing may keep the document: then nothing opens.
  if (alive && !alive->GetViewsVector().empty()) return;
  if (!templ || !entry.m_bAllowed || !(fetch || !entry.m_bFetchOnly)) return;
  if (templ->OpenForm(entry, fetch, true, false))
    if (CVyApp* app = GetApp()) app->ShowTemplateBox(false);
}
