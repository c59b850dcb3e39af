/*
 * Checks the print settings and layout rules, first as pure calculations and then through a real
 * table. Page settings turn into numbered rows that hold only what differs from the defaults, and
 * Save and Load carry these rows through SysCsTab. Print fields pack their position and font into
 * one value string, and they share the table with the paper size of their print item. The database
 * tests use a fixture that creates a fresh year database for each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "controls/VyListPrint.h"
#include "controls/VyPrintField.h"
#include "controls/VyPrintLayout.h"
#include "tests/support/TestSupport.h"

namespace {
// A year database with its SysCsTab.
class PrintDb : public testing::Test {
 protected:
  // The database is created over a first connection, which is closed before db connects to it by
  // name. CSVAL is 200 characters wide, and the refused save below depends on that width.
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    master.Close();
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(db.ExecSQL("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))"));
  }
  // Closes the connection while the data folder still exists, since dir_ is destroyed only after
  // TearDown.
  void TearDown() override { db.Close(); }
  // The condition goes into the SQL as it is, so callers have to quote their own text values.
  int Count(const std::string& where) { return GetSqlInt(&db, "Select Count(*) From SysCsTab Where " + where); }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  CVyDatabase db;
};
}  // namespace

TEST(ListPageRules, DefaultsStoreOnlyTheTexts) {
  CVyListPageSettings s;
  EXPECT_EQ(s.fonts[0].faceName, "黑体");
  EXPECT_EQ(s.fonts[0].height, 22);
  EXPECT_EQ(s.fonts[1].faceName, "楷体_GB2312");
  EXPECT_EQ(s.fonts[3].faceName, "宋体");
  // With nothing changed only the three texts give rows; fonts, paper and orientation are left out
  // because they equal their defaults.
  const auto rows = s.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (std::pair<int, std::string>(12, "   第 %0/%1 页")));
  s.orientation = 1;
  s.fonts[3].weight = 700;
  s.fonts[2].faceName = "宋体";
  // Three changes add three rows. The hundreds digit of a font row is the font's index plus one
  // here: 313 belongs to fonts[2], 404 to fonts[3].
  const auto more = s.Rows();
  ASSERT_EQ(more.size(), 6u) << "orientation, the body weight and the footer face";
  EXPECT_EQ(more[3], (std::pair<int, std::string>(50, "1")));
  EXPECT_EQ(more[4], (std::pair<int, std::string>(313, "宋体"))) << "fonts in order, fields in order";
  EXPECT_EQ(more[5], (std::pair<int, std::string>(404, "700")));
}

TEST(ListPageRules, RowsPagesAndPageTexts) {
  CVyListPageSettings s;
  // 2970 - 200 - 200 - 120 - 80 - 80 - 80 = 2210 for rows of 80.
  EXPECT_EQ(ListRowsPerPage(s, 1, 1), 27);
  // The second header line takes another 80, so 2130 / 80 leaves 26 whole rows.
  EXPECT_EQ(ListRowsPerPage(s, 2, 1), 26) << "two header lines reserve two rows";
  // The fixed parts need 760 of these 700, and the negative rest has to give 0 rows, not a
  // negative count.
  s.paperHeight = 700;
  EXPECT_EQ(ListRowsPerPage(s, 1, 1), 0) << "too short for one row";
  s.paperHeight = 2970;
  // A body row height of 0 must give 0 rows and not a division by zero.
  s.rowHeights[3] = 0;
  EXPECT_EQ(ListRowsPerPage(s, 1, 1), 0);
  // A partly filled page counts in full: 45 rows at 20 a page need 3 pages, 40 need exactly 2.
  EXPECT_EQ(ListPageCount(45, 20), 3);
  EXPECT_EQ(ListPageCount(40, 20), 2);
  EXPECT_EQ(ListPageCount(0, 20), 1) << "an empty list prints one page";
  EXPECT_EQ(ExpandPageText("   第 %0/%1 页", 1, 3), "   第 1/3 页");
  // %0 is the page and %1 the page count. A lone % at the end is dropped, %% prints one %, and an
  // unknown %y loses only its % sign.
  EXPECT_EQ(ExpandPageText("%0-%1%", 2, 3), "2-3");
  EXPECT_EQ(ExpandPageText("100%%x%y", 1, 1), "100%xy");
  EXPECT_EQ(SplitLines(""), (std::vector<std::string>{""}));
  // Only CR LF ends a line; a single LF stays inside the text.
  EXPECT_EQ(SplitLines("a\r\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb"), (std::vector<std::string>{"a\nb"}));
  // Each width gets its share of the total: 100 * 1700 / 400 = 425 and 300 * 1700 / 400 = 1275. A
  // total of 0 leaves the widths at 0.
  EXPECT_EQ(ScaleColumnWidths({100, 300}, 1700), (std::vector<int>{425, 1275}));
  EXPECT_EQ(ScaleColumnWidths({0, 0}, 1700), (std::vector<int>{0, 0}));
}

TEST(ListPageRules, PaperTexts) {
  EXPECT_EQ(ListPaperText(1840, 2600), "1840 x 2600");
  EXPECT_EQ(ListPaperText(1000, 1000), "1000 x 1000 自定义");
  int w = 1, h = 2;
  // Spaces in front and a paper name behind the numbers are accepted.
  EXPECT_TRUE(ParseListPaperText(" 1840 x 2600 16开 ", &w, &h));
  EXPECT_EQ(w, 1840);
  EXPECT_EQ(h, 2600);
  EXPECT_TRUE(ParseListPaperText("2000", &w, &h));
  EXPECT_EQ(w, 2000);
  EXPECT_EQ(h, 2600) << "no further number keeps the height";
  EXPECT_FALSE(ParseListPaperText("A4", &w, &h));
  EXPECT_FALSE(ParseListPaperText("+2100 x 2970", &w, &h)) << "does not begin with exactly the number";

  struct Case {
    const char* paper;
    PageSetupError e;
  } cases[] = {{"2100 x 2970 A4纸", PageSetupError::None},
               {"纸", PageSetupError::NoWidth},
               {"400 x 2970", PageSetupError::PaperTooSmall},
               {"2100 x 499", PageSetupError::PaperTooSmall},
               {"600 x 2970", PageSetupError::WidthVsMargins},
               {"2100 x 600", PageSetupError::HeightVsMargins}};
  for (const Case& c : cases) {
    // Fresh settings for each case, so a paper size taken over from one text cannot affect the
    // next. The margins take 800 in each direction, so 600 passes the minimum size but leaves no
    // room to print.
    CVyListPageSettings s;
    s.margins[0] = s.margins[2] = 400;
    s.margins[1] = s.margins[3] = 400;
    EXPECT_EQ(CheckListPageSetup(c.paper, &s), c.e) << c.paper;
  }
  EXPECT_STREQ(PageSetupErrorText(PageSetupError::NoWidth), "未录入有效的纸张宽度！");
}

TEST_F(PrintDb, ListPageSettingsRoundTrip) {
  CVyListPageSettings s;
  s.printId = 815;
  // The apostrophe must survive the way through the SQL text and back.
  s.title = "操作员's 列表";
  s.header = "第一行\r\n第二行";
  s.paperWidth = 1840, s.paperHeight = 2600;
  s.colours[0] = 0x0000FF;
  s.fonts[0].faceName = "宋体";
  s.Save(&db);
  s.Save(&db);  // saving twice replaces the rows
  // Seven rows: three texts, paper width and height, one colour and one font face.
  EXPECT_EQ(Count("Cs=9002 And CsN=815"), 7);

  CVyListPageSettings r;
  r.printId = 815;
  ASSERT_TRUE(r.Load(&db));
  EXPECT_EQ(r.title, s.title);
  EXPECT_EQ(r.header, s.header);
  EXPECT_EQ(r.paperWidth, 1840);
  EXPECT_EQ(r.paperHeight, 2600);
  EXPECT_EQ(r.colours[0], 0x0000FFu);
  EXPECT_EQ(r.fonts[0].faceName, "宋体");
  // The height was never stored because it equals the default, so it has to come from the defaults
  // of r.
  EXPECT_EQ(r.fonts[0].height, 22);

  // A refused row (a header wider than CsVal) keeps the saved settings whole.
  CVyListPageSettings wide = s;
  wide.title = "新标题";
  wide.header = std::string(300, 'h');
  // The refused row brings up a message, and its answer must be queued before Save is called.
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  wide.Save(&db);
  EXPECT_FALSE(db.InTransaction());
  CVyListPageSettings kept;
  kept.printId = 815;
  ASSERT_TRUE(kept.Load(&db));
  // The new title would have fitted, but it is undone together with the refused header because all
  // rows are saved in one transaction.
  EXPECT_EQ(kept.title, s.title);
  EXPECT_EQ(kept.header, s.header);
  EXPECT_EQ(Count("Cs=9002 And CsN=815"), 7);

  // Landscape A4: only the orientation row of paper and orientation.
  CVyListPageSettings l;
  l.printId = 816;
  l.orientation = 1;
  l.Save(&db);
  EXPECT_EQ(Count("Cs=9002 And CsN=816 And CsNa='50' And CsVal='1'"), 1);
  EXPECT_EQ(Count("Cs=9002 And CsN=816 And (CsNa='30' Or CsNa='31')"), 0);
  CVyListPageSettings lr;
  lr.printId = 816;
  ASSERT_TRUE(lr.Load(&db));
  EXPECT_EQ(lr.paperWidth, 2970) << "the page as printed";
  EXPECT_EQ(lr.paperHeight, 2100);

  // Without stored rows Load still succeeds and leaves the caller's values alone.
  CVyListPageSettings never;
  never.printId = 999;
  never.title = "caller's title";
  ASSERT_TRUE(never.Load(&db));
  EXPECT_EQ(never.title, "caller's title");
  EXPECT_EQ(never.paperWidth, 2100);
}

TEST(PrintFieldRules, SplitAndPlaceLines) {
  EXPECT_EQ(SplitPrintText("户号12345", 4), (std::vector<std::string>{"户号", "1234", "5"}));
  // Widths count bytes and an ideograph takes two. After 户 one byte is left, too little for 号, so
  // the line ends early and no character is cut in half.
  EXPECT_EQ(SplitPrintText("户号12345", 3), (std::vector<std::string>{"户", "号1", "234", "5"}));
  EXPECT_EQ(SplitPrintText("abc", 1), (std::vector<std::string>{"ab", "c"})) << "width 1 counts as 2";
  // Width 0 means the text is not split at all.
  EXPECT_EQ(SplitPrintText("abc", 0), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(SplitPrintText("", 4), (std::vector<std::string>{""}));
  // The block of lines is centred on y: the first top is 100 - 2 * 10 / 2 = 90. For two lines of
  // 11 it is 100 - 11 / 2 = 95 in whole numbers.
  EXPECT_EQ(PrintLineTops(100, 3, 10), (std::vector<int>{90, 100, 110})) << "the middle line's top at y";
  EXPECT_EQ(PrintLineTops(100, 2, 11), (std::vector<int>{95, 106}));
  CVyPrintField f;
  f.name = "户名";
  f.text = "张三";
  EXPECT_EQ(f.PrintedText(), "张三");
  f.number = 1000;
  EXPECT_EQ(f.PrintedText(), "户名") << "user fields print their name";
}

TEST(PrintFieldRules, StoredValue) {
  CVyPrintField f;
  f.ParseValue("120 340 20 700 1 21 黑体");
  EXPECT_EQ(f.x, 120);
  EXPECT_EQ(f.y, 340);
  EXPECT_EQ(f.fontHeight, 20);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.italic, 1);
  // The sixth number holds two settings: the last digit of 21 is the underline, the digits before
  // it the width 2. In the same way 30 below means width 3 without underline.
  EXPECT_EQ(f.underline, 1);
  EXPECT_EQ(f.width, 2);
  EXPECT_EQ(f.faceName, "黑体");
  EXPECT_EQ(f.FormatValue(), "120 340 20 700 1 21 黑体");
  CVyPrintField g;
  g.ParseValue("5 6");
  EXPECT_EQ(g.x, 5);
  EXPECT_EQ(g.y, 6);
  EXPECT_EQ(g.fontHeight, 16) << "the rest keep their defaults";
  EXPECT_EQ(g.faceName, "宋体");
  CVyPrintField h;
  h.ParseValue("1 2 3 4 0 30");
  EXPECT_EQ(h.width, 3);
  EXPECT_EQ(h.faceName, "宋体") << "no face after the sixth number";
}

TEST_F(PrintDb, FieldsAndPaperOfAPrintItem) {
  int w = 2100, hgt = 2970;
  // A missing row returns false and leaves the sizes passed in unchanged.
  EXPECT_FALSE(LoadPaperSizeRow(77, &db, &w, &hgt));
  EXPECT_EQ(w, 2100);
  ASSERT_TRUE(SavePaperSizeRow(77, &db, 1840, 2600));
  ASSERT_TRUE(SavePaperSizeRow(77, &db, 1840, 2600));
  // Saving twice leaves one row. The paper size sits at CsN 0 of the print item, the fields at
  // their own numbers.
  EXPECT_EQ(Count("Cs=77 And CsN=0"), 1);
  ASSERT_TRUE(LoadPaperSizeRow(77, &db, &w, &hgt));
  EXPECT_EQ(w, 1840);
  EXPECT_EQ(hgt, 2600);

  CVyPrintField a;
  a.number = 2, a.name = "户号", a.x = 100, a.y = 200, a.width = 8;
  CVyPrintField b;
  b.number = 1000, b.name = "自定义's", b.x = 300;
  // Saved with the higher number first, so the order checked below cannot come from the order of
  // insertion.
  ASSERT_TRUE(b.Save(77, &db));
  ASSERT_TRUE(a.Save(77, &db));
  CVyPrintField r;
  // Load returns 1 for a field that was found and 0 for a number without a row.
  EXPECT_EQ(r.Load(77, 2, &db), 1);
  EXPECT_EQ(r.name, "户号");
  EXPECT_EQ(r.width, 8);
  EXPECT_EQ(r.Load(77, 5, &db), 0);
  std::vector<CVyPrintField> fields;
  EXPECT_EQ(LoadPrintFieldRows(77, fields, &db), 2) << "the paper row is no field";
  EXPECT_EQ(fields[0].number, 2) << "in CsN order";
  EXPECT_EQ(fields[1].name, "自定义's");
  EXPECT_EQ(fields[1].x, 300);
}
