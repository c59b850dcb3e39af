// The parts of the card layout that need a device or a window.
#include <wx/dc.h>

#include <algorithm>
#include <cmath>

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
}  // namespace

void CVyCardItem::Draw(wxDC& dc, const VyLogFont& font, uint32_t colour, bool overlayPrinting, int pen) const {
  // VyLogFont heights here are already in device dots.
  const VyCardRect& r = m_Rect;
  if (!overlayPrinting) {
    dc.SetPen(wxPen(*wxBLACK, pen));
    for (const VyCardLine& l : BorderLines(r, pen)) dc.DrawLine(l.x1, l.y1, l.x2, l.y2);
  }
  if (overlayPrinting && m_nOverlay == 0) return;
  dc.SetFont(MakePrintFont(dc, std::max(1, std::abs(font.height)), font.weight, font.italic, font.underline,
                           font.faceName));
  dc.SetTextForeground(ToColour(colour));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const int fontHeight = dc.GetCharHeight();
  for (const VyCardTextLine& t : TextLines(r, pen, fontHeight)) {
    if (t.strip.Width() <= 0 || t.strip.Height() <= 0) continue;
    const wxRect strip(t.strip.left, t.strip.top, t.strip.Width(), t.strip.Height());
    wxDCClipper clip(dc, strip);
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

void CVyCardLayout::Draw(wxDC& dc, bool overlay) {
  const bool printing = m_bPrinting;
  int minX = 0, minY = 0;
  if (printing) GetPrinterMinMargins(&minX, &minY);
  const VyCardDevice d = printing ? PrintDevice(minX, minY) : ScreenDevice();
  const int pen = printing ? std::max(1, m_nPrintPen) : 1;
  const bool overlayPrinting = overlay && printing;
  auto scaled = [&d](VyLogFont f) {
    f.height = int(std::lround(f.height * d.fontFactor));
    return f;
  };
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
