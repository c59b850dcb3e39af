// Printing a report: the pages of the pagination, each printed as nine
// bands (the fixed rows at the top and bottom and the fixed columns at the
// left and right around the page's share of the body), also column by
// column or row by row with a copy of the fixed cells for every body
// column or row. The cell painters of the view draw in printer dots.
#include <wx/dc.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cmath>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/window/VybbPages.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/CommandIds.h"

namespace {

// Hands the print job's steps to the view.
class CVybbPrintJob : public CVyPrintLayout {
 public:
  explicit CVybbPrintJob(CVybbView& view) : view_(view) {}
  // The view goes first: it can refuse the job, and it fills in the page range. DoPreparePrinting
  // comes last, once range and paper size are both set.
  bool OnPreparePrinting(CVyPrintInfo& info) override {
    if (!view_.OnPreparePrinting(info)) return false;
    // The page as it lies: the sheet holds the paper turned while landscape.
    const VyIntPair paper = view_.GetDocument()->m_data.sizePaper;
    m_nPaperWidth = paper.first;
    m_nPaperHeight = paper.second;
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(wxDC& dc, CVyPrintInfo& info) override { view_.OnBeginPrinting(dc, info); }
  void OnPrint(wxDC& dc, CVyPrintInfo& info) override { view_.OnPrint(dc, info); }

 private:
  CVybbView& view_;
};

// Whole dots for a size in tenths of a millimetre at a scale in percent: 250 at 100 % with 2 dots
// a tenth is 500. The fraction is dropped for each size, so measuring and drawing must both add up
// these results and not convert a sum, or the bands would not meet.
int Dots(int units, int scale, double factor) { return int(std::max(0, units) * double(scale) * factor * 0.01); }

// Size arrays may be shorter than the counts; a missing size is 0, and PrintBlock passes over its
// row or column.
int SizeAt(const std::vector<int>& v, int i) { return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0; }

}  // namespace

// Settles before the job starts whether it can run, and sets the page range for OnPrint. Margins
// that are too small bring a message but do not stop it; no printer, no pages or more pages than
// an int holds do.
bool CVybbView::OnPreparePrinting(CVyPrintInfo& info) {
  CVybbData& d = m_doc->m_data;
  // The quotient ignores the lowest bit: 0 and 1 count as upright, 2 and 3 as landscape.
  const bool landscape = d.bIsRowFirst / 2 != 0;
  // The printer is given the paper upright.
  const int w = landscape ? d.sizePaper.second : d.sizePaper.first;
  const int h = landscape ? d.sizePaper.first : d.sizePaper.second;
  if (!SelectPrinterPaper(w, h)) {
    vy::ui::MessageBox("未安装打印机！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  int mx = 0, my = 0;
  GetPrinterMinMargins(&mx, &my);
  std::string sides;
  if (d.rectBound.left < mx) sides += "左";
  if (d.rectBound.top < my) sides += "上";
  if (d.rectBound.right < mx) sides += "右";
  if (d.rectBound.bottom < my) sides += "下";
  if (!sides.empty()) vy::ui::MessageBox(sides + "边纸边距太小！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  // first counts the pages side by side, second those down the sheet: 3 and 4 make 12. The product
  // is taken in 64 bits so that the limit test below sees the real number.
  const VyIntPair pages = m_doc->CountPages(m_doc->PrintFactor());
  m_doc->m_nColPages = pages.first;
  m_doc->m_nRowPages = pages.second;
  const int64_t count = int64_t(pages.first) * pages.second;
  if (count <= 0) {
    // Nothing to print is said, not left as a preview that never comes.
    VyRect4 body;
    vy::ui::MessageBox(m_doc->GetBodyRange(body)
                           ? "纸张去掉边距后已放不下固定行、栏，无法打印！请在“页面设置”中调整纸张、边距或固定行、栏。"
                           : "报表除固定行、栏外没有表体，无法打印！请增加行、栏，或在“页面设置”中减少固定行、栏。",
                       vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  if (count > INT32_MAX) return false;
  m_nPageCount = int(count);
  m_doc->m_nFirstColPage = m_doc->m_nFirstRowPage = 0;
  m_doc->m_nLastColPage = pages.first - 1;
  m_doc->m_nLastRowPage = pages.second - 1;
  info.minPage = 1;
  info.maxPage = m_nPageCount;
  SetPrinterOrientation(landscape);
  return true;
}

// Has to run before a page is drawn: the dots per tenth set here are what Dots and GetPrintArea
// multiply by.
void CVybbView::OnBeginPrinting(wxDC&, CVyPrintInfo& info) {
  m_doc->m_fPrtX = info.DotsPerTenthX();
  m_doc->m_fPrtY = info.DotsPerTenthY();
  m_nPrintUnit = GetDeviceScale(true, info.pagePixels.x, info.pageMM.x);
}

// False when the margins use up the paper; OnPrint then draws nothing on the page.
bool CVybbView::GetPrintArea(VyPixRect& area) const {
  const CVybbData& d = m_doc->m_data;
  const VyRect4& m = d.rectBound;
  const int64_t w = int64_t(d.sizePaper.first) - m.left - m.right, h = int64_t(d.sizePaper.second) - m.top - m.bottom;
  if (w <= 0 || h <= 0) return false;
  int mx = 0, my = 0;
  GetPrinterMinMargins(&mx, &my);
  const double fx = m_doc->m_fPrtX, fy = m_doc->m_fPrtY;
  // Positions count from the printer's first printable dot, not from the paper's edge, so the
  // smallest margin comes off: a left margin of 200 with 50 unprintable, at 2 dots a tenth, starts
  // at 300.
  const int x = int((m.left - mx) * fx), y = int((m.top - my) * fy);
  area = {x, y, x + int(w * fx), y + int(h * fy)};
  return true;
}

VyPixRect CVybbView::GetDrawArea(bool printing) const {
  VyPixRect area;
  if (printing) {
    GetPrintArea(area);
    return area;
  }
  return GetDataRect();
}

// Sums a half-open range, c0 to c1 - 1, cut to the sheet; callers pass equal ends for an axis they
// do not need and get 0. The cap of 1 << 28 (268,435,456) leaves room in an int to add several
// such results as positions.
wxSize CVybbView::SumDeviceSizes(int c0, int r0, int c1, int r1, bool printing) const {
  const CVybbData& d = m_doc->m_data;
  int64_t w = 0, h = 0;
  const int scale = m_doc->PrintFactor();
  for (int c = std::max(0, c0); c < c1 && c < d.nColNum; ++c)
    w += printing ? Dots(SizeAt(d.arColWidth, c), scale, m_doc->m_fPrtX) : ColumnPixels(c);
  for (int r = std::max(0, r0); r < r1 && r < d.nRowNum; ++r)
    h += printing ? Dots(SizeAt(d.arRowHeight, r), scale, m_doc->m_fPrtY) : RowPixels(r);
  return wxSize(int(std::min<int64_t>(w, 1 << 28)), int(std::min<int64_t>(h, 1 << 28)));
}

// In print this is the distance from the sheet's first cell, without m_printShift: band computes
// the shift from this offset, and PrintBlock adds the two together.
wxPoint CVybbView::GetCellOffset(int col, int row, bool printing) const {
  if (printing) {
    const wxSize s = SumDeviceSizes(0, 0, col, row, true);
    return wxPoint(s.x, s.y);
  }
  const VyPixRect r = GetCellRect(col, row);
  return wxPoint(r.l, r.t);
}

// Draws the cells c0 to c1 - 1 and r0 to r1 - 1 at their sheet offset plus m_printShift, which
// band sets just before. lastCols and lastRows mark a block that ends the table, so that
// DrawCellLines is told which column or row closes it; -1 matches none.
void CVybbView::PrintBlock(int c0, int r0, int c1, int r1, wxDC& dc, bool lastCols, bool lastRows) {
  const CVybbData& d = m_doc->m_data;
  const int rightLine = lastCols ? c1 - 1 : -1, bottomLine = lastRows ? r1 - 1 : -1;
  const int scale = m_doc->PrintFactor();
  const wxPoint o = GetCellOffset(c0, r0, true) + m_printShift;
  int y = o.y;
  for (int r = r0; r < r1; ++r) {
    const int h = Dots(SizeAt(d.arRowHeight, r), scale, m_doc->m_fPrtY);
    if (h <= 0) continue;
    int x = o.x;
    for (int c = c0; c < c1; ++c) {
      const int w = Dots(SizeAt(d.arColWidth, c), scale, m_doc->m_fPrtX);
      if (w <= 0) continue;
      const VyPixRect rect{x, y, x + w, y + h};
      const VyCellDrawInfo info = m_doc->GetCellDrawInfo(c, r);
      DrawCellContent(dc, c, r, rect, info.back, info, m_doc->GetCellShownText(c, r, true, true));
      DrawCellLines(dc, c, r, rect, rightLine, bottomLine, info);
      x += w;
    }
    y += h;
  }
}

void CVybbView::OnPrint(wxDC& dc, CVyPrintInfo& info) {
  const CVybbData& d = m_doc->m_data;
  VyPixRect area;
  VyRect4 body;
  if (!GetPrintArea(area) || !m_doc->GetBodyRange(body)) return;
  m_bPrinting = true;
  m_nPageNo = info.currentPage;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxSize lead = SumDeviceSizes(0, 0, body.left, body.top, true);
  const wxSize trail = SumDeviceSizes(body.right, body.bottom, d.nColNum, d.nRowNum, true);
  const VyIntPair page = m_doc->PageOfNumber(m_nPageNo);
  const VyRect4 range = m_doc->GetPageRange(page.first, page.second);
  // Bands: fixed, body, fixed; ends excluded.
  const int cols[3][2] = {{0, body.left}, {range.left, range.right}, {body.right, d.nColNum}};
  const int rows[3][2] = {{0, body.top}, {range.top, range.bottom}, {body.bottom, d.nRowNum}};
  // Without fixed columns at the right or fixed rows at the bottom, the body band is the one that
  // closes the table on that side.
  const bool noRight = body.right >= d.nColNum, noBottom = body.bottom >= d.nRowNum;
  // Moves a block so that its first cell lands on at: with the cell 900 dots into the sheet and
  // at.x 300, the shift is -600. Empty bands, as where there are no fixed columns, are dropped.
  auto band = [&](int c0, int c1, int r0, int r1, wxPoint at, bool lastCols, bool lastRows) {
    if (c1 <= c0 || r1 <= r0) return;
    m_printShift = at - GetCellOffset(c0, r0, true);
    PrintBlock(c0, r0, c1, r1, dc, lastCols, lastRows);
  };
  // Three column bands from x, the body band being columns b0 .. b1.
  auto acrossRow = [&](int i, int y, int x, int b0, int b1) {
    // With x 100, 60 dots of fixed columns and a body 500 wide, the bands start at 100, 160 and
    // 660.
    const int bodyW = SumDeviceSizes(b0, 0, b1, 0, true).x;
    const bool lastRows = i == 2 || (i == 1 && noBottom);
    band(cols[0][0], cols[0][1], rows[i][0], rows[i][1], {x, y}, false, lastRows);
    band(b0, b1, rows[i][0], rows[i][1], {x + lead.x, y}, noRight, lastRows);
    band(cols[2][0], cols[2][1], rows[i][0], rows[i][1], {x + lead.x + bodyW, y}, true, lastRows);
  };
  const int bodyH = SumDeviceSizes(0, range.top, 0, range.bottom, true).y;
  const int bandY[3] = {area.t, area.t + lead.y, area.t + lead.y + bodyH};
  if (m_doc->m_bColPrint) {
    // Every body column between its own copies of the fixed columns.
    for (int i = 0; i < 3; ++i) {
      int x = area.l;
      for (int c = range.left; c < range.right; ++c) {
        acrossRow(i, bandY[i], x, c, c + 1);
        // The next group starts after this one's column and the fixed columns on both sides: 80 +
        // 60 + 40 puts it 180 dots further on.
        x += SumDeviceSizes(c, 0, c + 1, 0, true).x + lead.x + trail.x;
      }
    }
  } else if (m_doc->m_bRowPrint) {
    // Every body row between its own copies of the fixed rows.
    int y = area.t;
    for (int r = range.top; r < range.bottom; ++r) {
      const int rowH = SumDeviceSizes(0, r, 0, r + 1, true).y;
      const int at[3] = {y, y + lead.y, y + lead.y + rowH};
      const int spans[3][2] = {{rows[0][0], rows[0][1]}, {r, r + 1}, {rows[2][0], rows[2][1]}};
      for (int i = 0; i < 3; ++i) {
        const bool lastRows = i == 2 || (i == 1 && noBottom);
        const int bodyW = SumDeviceSizes(range.left, 0, range.right, 0, true).x;
        band(cols[0][0], cols[0][1], spans[i][0], spans[i][1], {area.l, at[i]}, false, lastRows);
        band(range.left, range.right, spans[i][0], spans[i][1], {area.l + lead.x, at[i]}, noRight, lastRows);
        band(cols[2][0], cols[2][1], spans[i][0], spans[i][1], {area.l + lead.x + bodyW, at[i]}, true, lastRows);
      }
      y += rowH + lead.y + trail.y;
    }
  } else {
    for (int i = 0; i < 3; ++i) acrossRow(i, bandY[i], area.l, range.left, range.right);
  }
  m_printShift = wxPoint();
  // The panes may repaint between the pages of a preview.
  m_bPrinting = false;
}

wxFont CVybbView::PrintFont(wxDC& dc, const VyLogFont& f) const {
  // The sign of height is dropped and 0 becomes 1. Strikeout is set separately below, as it is not
  // among the arguments here.
  wxFont font = MakePrintFont(dc, std::max(1, std::abs(f.height)), f.weight, f.italic, f.underline, f.faceName);
  // The face the screen shows where the stored one is not installed.
  font.SetFaceName(ReportFont(f).GetFaceName());
  font.SetStrikethrough(f.strikeOut);
  return font;
}

// Serves both measuring and drawing: without pen or clip it returns the size alone. pen is the
// lower left corner of the text, hence pen->y - h, and is not moved here; the returned width tells
// how far the run reaches.
wxSize CVybbView::DrawPrintRun(wxDC& dc, wxPoint* pen, const VyPixRect* clip, const std::string& run,
                               const VyLogFont& font, uint32_t color, uint32_t back) {
  dc.SetFont(PrintFont(dc, font));
  const wxString s = vy::ToWx(run);
  wxCoord w = 0, h = 0;
  dc.GetTextExtent(s, &w, &h);
  if (!pen || !clip) return wxSize(w, h);
  const VyPixRect box = VyPixRect{pen->x, clip->t, pen->x + w, clip->b}.Intersect(*clip);
  if (box.Empty()) return wxSize(w, h);
  dc.SetPen(*wxTRANSPARENT_PEN);
  // Colours carry red in the lowest byte: 0x0000FF is red, 0xFF0000 blue.
  dc.SetBrush(wxBrush(wxColour(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF)));
  dc.DrawRectangle(box.l, box.t, box.Width(), box.Height());
  wxDCClipper clipper(dc, wxRect(box.l, box.t, box.Width(), box.Height()));
  dc.SetTextForeground(wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  dc.DrawText(s, pen->x, pen->y - h);
  return wxSize(w, h);
}

bool CVybbView::PrintToPdf(const std::string& path) {
  CVybbPrintJob job(*this);
  return job.PrintToPdf(path);
}

bool CVybbView::OnFilePrint(bool preview) {
  const CVybbData& d = m_doc->m_data;
  if (d.nRowNum <= 0 || d.nColNum <= 0) return false;
  CVybbPrintJob job(*this);
  if (!preview) return job.Print(ID_FILE_PRINT);
  // The frame's toolbar is hidden while the preview shows.
  CVybbChildFrm* frame = nullptr;
  for (wxWindow* w = GetParent(); w && !frame; w = w->GetParent()) frame = dynamic_cast<CVybbChildFrm*>(w);
  wxToolBar* bar = frame ? frame->m_pToolBar : nullptr;
  // A bar that was already hidden is not shown afterwards. When shown is true there is a frame
  // too, since bar comes from it.
  const bool shown = bar && bar->IsShown();
  if (shown) frame->ShowBar(bar, false);
  const bool ok = job.Preview(frame);
  if (shown && frame) frame->ShowBar(bar, true);
  return ok;
}

// --- The frame's commands ---------------------------------------------------------

namespace {

bool HasCells(const CVybbWxDoc* doc) { return doc && doc->m_data.nRowNum > 0 && doc->m_data.nColNum > 0; }
// A format command's rule: cells, and not read-only.
bool CanFormat(const CVybbWxDoc* doc) { return HasCells(doc) && !doc->m_bReadOnly; }

}  // namespace

// False means the id is not one of these four. A command refused for lack of cells or for a
// read-only report still returns true, so it counts as handled.
bool OnSizePrintCommand(CVybbChildFrm& frame, int id) {
  if (id != rptid::ID_ROW_COL_SIZE && id != ID_FILE_PAGE_SETUP && id != ID_FILE_PRINT && id != rptid::ID_FILE_PRINT_PREVIEW)
    return false;
  CVybbView* pane = dynamic_cast<CVybbView*>(wxWindow::FindFocus());
  // The focus may be in a pane of another report; the command then goes to this frame's own pane.
  if (!pane || pane->GetDocument() != frame.m_pDoc) pane = frame.Pane();
  // Accelerators fire greyed commands too: the rules again.
  if (!pane || !HasCells(frame.m_pDoc)) return true;
  if (id == rptid::ID_ROW_COL_SIZE) {
    if (CanFormat(frame.m_pDoc)) pane->OnRowHeightsColumnWidths();
  } else if (id == ID_FILE_PAGE_SETUP) {
    pane->OnFilePageSetup();
  } else {
    pane->OnFilePrint(id == rptid::ID_FILE_PRINT_PREVIEW);
  }
  return true;
}

bool OnSizePrintUpdate(CVybbChildFrm& frame, wxUpdateUIEvent& e, int id) {
  if (id == rptid::ID_ROW_COL_SIZE) {
    e.Enable(CanFormat(frame.m_pDoc));
    return true;
  }
  // Printing and its settings serve read-only reports too.
  if (id == ID_FILE_PAGE_SETUP || id == ID_FILE_PRINT || id == rptid::ID_FILE_PRINT_PREVIEW) {
    e.Enable(HasCells(frame.m_pDoc));
    return true;
  }
  return false;
}
