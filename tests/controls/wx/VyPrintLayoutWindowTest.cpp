/*
 * Draws a print layout into memory bitmaps and checks where the dark pixels fall, then opens the
 * print preview and closes it from a timer. Overprint builds the layout that both tests use,
 * RenderLayout draws its first page, and Ink measures the marks within a region. Fields are placed
 * in tenths of a millimetre, so the same checks can run at two resolutions.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/prntbase.h>
#include <wx/timer.h>

#include <cstdlib>

#include "controls/wx/VyPrintLayout.h"
#include "platform/text/wx/WxText.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

wxImage RenderLayout(CVyPrintLayout& layout, int w, int h, wxSize mm) {
  wxBitmap bmp(w, h, 24);
  {
    // The inner block ends the DC's life before ConvertToImage, so the bitmap is no longer
    // selected into it when it is read.
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    EXPECT_TRUE(layout.RenderPage(dc, 1, wxSize(w, h), mm));
  }
  return bmp.ConvertToImage();
}

// The box holding every dark pixel of a region.
wxRect Ink(const wxImage& img, const wxRect& area) {
  // The bounds start inside out, so the first dark pixel sets them. If none is found, r stays left
  // of l and an empty rectangle is returned.
  int l = area.GetRight(), t = area.GetBottom(), r = area.x, b = area.y;
  for (int y = area.y; y <= area.GetBottom(); ++y)
    for (int x = area.x; x <= area.GetRight(); ++x)
      if (img.GetRed(x, y) < 128) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  return r < l ? wxRect() : wxRect(wxPoint(l, t), wxPoint(r, b));
}

CVyPrintLayout Overprint() {
  CVyPrintLayout layout;
  CVyPrintField name;
  name.number = 1, name.name = "户名", name.text = "张三", name.x = 500, name.y = 400, name.fontHeight = 40;
  layout.AddField(name);
  CVyPrintField own;
  own.number = 1000, own.name = "XYZ", own.text = "ignored", own.x = 1200, own.y = 1000, own.fontHeight = 40;
  layout.AddField(own);
  CVyPrintField lines;
  // Seven bytes at a width of 2 make four lines: AB, 12, 34 and 5.
  lines.number = 3, lines.text = "AB12345", lines.width = 2, lines.x = 300, lines.y = 2000, lines.fontHeight = 40;
  layout.AddField(lines);
  return layout;
}

}  // namespace

// A field lands on its tenths of a millimetre whatever the resolution.
TEST(PrintLayoutWindow, FieldsLandAtTheirPlaces) {
  CVyPrintLayout layout = Overprint();
  // 1.0 gives a page of 2100 x 2970 dots. 300 / 254.0 is 300 dpi, as an inch has 254 tenths of a
  // millimetre, and gives 2480 x 3507.
  for (double dotsPerTenth : {1.0, 300 / 254.0}) {
    const int w = int(2100 * dotsPerTenth), h = int(2970 * dotsPerTenth);
    const wxImage page = RenderLayout(layout, w, h, wxSize(210, 297));
    if (const char* dir = std::getenv("VY_SHOTS"); dir && dotsPerTenth == 1.0) {
      if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
      page.SaveFile(wxString::FromUTF8(dir) + "/layout.png", wxBITMAP_TYPE_PNG);
    }
    auto at = [&](int x, int y) { return wxPoint(int(x * dotsPerTenth), int(y * dotsPerTenth)); };
    const wxRect a = Ink(page, wxRect(at(450, 350), at(1000, 700)));
    ASSERT_FALSE(a.IsEmpty()) << dotsPerTenth;
    // Glyphs do not fill their cell to the edge, so the ink may start a little off the given
    // point; the tolerance grows with the resolution.
    EXPECT_NEAR(a.x, at(500, 0).x, 8 * dotsPerTenth) << "left end at x";
    EXPECT_NEAR(a.y, at(0, 400).y, 30 * dotsPerTenth) << "top of the line at y";
    EXPECT_FALSE(Ink(page, wxRect(at(1150, 950), at(1600, 1300))).IsEmpty()) << "a user field prints its name";
    // Four lines of two bytes around y = 2000: the middle one's top at y.
    const wxRect ls = Ink(page, wxRect(at(250, 1500), at(800, 2600)));
    ASSERT_FALSE(ls.IsEmpty());
    EXPECT_LT(ls.y, at(0, 2000).y - 100 * dotsPerTenth) << "earlier lines above y";
    EXPECT_GT(ls.GetBottom(), at(0, 2000).y + 100 * dotsPerTenth) << "later lines below";
    EXPECT_TRUE(Ink(page, wxRect(at(0, 0), at(2099, 300))).IsEmpty());
  }
}

TEST(PrintLayoutWindow, PreviewShowsTheJob) {
  CVyPrintLayout layout = Overprint();
  int seen = 0;
  wxTimer closer;
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* f = wxDynamicCast(w, wxPreviewFrame)) {
        ++seen;
        f->Close();
        return;
      }
  });
  // Started before Preview because it is what closes the frame. It repeats, so a tick that comes
  // before the frame exists does no harm.
  closer.Start(50);
  EXPECT_TRUE(layout.Preview(nullptr));
  closer.Stop();
  EXPECT_EQ(seen, 1);
}
