// Cards on paper and on the screen: a card printed into a PDF file and
// rendered at 300 dpi, the card view in a window, and the card's print setup
// dialog.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyPrintLayout.h"
#include "forms/CardPrintSettings.h"
#include "forms/wx/CardDoc.h"
#include "forms/wx/CardPrint.h"
#include "forms/wx/CardPrintSetupDlg.h"
#include "forms/wx/CardView.h"
#include "platform/paths/Paths.h"
#include "platform/text/wx/WxText.h"
#include "res/FormIds.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/wx/DialogSteps.h"
#include "tests/support/PdfWords.h"

namespace {

using formtest::Press;
using formtest::Steps;

using namespace cardprintid;

bool Dark(const wxImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.GetWidth() || y >= img.GetHeight()) return false;
  return img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 384;
}
// A dark pixel in the row y within [x0, x1] / in the column x within [y0, y1].
bool DarkInRow(const wxImage& img, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (Dark(img, x, y)) return true;
  return false;
}
bool DarkInColumn(const wxImage& img, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (Dark(img, x, y)) return true;
  return false;
}
bool DarkIn(const wxImage& img, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (DarkInRow(img, y, x0, x1)) return true;
  return false;
}

// With VY_SHOTS set, a copy of a picture is kept there for a look.
void Keep(const wxImage& img, const char* name) {
  if (const char* dir = std::getenv("VY_SHOTS")) img.SaveFile(wxString(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

bool HavePdfToPpm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// The first page of the PDF at 300 dpi.
wxImage Render300(const std::string& pdf) {
  const std::string out = vy::NativePath(pdf) + ".page";
  const std::string cmd = "pdftoppm -r 300 -png -singlefile '" + vy::NativePath(pdf) + "' '" + out + "'";
  if (std::system(cmd.c_str()) != 0) return wxImage();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  return wxImage(out + ".png", wxBITMAP_TYPE_PNG);
}

// Tenths of a millimetre in pixels at 300 dpi.
int Px(double tenths) { return int(tenths * 300.0 / 254.0 + 0.5); }

// A card of two framed boxes under a caption: 400 x 400 units.
void FillCard(CVyCardLayout& layout) {
  layout.m_Title.SetCaption(100, "客户卡片");
  CVyCardItem upper, lower;
  upper.Set("ABCD", {0, 0, 400, 200}, {1, 1, 1, 1}, 1, 1, 1, CVyCardItem::kAlignCentre, 0, 2, 2, 1);
  lower.Set("WXYZ", {0, 200, 400, 400}, {1, 1, 1, 1}, 0, 1, 1, CVyCardItem::kAlignLeft, 0, 2, 2, 1);
  layout.m_Items = {upper, lower};
}

class CardWindowTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    SetPrinterMinMargins(0, 0);
    VyPrintData().SetPaperId(wxPAPER_A4);
  }
};

TEST_F(CardWindowTest, PrintedCardLandsWhereTheLayoutPutsIt) {
  if (!HavePdfToPpm()) GTEST_SKIP() << "pdftoppm is not installed";
  CVyCardLayout layout;
  FillCard(layout);
  const std::string pdf = vy::test::TempDir() + "/card.pdf";
  CVyCardPrintJob job(layout, false);
  ASSERT_TRUE(job.PrintToPdf(pdf));
  const wxImage page = Render300(pdf);
  ASSERT_TRUE(page.IsOk());
  Keep(page, "card-print.png");
  EXPECT_NEAR(page.GetWidth(), Px(2100), 1);
  // The screen card (770 x 450 pixels inside its margins) enlarged evenly:
  // its width fills the 1700 tenths between the margins.
  const double k = 1700 / 770.0, sx = k * 770 / 400.0, sy = k * 450 / 500.0;
  const int left = Px(200), right = Px(200 + 400 * sx);
  const int titleBottom = Px(200 + 100 * sy);
  const int middle = Px(200 + 100 * sy + 200 * sy);  // between the boxes
  const int bottom = Px(200 + 500 * sy);
  const int upperMid = (titleBottom + middle) / 2, lowerMid = (middle + bottom) / 2;
  // Borders within a few pixels of their places, nothing just beside them.
  EXPECT_TRUE(DarkInRow(page, upperMid, left - 3, left + 3));
  EXPECT_FALSE(DarkInRow(page, upperMid, left + 8, left + 40));
  EXPECT_TRUE(DarkInRow(page, upperMid, right - 3, right + 3));
  EXPECT_TRUE(DarkInColumn(page, (left + right) / 4, titleBottom - 3, titleBottom + 3));
  EXPECT_TRUE(DarkInColumn(page, (left + right) / 4, middle - 3, middle + 3));
  EXPECT_TRUE(DarkInColumn(page, (left + right) / 4, bottom - 3, bottom + 3));
  EXPECT_FALSE(DarkInColumn(page, (left + right) / 4, bottom + 8, bottom + 60));
  // Texts: centred in the upper box, at the left of the lower one, and the
  // caption above.
  const int cx = (left + right) / 2;
  EXPECT_TRUE(DarkIn(page, cx - 60, upperMid - 20, cx + 60, upperMid + 20));
  EXPECT_TRUE(DarkIn(page, left + 5, lowerMid - 20, left + 120, lowerMid + 20));
  EXPECT_FALSE(DarkIn(page, cx - 60, lowerMid - 20, cx + 60, lowerMid + 20));
  EXPECT_TRUE(DarkIn(page, cx - 120, Px(200), cx + 120, titleBottom - 5));
}

// A card printed in full is the card of the screen enlarged: its cells keep
// their shape and its texts keep their size against the cells, however the
// paper differs from the screen. The overprint (above and below) keeps the
// paper's own geometry for the stationery.
TEST_F(CardWindowTest, PrintedCardKeepsTheProportionsOfTheScreenCard) {
  if (!vy::test::HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  // Two by two cells of 200 x 100 units under a caption of 50.
  CVyCardLayout layout;
  layout.m_Title.SetCaption(50, "卡片");
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      CVyCardItem cell;
      cell.Set(std::string(1, char('A' + col)) + char('1' + row), {col * 200, row * 100, col * 200 + 200, row * 100 + 100},
               {1, 1, 1, 1}, 1, 1, 1, CVyCardItem::kAlignCentre, 0, 2, 2, 1);
      layout.m_Items.push_back(cell);
    }
  layout.ComputeScreenScale();
  const double screenCol = 200 * layout.m_dScreenScaleX, screenRow = 100 * layout.m_dScreenScaleY;
  wxBitmap bmp(10, 10);
  wxMemoryDC dc(bmp);
  dc.SetFont(MakePrintFont(dc, layout.m_BodyFont.height, layout.m_BodyFont.weight, false, false,
                           layout.m_BodyFont.faceName));
  const double screenText = dc.GetTextExtent("A1").y;

  // Portrait and landscape A4, and a strip lower than the card is long.
  const struct {
    int width, length, landscape;
  } papers[] = {{2100, 2970, 0}, {2970, 2100, 1}, {2100, 1000, 0}};
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.width);
    layout.m_nPaperWidth = paper.width;
    layout.m_nPaperLength = paper.length;
    layout.m_nLandscape = paper.landscape;
    const std::string pdf = vy::test::TempDir() + "/proportions.pdf";
    CVyCardPrintJob job(layout, false);
    ASSERT_TRUE(job.PrintToPdf(pdf));
    const std::vector<vy::test::PdfWord> words = vy::test::PdfPageWords(pdf);
    const vy::test::PdfWord *a1 = vy::test::FindPdfWord(words, "A1"), *b1 = vy::test::FindPdfWord(words, "B1"),
                            *a2 = vy::test::FindPdfWord(words, "A2");
    ASSERT_TRUE(a1 && b1 && a2);
    const double col = b1->MidX() - a1->MidX(), row = a2->MidY() - a1->MidY();
    EXPECT_NEAR(row / col, screenRow / screenCol, 0.02 * screenRow / screenCol);
    // The text against its cell as on the screen (pango and pdftotext
    // measure a line's height a little differently).
    EXPECT_NEAR(a1->Height() / row, screenText / screenRow, 0.25 * screenText / screenRow);
    // The card fills the paper's width or its length between the margins.
    const double mmPerPoint = 25.4 / 72;
    const double cardWidth = 2 * col * mmPerPoint * 10, cardHeight = (row * 2 + row / 2) * mmPerPoint * 10;
    const double freeWidth = paper.width - 400, freeHeight = paper.length - 400;
    EXPECT_TRUE(std::abs(cardWidth - freeWidth) < 15 || std::abs(cardHeight - freeHeight) < 15)
        << cardWidth << " x " << cardHeight;
    EXPECT_LE(cardWidth, freeWidth + 15);
    EXPECT_LE(cardHeight, freeHeight + 15);
  }
  SetPrinterOrientation(false);
}

