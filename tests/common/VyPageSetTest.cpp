/*
 * Exercises loading, saving and comparing print settings, which are keyed by a kind number and a
 * template text. One setting is spread over three tables: VYPAGESET for the page, VYFONT for four
 * fonts and FIELDWIDTH for the column widths. Load starts from defaults, lets the application's
 * hook adjust them and takes over what is stored; Save replaces the stored rows as one unit. The
 * hook is shared by the whole process, so the fixture clears it after each test.
 */
#include "common/VyPageSet.h"

#include "common/VyDatabase.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

class PageSet : public YearDbTest {
 protected:
  // The base SetUp has to run first, because it opens db, on which the tables are then created.
  void SetUp() override {
    YearDbTest::SetUp();
    ASSERT_TRUE(CVyPageSet::CreatePageSetTables(&db));
    ASSERT_TRUE(CVyPageSet::CreateFontTable(&db));
  }
  void TearDown() override {
    // Without this the hook set by one test would still change the defaults seen by later ones.
    SetPrintDefaultsHook(nullptr);
    YearDbTest::TearDown();
  }
  int Count(const char* table) { return GetSqlInt(&db, std::string("Select Count(*) From ") + table); }
};

TEST_F(PageSet, DefaultsWithTheApplicationsAdjustment) {
  // Changes PageRow only for kind 7 with template "0", which shows that both parts of the key
  // reach the hook. Without it PageRow is 25.
  SetPrintDefaultsHook([](CVyPageSet& s, int kind, const std::string& tmpl) {
    if (kind == 7 && tmpl == "0") s.PageRow = 40;
  });
  CVyPageSet set;
  // A leftover width, to show that Load empties the list when no widths are stored instead of
  // keeping the old ones.
  set.m_Widths = {5};
  set.Load(&db, 7, "0");
  EXPECT_EQ(set.PageRow, 40);
  EXPECT_EQ(set.PageWidth, 2100);
  EXPECT_EQ(set.PageCopies, 1);
  EXPECT_TRUE(set.m_Widths.empty());
  EXPECT_EQ(set.m_sFieldMode, "0");
  EXPECT_EQ(set.m_Fonts[0].height, -29);
  EXPECT_EQ(set.m_Fonts[0].faceName, "黑体");
  EXPECT_EQ(set.m_Fonts[1].faceName, "楷体_GB2312");
  EXPECT_EQ(set.m_Fonts[2].faceName, "宋体");
  EXPECT_EQ(set.m_Fonts[2].charSet, 134);
}

TEST_F(PageSet, LandscapeIsStoredInPortraitOrder) {
  CVyPageSet set;
  set.PageCopies = 0;
  set.PageWidth = 2970;
  set.PageLength = 2100;
  set.m_Fonts[2].italic = true;
  // The quote would end the SQL text early, so Save can only succeed if it escapes the name.
  set.m_Fonts[3].faceName = "it's";
  set.m_Widths = {80, 120, 0};
  ASSERT_TRUE(set.Save(&db, 3, "12"));
  // The stored pair is swapped, 2970 x 2100 becoming 2100 x 2970, and Load swaps it back. Code
  // reading the table directly sees the portrait order.
  EXPECT_EQ(GetSqlInt(&db, "Select PageWidth From VYPAGESET Where nFlag=3"), 2100);
  EXPECT_EQ(GetSqlInt(&db, "Select PageLength From VYPAGESET Where nFlag=3"), 2970);
  CVyPageSet back;
  back.Load(&db, 3, "12");
  EXPECT_EQ(back.PageWidth, 2970);
  EXPECT_EQ(back.PageLength, 2100);
  EXPECT_FALSE(back != set);
  back.m_sFieldMode = "other";
  EXPECT_TRUE(back == set);  // the template is no part of the comparison
  back.m_Widths.push_back(1);
  EXPECT_TRUE(back != set);
}

TEST_F(PageSet, SavingTwiceKeepsOneSetting) {
  CVyPageSet set;
  set.m_Widths = {1, 2};
  ASSERT_TRUE(set.Save(&db, 3, "0"));
  // A different number of widths shows that the old rows are removed: appending would leave 2 + 3
  // = 5 rows, but 3 are expected.
  set.m_Widths = {4, 5, 6};
  ASSERT_TRUE(set.Save(&db, 3, "0"));
  // Saving kind 4 must leave the rows of kind 3 alone; the counts below look at kind 3 only.
  ASSERT_TRUE(set.Save(&db, 4, "0"));
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From VYPAGESET Where nFlag=3"), 1);
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From VYFONT Where nFlag=3"), 4);
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From FIELDWIDTH Where nFlag=3"), 3);
  CVyPageSet back;
  back.Load(&db, 3, "0");
  EXPECT_EQ(back.m_Widths, (std::vector<int>{4, 5, 6}));
}

