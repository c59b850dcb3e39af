/*
 * Renders list pages into bitmaps and checks by the darkness of single dots and areas that the
 * ruling and texts land where the page settings put them. Settings are kept in a database under a
 * print id, so each test runs on a scratch data folder with its own database. A test fills the
 * list, hands list and database to a CVyListPrinter and calls Render; row and page counts are read
 * after that. Most pages use ten dots to the millimetre, so coordinates are tenths of a
 * millimetre.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/combobox.h>

#include <cstdlib>
#include <memory>

#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyListCtrl.h"
#include "controls/wx/VyListPrint.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// A list whose print title comes from its own print id.
class PrintedList : public CVyListCtrl {
 public:
  explicit PrintedList(wxWindow* parent) : CVyListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 300)) {
    InitList();
    InsertColumns({100, 300, 100}, {"户号", "户名", "电费"});
    // The mask limits the change to the alignment, so the title and width set just above stay as
    // they are.
    SetColumn(2, [] {
      wxListItem c;
      c.SetMask(wxLIST_MASK_FORMAT);
      c.SetAlign(wxLIST_FORMAT_RIGHT);
      return c;
    }());
  }
  bool GetPrintInfo(int* id, std::string* title) const override {
    *id = 4711;
    *title = "用户电费清单";
    return true;
  }
  void Fill(int n) {
    // Odd rows get a short name and even rows a long one; the amounts run 10.50, 20.50 and so on.
    for (int i = 1; i <= n; ++i)
      AppendItem({vy::Format("%04d", i), i % 2 ? "张三" : "李四收费户", vy::Format("%d.50", i * 10)});
  }
};

class ListPrintTest : public testing::Test {
 protected:
  void SetUp() override {
    // The order counts: the data folder must be there before the first connection, and the
    // database must be created through the master connection before db can open it.
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    master.Close();
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(db.ExecSQL("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))"));
    dlg = new wxDialog(nullptr, wxID_ANY, "print");
    list = new PrintedList(dlg);
  }
  void TearDown() override {
    dlg->Destroy();
    db.Close();
  }

  // Page `page` at one dot per tenth of a millimetre (A4: 2100 x 2970).
  wxImage Render(CVyListPrinter& p, int page, int w = 2100, int h = 2970, wxSize mm = wxSize()) {
    // With no size given, ten dots make a millimetre: 2100 x 2970 dots become 210 x 297 mm.
    if (mm == wxSize()) mm = wxSize(w / 10, h / 10);
    wxBitmap bmp(w, h, 24);
    {
      // The block ends the DC before the bitmap is converted, since a bitmap should not be read
      // while a DC still has it selected.
      wxMemoryDC dc(bmp);
      // A new bitmap has undefined contents; without the white ground the dark counts would mean
      // nothing.
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      EXPECT_TRUE(p.RenderPage(dc, page, wxSize(w, h), mm));
    }
    return bmp.ConvertToImage();
  }
  static bool Dark(const wxImage& img, int x, int y) {
    return img.GetRed(x, y) < 128 && img.GetGreen(x, y) < 128 && img.GetBlue(x, y) < 128;
  }
  static bool DarkNear(const wxImage& img, int x, int y, int d = 2) {
    // Looks a few dots to either side, for positions that come out of scaling and may be rounded
    // differently.
    for (int i = x - d; i <= x + d; ++i)
      if (Dark(img, i, y)) return true;
    return false;
  }
  static int DarkIn(const wxImage& img, const wxRect& r) {
    int n = 0;
    // GetBottom and GetRight give the last row and column inside the rectangle, so the count stops
    // just short of them.
    for (int y = r.y; y < r.GetBottom(); ++y)
      for (int x = r.x; x < r.GetRight(); ++x) n += Dark(img, x, y);
    return n;
  }
  void Keep(const wxImage& img, const char* name) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // Pictures are written only when VY_SHOTS names a folder; the checks do not depend on them.
    if (const char* dir = std::getenv("VY_SHOTS")) img.SaveFile(wxString::FromUTF8(dir) + "/" + name, wxBITMAP_TYPE_PNG);
  }

  // Declared before db so that it is destroyed after it: the folder outlasts the connection.
  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  CVyDatabase db;
  wxDialog* dlg = nullptr;
  PrintedList* list = nullptr;
};

}  // namespace

TEST_F(ListPrintTest, DefaultPageLandsOnItsMillimetres) {
  list->Fill(60);
  CVyListPrinter p;
  // Puts the list's print id and title into the settings; the id decides which stored settings
  // apply.
  ASSERT_TRUE(list->GetPrintTitle(&p.m_settings.printId, &p.m_settings.title));
  p.m_pList = list;
  p.m_pDb = &db;
  const wxImage page1 = Render(p, 1);
  Keep(page1, "list-page1.png");
  // From 2970 go 400 for margins, 120 for the title, 80 each for header, column titles and footer;
  // 2210 / 80 gives 27 whole rows. Sixty items then take 27 + 27 + 6, three pages.
  EXPECT_EQ(p.RowsPerPage(), 27);
  EXPECT_EQ(p.GetPageCount(), 3);
  // The grid begins 20 mm from the left and the top margin plus a title
  // row of 12 mm and a header row of 8 mm: at 40 mm.
  const int top = 200 + 120 + 80, bottom = top + 28 * 80;
  EXPECT_TRUE(Dark(page1, 200, top + 300)) << "the frame's left edge at 20 mm";
  EXPECT_FALSE(Dark(page1, 190, top + 300));
  EXPECT_TRUE(Dark(page1, 1000, top)) << "the frame's top";
  EXPECT_TRUE(Dark(page1, 1000, top + 80)) << "the line under the column titles";
  EXPECT_TRUE(Dark(page1, 1899, top + 300)) << "the right edge at 20 mm from the paper's edge";
  EXPECT_FALSE(Dark(page1, 1920, top + 300));
  EXPECT_TRUE(Dark(page1, 200 + 1700 / 5, top + 40)) << "columns of 100 : 300 : 100 fill the width";
  // The width between the margins is 1700, so the column lines are at 200 + 340 = 540 and 200 +
  // 1360 = 1560.
  EXPECT_TRUE(Dark(page1, 200 + 1700 * 4 / 5, top + 40));
  EXPECT_GT(DarkIn(page1, wxRect(300, 200, 1500, 120)), 200) << "the title";
  EXPECT_GT(DarkIn(page1, wxRect(200, bottom + 4, 600, 80)), 100) << "the footer line";
  EXPECT_EQ(DarkIn(page1, wxRect(0, 0, 2100, 200)), 0) << "nothing in the top margin";

  // The last page: 6 rows filled, the rest ruled and empty.
  const wxImage page3 = Render(p, 3);
  Keep(page3, "list-page3.png");
  // Inside the first column, clear of the ruling.
  auto rowInside = [&](int r) { return wxRect(210, top + (r + 1) * 80 + 10, 320, 60); };
  // The row number counts from 0 and the column titles take the first band, so row 5 begins at 400
  // + 6 * 80 = 880.
  EXPECT_GT(DarkIn(page3, rowInside(5)), 50) << "row 6 holds item 60";
  EXPECT_EQ(DarkIn(page3, rowInside(6)), 0) << "row 7 is empty";
  EXPECT_TRUE(Dark(page3, 1000, top + 27 * 80)) << "but still ruled";
}

TEST_F(ListPrintTest, StoredSettingsShapeThePage) {
  list->Fill(45);
  CVyListPageSettings s;
  s.printId = 4711;
  s.rowHeights[3] = 109;  // (2970 - 400 - 120 - 80 - 80 - 109) / 109 = 20 rows
  s.header = "单位：一所\r\n日期：2005年";
  s.footer = "%0-%1%";
  // Saved under the id the printer is given below; the page takes its shape from what is stored,
  // as no other setting is passed to p.
  s.Save(&db);
  CVyListPrinter p;
  list->GetPrintTitle(&p.m_settings.printId, &p.m_settings.title);
  p.m_pList = list;
  p.m_pDb = &db;
  const wxImage page = Render(p, 3);
  Keep(page, "list-header-page3.png");
  // The second header line costs 80: (2181 - 80) / 109 gives 19 rows, and 45 items still need
  // three pages.
  EXPECT_EQ(p.RowsPerPage(), 19) << "two header lines take a row more";
  EXPECT_EQ(p.GetPageCount(), 3);
  const int top = 200 + 120 + 2 * 80;
  EXPECT_TRUE(Dark(page, 1000, top)) << "the grid begins below both header lines";
  // At 400, where the grid would begin with a single header line.
  EXPECT_FALSE(Dark(page, 1000, top - 80));

  // Too short a paper prints nothing.
  s.paperHeight = 900;
  s.Save(&db);
  CVyListPrinter q;
  q.m_settings.printId = 4711;
  q.m_pList = list;
  q.m_pDb = &db;
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  wxBitmap bmp(100, 100);
  wxMemoryDC dc(bmp);
  EXPECT_FALSE(q.RenderPage(dc, 1, wxSize(100, 100), wxSize(10, 10)));
  EXPECT_EQ(vy::test::Messages().Texts().back(), "纸张长度太小！");
}

TEST_F(ListPrintTest, LandscapeAndAnotherResolution) {
  list->Fill(12);
  CVyListPageSettings s;
  s.printId = 4711;
  s.orientation = 1;
  s.Save(&db);
  CVyListPrinter p;
  list->GetPrintTitle(&p.m_settings.printId, &p.m_settings.title);
  p.m_pList = list;
  p.m_pDb = &db;
  // Width and height are swapped to match the landscape setting; the printer turns its own paper
  // size likewise, as the next check shows.
  const wxImage page = Render(p, 1, 2970, 2100);
  Keep(page, "list-landscape.png");
  EXPECT_EQ(p.m_nPaperWidth, 2970);
  EXPECT_TRUE(Dark(page, 2769, 600)) << "the right edge 20 mm inside a 297 mm page";


  // At another resolution (300 dots per inch) the frame lands on the same
  // millimetres.
  const wxImage fine = Render(p, 1, 3508, 2480, wxSize(297, 210));
  Keep(fine, "list-300dpi.png");
  // About 1.18 dots for each tenth of a millimetre. The edge at 2770 falls on dot 3271, and 2790
  // on 3295, well outside the two dots DarkNear allows.
  const double k = 3508.0 / 2970.0;
  EXPECT_TRUE(DarkNear(fine, int(2770 * k), 700));
  EXPECT_FALSE(DarkNear(fine, int(2790 * k), 700));
  EXPECT_TRUE(DarkNear(fine, int(200 * k), 700));
  EXPECT_FALSE(DarkNear(fine, int(180 * k), 700));
}

TEST_F(ListPrintTest, MarginsBelowThePrintersMinimumAreNamed) {
  list->Fill(3);
  CVyListPrinter p;
  list->GetPrintTitle(&p.m_settings.printId, &p.m_settings.title);
  p.m_pList = list;
  p.m_pDb = &db;
  // The side margins are 200 and fall below 250, while top and bottom at 200 clear the 100.
  SetPrinterMinMargins(250, 100);  // left and right too small: the last one found is named
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  Render(p, 1);
  // The minimum is not held by p, so it is put back for the tests that follow.
  SetPrinterMinMargins(0, 0);
  ASSERT_EQ(vy::test::Messages().Texts().size(), 1u);
  EXPECT_EQ(vy::test::Messages().Texts()[0], "右边纸边距太小！") << "a warning: the page still prints";
}

TEST_F(ListPrintTest, PageSetupDialogStoresWhatDiffers) {
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    auto* paper = wxDynamicCast(d->FindWindow(vyid::IDC_PS_PAPER), wxComboBox);
    seen.push_back(vy::FromWx(paper->GetValue()));
    // No width can be read from this text, so OK must give a message and leave the dialog open for
    // the second try.
    paper->SetValue("纸");
    vy::test::Messages().Push(vy::ui::Answer::Ok);
    vytest::Press(d, vyid::IDC_PS_OK);
    seen.push_back(d->IsModal() ? "open" : "closed");
    paper->SetValue(vy::ToWx("1840 x 2600 16开"));
    wxDynamicCast(d->FindWindow(vyid::IDC_PS_LANDSCAPE), wxRadioButton)->SetValue(true);
    // The quote makes the box undo the whole text, so the title stays the one the dialog opened
    // with.
    wxDynamicCast(d->FindWindow(vyid::IDC_PS_TITLE), wxTextCtrl)->SetValue(vy::ToWx("清单'一"));
    vytest::Press(d, vyid::IDC_PS_OK);
  });
  CVyListPageSetupDlg dlg(nullptr);
  dlg.m_settings.printId = 4711;
  dlg.m_settings.title = "用户电费清单";
  dlg.m_pDb = &db;
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"2100 x 2970", "open"}));
  EXPECT_EQ(vy::test::Messages().Texts().back(), "未录入有效的纸张宽度！");
  // Starts with nothing but the id, so the values checked below come from Load and not from the
  // dialog.
  CVyListPageSettings r;
  r.printId = 4711;
  ASSERT_TRUE(r.Load(&db));
  EXPECT_EQ(r.title, "用户电费清单") << "the title box refuses the quote";
  EXPECT_EQ(r.orientation, 1);
  // The paper was entered as 1840 x 2600; with landscape chosen the two sides are stored the other
  // way round.
  EXPECT_EQ(r.paperWidth, 2600) << "landscape: the page as printed";
  EXPECT_EQ(r.paperHeight, 1840);
  EXPECT_EQ(ListPaperText(1840, 2600), "1840 x 2600") << "reopening shows 16开 again";
}