TEST_F(CardWindowTest, OverlayPrintLeavesOutBordersAndCaptions) {
  if (!HavePdfToPpm()) GTEST_SKIP() << "pdftoppm is not installed";
  CVyCardLayout layout;
  FillCard(layout);
  const std::string pdf = vy::test::TempDir() + "/overlay.pdf";
  CVyCardPrintJob job(layout, true);
  ASSERT_TRUE(job.PrintToPdf(pdf));
  const wxImage page = Render300(pdf);
  ASSERT_TRUE(page.IsOk());
  Keep(page, "card-overlay.png");
  const double sx = 1700 / 400.0, sy = 2570 / 500.0;
  const int left = Px(200), right = Px(200 + 400 * sx);
  const int titleBottom = Px(200 + 100 * sy), middle = Px(200 + 300 * sy), bottom = Px(200 + 500 * sy);
  const int upperMid = (titleBottom + middle) / 2, lowerMid = (middle + bottom) / 2;
  const int cx = (left + right) / 2;
  EXPECT_FALSE(DarkInRow(page, upperMid, left - 3, left + 3));
  EXPECT_FALSE(DarkInColumn(page, (left + right) / 4, titleBottom - 3, titleBottom + 3));
  EXPECT_TRUE(DarkIn(page, cx - 60, upperMid - 20, cx + 60, upperMid + 20));      // overlay 1
  EXPECT_FALSE(DarkIn(page, left + 5, lowerMid - 20, left + 120, lowerMid + 20));  // overlay 0
  EXPECT_FALSE(DarkIn(page, 0, 0, page.GetWidth() - 1, titleBottom - 5));          // the caption
}