TEST_F(PageSet, FaceNamesLoadTrimmedAndCutToTheFaceField) {
  // The rows go straight into VYFONT, with no page row for kind 9, and the fonts are still loaded.
  // nOrd is the index into m_Fonts, so these rows fill entries 1 and 2.
  ASSERT_TRUE(db.ExecSQL(
      "INSERT INTO VYFONT(nFlag,sFieldMode,nOrd,lfHeight,lfWidth,lfEscapement,lfOrientation,lfWeight,lfItalic,"
      "lfUnderline,lfStrikeOut,lfCharSet,lfOutPrecision,lfClipPrecision,lfQuality,lfPitchAndFamily,lfFaceName) "
      "VALUES(9,'0',1,-20,0,0,0,700,1,0,0,134,0,0,0,32,'仿宋  ')"));
  ASSERT_TRUE(db.ExecSQL(
      "INSERT INTO VYFONT(nFlag,sFieldMode,nOrd,lfHeight,lfWidth,lfEscapement,lfOrientation,lfWeight,lfItalic,"
      "lfUnderline,lfStrikeOut,lfCharSet,lfOutPrecision,lfClipPrecision,lfQuality,lfPitchAndFamily,lfFaceName) "
      "VALUES(9,'0',2,-20,0,0,0,700,1,0,0,134,0,0,0,32,'" + std::string(30, 'a') + "字体')"));
  CVyPageSet set;
  set.Load(&db, 9, "0");
  EXPECT_EQ(set.m_Fonts[1].faceName, "仿宋");
  EXPECT_EQ(set.m_Fonts[1].weight, 700);
  EXPECT_TRUE(set.m_Fonts[1].italic);
  EXPECT_EQ(set.m_Fonts[2].faceName, std::string(30, 'a'));  // 31 bytes would split 字
  EXPECT_EQ(set.m_Fonts[0].faceName, "黑体");                 // no row: unchanged
}

TEST_F(PageSet, ARefusedInsertKeepsTheStoredSetting) {
  CVyPageSet set;
  set.m_Widths = {10, 20};
  ASSERT_TRUE(set.Save(&db, 3, "0"));
  // Differs from the stored setting in both the page row and the widths, so a partly applied save
  // would show in either table.
  CVyPageSet bad = set;
  bad.PageRow = 99;
  bad.m_Widths = {30};
  Exec(db, {"Drop Table VYFONT"});  // every font insert is now refused
  ExpectFailure();
  EXPECT_FALSE(bad.Save(&db, 3, "0"));
  EXPECT_NE(LastMessage().find("VYFONT"), std::string::npos);
  // Load reads the fonts too, so the table has to exist again before the check. The old page row
  // and widths must have survived the failed save.
  ASSERT_TRUE(CVyPageSet::CreateFontTable(&db));
  CVyPageSet back;
  back.Load(&db, 3, "0");
  EXPECT_EQ(back.PageRow, 25);
  EXPECT_EQ(back.m_Widths, (std::vector<int>{10, 20}));
}

TEST_F(PageSet, AYearFileWithoutFieldWidthGetsItOnLoad) {
  ASSERT_TRUE(CVyPageSet::CreateFontTable(&db2));
  Exec(db2, {"CREATE TABLE VYPAGESET(nFlag INT,sFieldMode CHAR(20),AllPage INT,SelectPage INT,MaxPage INT,"
             "FromPage INT,ToPage INT,PageRow INT,PageWidth INT,PageLength INT,PageLeft INT,PageTop INT,"
             "PageRight INT,PageBottom INT,PageCopies INT,TopicColor INT,HeadColor INT,TextColor INT,"
             "TailColor INT,OutBox INT,FormLine INT)"});
  // Makes sure the table is really absent beforehand, so that its presence afterwards is the work
  // of Load.
  EXPECT_EQ(TableExists(&db2, "FIELDWIDTH"), 0);
  CVyPageSet set;
  set.Load(&db2, 1, "0");
  EXPECT_NE(TableExists(&db2, "FIELDWIDTH"), 0);
  EXPECT_EQ(set.PageWidth, 2100);
}

TEST_F(PageSet, DefaultsAreWrittenForEveryKind) {
  // Three kinds give 3 page rows and 3 * 4 = 12 font rows, stored under template "0". The empty
  // list further down writes nothing and removes nothing.
  WriteDefaultPrintSettings(&db, {1, 2, 5});
  EXPECT_EQ(Count("VYPAGESET"), 3);
  EXPECT_EQ(Count("VYFONT"), 12);
  EXPECT_EQ(GetSqlInt(&db, "Select Count(*) From VYPAGESET Where nFlag=5 And sFieldMode='0'"), 1);
  WriteDefaultPrintSettings(&db, {});
  EXPECT_EQ(Count("VYPAGESET"), 3);
}

}  // namespace
