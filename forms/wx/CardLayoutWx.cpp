// The parts of the card layout that need a device or a window.
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "forms/CardLayout.h"
#include "forms/CardPrintSettings.h"
#include "forms/wx/CardPrint.h"
#include "forms/wx/CardPrintSetupDlg.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

namespace {
wxColour ToColour(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// VyLogFont heights here are already in device dots.
wxFont CardFont(const wxDC& dc, const VyLogFont& font) {
  return MakePrintFont(dc, std::max(1, std::abs(font.height)), font.weight, font.italic, font.underline,
                       font.faceName);
}

VyLogFont Scaled(VyLogFont f, const VyCardDevice& d) {
  f.height = int(std::lround(f.height * d.fontFactor));
  return f;
}

// What the item's text needs in the font it is drawn with.
VyCardNeed Measure(wxDC& dc, const CVyCardItem& it, int pen) {
  VyCardNeed need;
  if (it.m_sText.empty()) return need;
  int widest = 0;
  for (const std::string& line : it.Lines())
    if (!line.empty()) widest = std::max(widest, dc.GetTextExtent(vy::ToWx(line)).x);
  need.width = it.NeededWidth(widest, pen);
  need.height = it.NeededHeight(dc.GetCharHeight(), pen);
  return need;
}
}  // namespace

void CVyCardItem::Draw(wxDC& dc, const VyLogFont& font, uint32_t colour, bool overlayPrinting, int pen) const {
  // VyLogFont heights here are already in device dots.
  const VyCardRect& r = m_Rect;
  if (!overlayPrinting) {
    dc.SetPen(wxPen(*wxBLACK, pen));
    for (const VyCardLine& l : BorderLines(r, pen)) dc.DrawLine(l.x1, l.y1, l.x2, l.y2);
  }
  if (overlayPrinting && m_nOverlay == 0) return;
  dc.SetFont(CardFont(dc, font));
  dc.SetTextForeground(ToColour(colour));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const int fontHeight = dc.GetCharHeight();
  for (const VyCardTextLine& t : TextLines(r, pen, fontHeight)) {
    if (t.strip.Width() <= 0 || t.strip.Height() <= 0) continue;
    const wxRect strip(t.strip.left, t.strip.top, t.strip.Width(), t.strip.Height());
    // Stationery has its own boxes at the places of the layout: a value
    // printed onto it runs on rather than being cut.
    std::optional<wxDCClipper> clip;
    if (!overlayPrinting) clip.emplace(dc, strip);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(strip);
    const wxString text = vy::ToWx(t.text);
    const int width = dc.GetTextExtent(text).x;
    int x = t.x;
    if (m_nAlign == kAlignRight) x -= width;
    if (m_nAlign != kAlignLeft && m_nAlign != kAlignRight) x -= width / 2;
    dc.DrawText(text, x, t.y);
  }
}

VyCardDevice CVyCardLayout::DrawDevice(wxDC& dc, bool overlay) {
  const bool printing = m_bPrinting;
  int minX = 0, minY = 0;
  if (printing) GetPrinterMinMargins(&minX, &minY);
  VyCardDevice d = printing ? PrintDevice(minX, minY) : ScreenDevice();
  // Overlay prints land in the boxes of the pre-printed form.
  if (overlay && printing) return d;
  const int pen = printing ? std::max(1, m_nPrintPen) : 1;
  const wxFont oldFont = dc.GetFont();
  // The screen scrolls to a card grown beyond its size; paper cannot, so
  // there the card is printed smaller, its texts with it, until it fits.
  for (int round = 0; round < 6; ++round) {
    dc.SetFont(CardFont(dc, Scaled(m_TitleFont, d)));
    const VyCardNeed title = Measure(dc, m_Title, pen);
    dc.SetFont(CardFont(dc, Scaled(m_BodyFont, d)));
    std::vector<VyCardNeed> items;
    items.reserve(m_Items.size());
    for (const CVyCardItem& it : m_Items) items.push_back(Measure(dc, it, pen));
    Fit(d, title, items);
    if (!printing) break;
    const double wide = d.axisX.Pos(m_Box.right) - d.axisX.Pos(m_Box.left);
    const double tall = d.axisY.Pos(m_Box.bottom) - d.axisY.Pos(m_Box.top - TitleHeight());
    const double room = std::min(wide > 0 ? int(m_Box.Width() * d.scaleX) / wide : 1.0,
                                 tall > 0 ? int((m_Box.Height() + TitleHeight()) * d.scaleY) / tall : 1.0);
    if (room >= 1.0) break;
    d.fontFactor *= room * 0.97;
  }
  if (oldFont.IsOk()) dc.SetFont(oldFont);
  return d;
}

VyCardRect CVyCardLayout::DrawnBox(wxDC& dc) {
  const VyCardDevice d = DrawDevice(dc, false);
  const VyCardRect title = TitleRect(d);
  VyCardRect box = ItemRect(m_Box, d, title);
  box.top = title.top;
  return box;
}

void CVyCardLayout::Draw(wxDC& dc, bool overlay) {
  const bool printing = m_bPrinting;
  const VyCardDevice d = DrawDevice(dc, overlay);
  const int pen = printing ? std::max(1, m_nPrintPen) : 1;
  const bool overlayPrinting = overlay && printing;
  auto scaled = [&d](const VyLogFont& f) { return Scaled(f, d); };
  const wxFont oldFont = dc.GetFont();
  const wxPen oldPen = dc.GetPen();
  const wxBrush oldBrush = dc.GetBrush();
  const wxColour oldText = dc.GetTextForeground();

  CVyCardItem title = m_Title;
  const VyCardRect titleRect = TitleRect(d);
  title.m_Rect = titleRect;
  title.Draw(dc, scaled(m_TitleFont), m_nTitleColor, overlayPrinting, pen);
  const VyLogFont body = scaled(m_BodyFont);
  for (const CVyCardItem& it : m_Items) {
    CVyCardItem placed = it;
    placed.m_Rect = ItemRect(it.m_Rect, d, titleRect);
    placed.Draw(dc, body, m_nBodyColor, overlayPrinting, pen);
  }
  if (oldFont.IsOk()) dc.SetFont(oldFont);
  dc.SetPen(oldPen);
  dc.SetBrush(oldBrush);
  dc.SetTextForeground(oldText);
}

bool CVyCardLayout::PreparePrint(CVyPrintInfo& info) {
  const bool landscape = m_nLandscape != 0;
  if (!SelectPrinterPaper(landscape ? m_nPaperLength : m_nPaperWidth, landscape ? m_nPaperWidth : m_nPaperLength)) {
    vy::ui::MessageBox("未安装打印机！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  SetPrinterOrientation(landscape);
  int minX = 0, minY = 0;
  GetPrinterMinMargins(&minX, &minY);
  const char* side = nullptr;
  if (m_nPrintLeft < minX) side = "左";
  if (m_nPrintTop < minY) side = "上";
  if (m_nPrintRight < minX) side = "右";
  if (m_nPrintBottom < minY) side = "下";
  if (side) vy::ui::MessageBox(std::string(side) + "边纸边距太小！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  // The factors come with the page's dots per tenth of a millimetre when
  // the job knows its device (SetPrintResolution).
  m_dMarginFactorX = m_dMarginFactorY = 1.0;
  ComputePrintScale();
  info.minPage = info.maxPage = 1;
  return true;
}

bool CVyCardLayout::PageSetup() {
  CVyCardPrintSetupDlg dlg(static_cast<wxWindow*>(GetMainWindowHandle()));
  dlg.m_settings.m_sTitle = m_Title.m_sText;
  dlg.m_settings.m_nScreenWidth = m_nScreenWidth;
  dlg.m_settings.m_nScreenHeight = m_nScreenHeight;
  dlg.m_settings.m_nCardKey = m_nCardKey;
  if (dlg.ShowModal() != wxID_OK) return false;
  TakeSettings(dlg.m_settings, true);
  return true;
}

bool CVyCardPrintJob::OnPreparePrinting(CVyPrintInfo& info) {
  m_layout.m_bKeepProportions = !m_bOverlay;
  if (!m_layout.PreparePrint(info)) return false;
  m_nPaperWidth = m_layout.m_nPaperWidth;
  m_nPaperHeight = m_layout.m_nPaperLength;
  return DoPreparePrinting(info);
}

void CVyCardPrintJob::OnBeginPrinting(wxDC&, CVyPrintInfo& info) {
  m_layout.SetPrintResolution(info.DotsPerTenthX(), info.DotsPerTenthY());
  m_layout.m_nPrintPen = m_layout.PrintPen(GetDeviceScale(true, info.pagePixels.x, info.pageMM.x));
}

void CVyCardPrintJob::OnPrint(wxDC& dc, CVyPrintInfo&) {
  m_layout.m_bPrinting = true;
  m_layout.Draw(dc, m_bOverlay);
  m_layout.m_bPrinting = false;
}