TEST_F(CardWindowTest, LandscapeCardAndNarrowMargins) {
  if (!HavePdfToPpm()) GTEST_SKIP() << "pdftoppm is not installed";
  CVyCardLayout layout;
  FillCard(layout);
  layout.m_nLandscape = 1;
  layout.m_nPaperWidth = 2970;
  layout.m_nPaperLength = 2100;
  SetPrinterMinMargins(250, 0);
  Messages().Push(Ans::Ok);
  const std::string pdf = vy::test::TempDir() + "/landscape.pdf";
  CVyCardPrintJob job(layout, false);
  ASSERT_TRUE(job.PrintToPdf(pdf));
  // The last side found too small is named; the card is printed anyway.
  ASSERT_EQ(Messages().Texts(), std::vector<std::string>{"右边纸边距太小！"});
  EXPECT_EQ(VyPrintData().GetOrientation(), wxLANDSCAPE);
  const wxImage page = Render300(pdf);
  ASSERT_TRUE(page.IsOk());
  EXPECT_NEAR(page.GetWidth(), Px(2970), 1);
  EXPECT_NEAR(page.GetHeight(), Px(2100), 1);
  // Margins less the printer's offset: the left border at 200 - 250 < 0 is
  // off the page, the right one at (200 - 250) + 2570.
  const int right = Px(-50 + 2570);
  const double sy = 2570 / 770.0 * 450 / 500.0;  // the card's width fills the paper's
  const int mid = Px(200 + 100 * sy + 100 * sy);
  EXPECT_TRUE(DarkInRow(page, mid, right - 3, right + 3));
  SetPrinterMinMargins(0, 0);
  SetPrinterOrientation(false);
}

// A card document of kind 192 with one view in a frame of its own.
class CTestCardDoc : public CVyCardDoc {
 public:
  CTestCardDoc() {
    m_nDocKind = 192;
    m_Entry.m_sName = "客户卡片";
    FillCard(m_Layout);
  }
  int GetCardParam(int) override { return 100; }
};

TEST_F(CardWindowTest, CardViewDrawsTheLayoutAndKeepsItsScreenAfterAPrint) {
  CVyCardPrintSettings stored;
  stored.m_nCardKey = 1921;
  stored.m_sTitle = "用户卡片";
  stored.m_nScreenWidth = 600;
  stored.m_nScreenHeight = 400;
  ASSERT_TRUE(stored.Save(GetLocalDb()));

  auto* doc = new CTestCardDoc;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "card", wxDefaultPosition, wxSize(700, 500));
  auto* view = new CVyCardView;
  view->m_nCardNo = 1;
  view->SetDocument(doc);
  view->SetFrame(frame);
  ASSERT_TRUE(view->OnCreate(doc, 0));
  frame->Show();
  view->OnUpdate(nullptr);
  CVyCardLayout& layout = doc->m_Layout;
  EXPECT_EQ(layout.m_nCardKey, 1921);
  EXPECT_EQ(layout.m_Title.m_sText, "用户卡片");
  EXPECT_EQ(layout.m_nScreenWidth, 600);
  EXPECT_DOUBLE_EQ(layout.m_dScreenScaleX, (600 - 20) / 400.0);
  EXPECT_DOUBLE_EQ(layout.m_dScreenScaleY, (400 - 20) / 500.0);
  EXPECT_EQ(doc->FindCardView(1), view);
  EXPECT_EQ(doc->FindCardView(2), nullptr);

  // The grid's editing commands and save as text are greyed.
  for (int id : {57634, 57637, 57643, 43007, 43401}) {
    wxUpdateUIEvent u(id);
    u.Enable(true);
    view->ProcessEvent(u);
    EXPECT_FALSE(u.GetEnabled()) << id;
  }
  SetSaveAsTextSheet([](CVyDoc&) {});
  wxUpdateUIEvent text(formid::ID_SAVE_AS_TEXT);
  text.Enable(true);
  doc->ProcessEvent(text);
  EXPECT_FALSE(text.GetEnabled());
  SetSaveAsTextSheet(nullptr);
  // No header rows: no document properties even with the sheet installed.
  SetDocPropertySheet([](CVyDoc&) {});
  wxUpdateUIEvent props(formid::ID_DOC_PROPERTIES);
  props.Enable(true);
  doc->ProcessEvent(props);
  EXPECT_FALSE(props.GetEnabled());
  SetDocPropertySheet(nullptr);

  auto draw = [&] {
    wxBitmap bmp(600, 400);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    view->OnDraw(&dc);
    dc.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage();
  };
  const wxImage before = draw();
  Keep(before, "card-view.png");
  const int titleBottom = 10 + int(100 * 380 / 500.0);
  EXPECT_TRUE(DarkInRow(before, titleBottom + 40, 9, 11));     // left border
  EXPECT_TRUE(DarkInRow(before, titleBottom + 40, 589, 591));  // right border
  EXPECT_TRUE(DarkInColumn(before, 100, titleBottom - 1, titleBottom + 1));

  // A print does not move the screen drawing.
  ASSERT_TRUE(view->PrintCardToPdf(vy::test::TempDir() + "/view.pdf", false));
  const wxImage after = draw();
  EXPECT_TRUE(DarkInRow(after, titleBottom + 40, 9, 11));
  EXPECT_TRUE(DarkInColumn(after, 100, titleBottom - 1, titleBottom + 1));

  view->OnClose(true);
  delete view;
  delete doc;
  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
}

TEST_F(CardWindowTest, PrintSetupDialogKeepsPaperMarginsAndFontsPerKey) {
  // A key with no rows: the defaults; A4 landscape, margins and a body font.
  {
    CVyCardLayout layout;
    layout.m_nCardKey = 1921;
    layout.m_Title.SetCaption(30, "客户卡片");
    CVyCardPrintSetupDlg* seen = nullptr;
    bool defaults = false;
    Steps s;
    s.steps = {[&] {
                 for (wxWindow* w : wxTopLevelWindows)
                   if (auto* d = dynamic_cast<CVyCardPrintSetupDlg*>(w); d && d->IsModal()) seen = d;
                 if (!seen) return false;
                 defaults = seen->m_paper->GetValue() == vy::ToWx("2100 x 2970 A4纸") && seen->m_portrait->GetValue() &&
                            seen->m_margins[0]->GetValue() == "200";
                 seen->m_landscape->SetValue(true);
                 seen->m_margins[0]->ChangeValue("150");
                 seen->m_chooseFont = [](VyFontChoice& f, uint32_t& c) {
                   f.face = "黑体";
                   f.height = 15;
                   c = 0x0000FF;
                   return true;
                 };
                 seen->ChooseFont(false);
                 Press(seen, IDC_OK);
                 return true;
               }};
    s.Start(50);
    ASSERT_TRUE(layout.PageSetup());
    EXPECT_TRUE(defaults);
    EXPECT_EQ(layout.m_nLandscape, 1);
    EXPECT_EQ(layout.m_nPaperWidth, 2970);
    EXPECT_EQ(layout.m_nPaperLength, 2100);
    EXPECT_EQ(layout.m_nPrintLeft, 150);
    EXPECT_EQ(layout.m_BodyFont.faceName, "黑体");
    EXPECT_EQ(layout.m_BodyFont.height, 20);
    EXPECT_EQ(layout.m_nBodyColor, 0x0000FFu);
    EXPECT_EQ(layout.m_nScreenWidth, 790);
  }
  // Reopened: the A4 entry again; a typed paper becomes custom; a refused
  // paper keeps the dialog open.
  {
    CVyCardLayout layout;
    layout.m_nCardKey = 1921;
    bool a4 = false, landscape = false;
    std::vector<std::string> shown;
    Steps s;
    CVyCardPrintSetupDlg* seen = nullptr;
    s.steps = {[&] {
                 for (wxWindow* w : wxTopLevelWindows)
                   if (auto* d = dynamic_cast<CVyCardPrintSetupDlg*>(w); d && d->IsModal()) seen = d;
                 if (!seen) return false;
                 a4 = seen->m_paper->GetValue() == vy::ToWx("2100 x 2970 A4纸");
                 landscape = seen->m_landscape->GetValue();
                 seen->m_paper->SetValue("A4");
                 Messages().Push(Ans::Ok);
                 Press(seen, IDC_OK);
                 shown = Messages().Texts();
                 seen->m_portrait->SetValue(true);
                 seen->m_paper->SetValue("1000x1500");
                 Press(seen, IDC_OK);
                 return true;
               }};
    s.Start(50);
    ASSERT_TRUE(layout.PageSetup());
    EXPECT_TRUE(a4);
    EXPECT_TRUE(landscape);
    EXPECT_EQ(shown, std::vector<std::string>{"未录入有效的纸张宽度！"});
    EXPECT_EQ(layout.m_nPaperWidth, 1000);
    EXPECT_EQ(layout.m_nPaperLength, 1500);
  }
  {
    CVyCardPrintSetupDlg dlg(nullptr);
    dlg.m_settings.m_nCardKey = 1921;
    wxString paper;
    Steps s;
    s.steps = {[&] {
      if (!dlg.IsModal()) return false;
      paper = dlg.m_paper->GetValue();
      Press(&dlg, wxID_CANCEL);
      return true;
    }};
    s.Start(50);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(paper, vy::ToWx("1000 x 1500 自定义"));
  }
  // Another key keeps its own.
  CVyCardPrintSettings other;
  other.m_nCardKey = 1922;
  other.Load(GetLocalDb());
  EXPECT_EQ(other.m_nPaperWidth, 2100);
  EXPECT_EQ(other.m_nLeft, 200);
}

}  // namespace
