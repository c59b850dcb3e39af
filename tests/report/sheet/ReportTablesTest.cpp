// Report sheets in the report tables: creation and upgrade of the tables,
// every part through a save and a load, changed-parts saves, failed saves.
#include <sqlite3.h>

#include "platform/text/Gbk.h"
#include "report/sheet/ReportPassword.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

// Every index of the table, as the server's file holds them.
int IndexCount(const std::string& data, const std::string& table) {
  // Reads the server's file directly with SQLite, read only, past the database class. The result
  // starts at -1, so a query that cannot run is told apart from a table with no index.
  sqlite3* raw = nullptr;
  sqlite3_open_v2((data + "/MQIS/dld00012005.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  int n = -1;
  const std::string sql = "select count(*) from sqlite_schema where type='index' and tbl_name='" + table + "'";
  if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  // Both calls accept a null handle, so the cleanup also holds when the open or the prepare
  // failed.
  sqlite3_finalize(st);
  sqlite3_close(raw);
  return n;
}

using ReportTables = ReportDbTest;

TEST_F(ReportTables, NewYearFileGetsTablesIndexesAndDefaultFormats) {
  for (const char* t : {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"}) {
    EXPECT_EQ(TableExists(&db(), t), 1) << t;
    EXPECT_EQ(IndexCount(dir_->data(), t), 1) << t;
  }
  for (const char* t : {"FMT1", "FMT2", "FMT3", "SheetTab"}) EXPECT_EQ(TableExists(&db(), t), 1) << t;
  // The column must be at least kReportPsdWidth wide, since it holds the hash and not the typed
  // password.
  EXPECT_GE(Int(db(), "Select length From syscolumns Where name='sWritePsd' And id in "
                      "(Select ID From sysobjects Where name='bbInfo' And xtype='U')"),
            kReportPsdWidth);
  ASSERT_TRUE(CBbDataType::InsertDefaultFormats(&db(), 2026));
  EXPECT_EQ(Int(db(), "Select Count(*) From FMT1"), 2);
  EXPECT_EQ(Str(db(), "Select rtrim(Na) From FMT2 Where N1=2 And N2=2"), "月份");
  EXPECT_EQ(Int(db(), "Select Count(*) From FMT3 Where N1=2 And N2=2"), 12);
  EXPECT_EQ(Str(db(), "Select rtrim(Na) From FMT3 Where N1=1 And N2=1 And N3=1"), "2026");
  // A second sign-in leaves the tables as they are.
  Exec(db(), "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(1,'','a','')");
  // The row just inserted would be gone if this call recreated the table.
  EXPECT_TRUE(CBbDataType::CreateReportTables(&db()));
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7"), 1);
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

// Turns the fresh year file into one of the former layout for the upgrade to work on: a numeric
// nSubNo in bbInfo6, no catalogue bbInfo7, and clear passwords in bbInfo. Report 1 has a write
// password and three sub tables, report 2 has neither.
class OldYearFile : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    for (const char* t : {"bbInfo", "bbInfo6", "bbInfo7"}) Exec(db(), std::string("Drop Table ") + t);
    Exec(db(), "Create Table bbInfo(nNo INT,sNa Char(60),sCopyRight Char(10),sWritePsd Char(20),sReadPsd Char(20),"
               "nRowNum INT,nColNum INT)");
    // A numeric sub number allows one level only; the sSubNo that replaces it is text and can hold
    // a path such as 3\2.
    Exec(db(), "Create Table bbInfo6(nNo INT,nSubNo INT,nx INT,ny INT,sValue char(250))");
    Exec(db(), "Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
               "Values(1,'资产表','','Abc9','',2,2)");
    Exec(db(), "Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) Values(2,'负债表','','','',2,2)");
    // Three sub tables with two values each give six rows, and each value spells its own sub
    // number and nx, so a row that lands under a wrong key shows.
    for (int sub : {1, 2, 12})
      for (int x : {1, 2}) Exec(db(), vy::Format("Insert Into bbInfo6 Values(1,%d,%d,1,'%d.%d')", sub, x, sub, x));
  }
  int Values() { return Int(db(), "Select Count(*) From bbInfo6"); }
};

TEST_F(OldYearFile, IsUpgradedOnceWithCatalogueAndHashedPasswords) {
  vy::test::Messages().Push(Answer::Ok);
  ASSERT_TRUE(CBbDataType::CreateReportTables(&db()));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"需要为“报表的多级化”而升级本年度数据"});
  EXPECT_EQ(Values(), 6);
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo6 Where nNo=1 And sSubNo='12' And nx=2"), "12.2");
  // The catalogue gets one row with an empty sub number for each report, and one for each distinct
  // old sub number: 1, 2 and 12 make 3 rows, although bbInfo6 has two rows for each.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where sSubNo=''"), 2);
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo7 Where nNo=2 And sSubNo=''"), "负债表");
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=1 And sNa='月'"), 3);
  // The clear password became its hash, which the check still accepts.
  const std::string stored = Str(db(), "Select rtrim(sWritePsd) From bbInfo Where nNo=1");
  EXPECT_TRUE(IsReportPasswordHash(stored));
  EXPECT_TRUE(CheckReportPassword(stored, "Abc9"));
  EXPECT_FALSE(CheckReportPassword(stored, "abc9"));
  EXPECT_EQ(Str(db(), "Select rtrim(sWritePsd) From bbInfo Where nNo=2"), "");
  // The next sign-in finds nothing to do.
  vy::test::Messages().Clear();
  EXPECT_TRUE(CBbDataType::CreateReportTables(&db()));
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
  EXPECT_EQ(Values(), 6);
}

TEST_F(OldYearFile, UpgradeFailingHalfWayKeepsEverySubTableValue) {
  // A view takes the catalogue's name: the upgrade fails after bbInfo6 was
  // rebuilt.
  Exec(db(), "Create View bbInfo7 As Select nNo From bbInfo");
  // One answer is for the upgrade notice, the other for the failure message.
  vy::test::Messages().Push({Answer::Ok, Answer::Ok});
  EXPECT_FALSE(CBbDataType::CreateReportTables(&db()));
  EXPECT_EQ(vy::test::Messages().Shown().size(), 2u);
  EXPECT_EQ(Values(), 6);
  // This query names nSubNo, so it runs only if the old column is back: the rebuilt bbInfo6 was
  // undone as a table, not just kept with its rows.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo6 Where nSubNo=12"), 2);
  EXPECT_EQ(TableExists(&db(), "bbInfotmp"), 0);
  // The next sign-in tries again and succeeds.
  Exec(db(), "Drop View bbInfo7");
  vy::test::Messages().Clear();
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_TRUE(CBbDataType::CreateReportTables(&db()));
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo6 Where nNo=1 And sSubNo='2' And nx=1"), "2.1");
}

// A sheet with every part the tables hold.
CVybbData EveryPart() {
  // Three columns by two rows give 6 cells and 4 x 3 = 12 nodes, so 11 is the last index of the
  // node arrays.
  CVybbData s = vy::test::Blank(3, 2);
  s.sNa = "资产负债表";
  s.sTitle = s.sNa;
  s.srptNo = "R-01";
  s.sCopyRight = "Vybb-> 1.0";
  s.sWritePsd = "Abc1";
  s.sReadPsd = "r2";
  // Fields within a cell are separated by \x01. A literal is split after it where a hex digit
  // follows, since the escape would swallow that too: \x01a1 would be one escape. The cells cover
  // an apostrophe, trailing blanks, an entirely empty cell and cells with a single field filled.
  s.arCellText = {"it's\x01=a1+'x'\x01" "a1>0", "尾空 \x01\x01", "", "\x1bG粗\x01\x01", "\x01" "b\x01", "\x01\x01" "c"};
  s.arColWidth = {300, 250, 400};
  s.arRowHeight = {80, 100};
  s.arNodeLine[0] = {2, 2};
  s.arNodeLine[11] = {0, 3};
  s.arNodeColor[5] = {0x0000FF, 0xFF0000};
  s.arBkColor[4] = 0x0099CCFF;
  s.arAlign[1] = {6, 4};
  s.arSpanFrom[1] = {1, 0};
  s.arSpanTo[1] = {2, 1};
  s.arNumFmt[3] = {-1, 0};
  s.sFmtText = std::string(56, 'f') + "表 ";  // 59 bytes with a trailing blank
  s.arColBreak = {2};
  s.arRowBreak = {1, 2};
  s.bIsRowFirst = 2;  // landscape
  s.sizePaper = {2970, 2100};
  s.nScrFact = 120;
  s.nLpFact = 90;
  s.rectBound = {100, 110, 120, 130};
  s.rectStatic = {1, 1, 0, 0};
  s.varTable.Add(CVyVarItem("#x", "col()", 4, "栏"));
  return s;
}

TEST_F(ReportTables, EveryPartRoundTrips) {
  const CVybbData s = EveryPart();
  ASSERT_TRUE(s.SaveReportToDb("", 5, "", false, &db()));
  // The landscape sheet of 2970 by 2100 is stored with its sides exchanged.
  EXPECT_EQ(Str(db(), "Select rtrim(sizePaper) From bbInfo1 Where nNo=5"), "2100 2970");
  // Coordinates count from 1, and an apostrophe is stored as \x0F; loading turns it back.
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo5 Where nNo=5 And nx=1 And ny=1 And sFlg='0'"), "it\x0Fs");
  // Index 2 is nx=3, ny=1; its cell is empty and takes no row.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo5 Where nNo=5 And nx=3 And ny=1"), 0);
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo4 Where nNo=5 And sFlg='7'"), 3);
  // The 59 bytes take three rows. The last, ny=2, carries the closing ff, 表 and blank, and ends in
  // \x0F, so that rtrim cannot take the blank with it.
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo4 Where nNo=5 And sFlg='7' And ny=2"), "ff表  \x0F");
  // Passwords are stored as hashes only.
  EXPECT_TRUE(IsReportPasswordHash(Str(db(), "Select rtrim(sWritePsd) From bbInfo Where nNo=5")));

  CVybbData r;
  ASSERT_TRUE(r.LoadReportFromDb("", 5, "", false, &db()));
  EXPECT_TRUE(CheckReportPassword(r.sWritePsd, "Abc1"));
  EXPECT_TRUE(CheckReportPassword(r.sReadPsd, "r2"));
  EXPECT_EQ(r.sNa, s.sNa);
  EXPECT_EQ(r.sTitle, s.sNa);
  EXPECT_EQ(r.srptNo, "R-01");  // the mother's reporting number is read too
  EXPECT_TRUE(r.IsPageEqual(s));
  EXPECT_TRUE(r.IsBreaksEqual(s));
  EXPECT_TRUE(r.IsSizesEqual(s));
  EXPECT_TRUE(r.IsFormatsEqual(s));
  EXPECT_TRUE(r.IsVarsEqual(s));
  EXPECT_EQ(r.varTable.m_nSoft, 3);
  EXPECT_EQ(r.varTable.m_nNo, 5);
  // Loading brings the texts to a fixed form: trailing blanks of a field are gone, and the empty
  // cell comes back as two separators around empty fields.
  const std::vector<std::string> texts = {"it's\x01=a1+'x'\x01" "a1>0", "尾空\x01\x01", "\x01\x01",
                                          "\x1bG粗\x01\x01", "\x01" "b\x01", "\x01\x01" "c"};
  EXPECT_EQ(r.arCellText, texts);
  // Saving what was loaded keeps the hashes as they are.
  ASSERT_TRUE(r.SaveReportToDb("", 5, "", false, &db()));
  // A value that is already a hash must not be hashed again, or the password would stop matching
  // after the first load and save.
  EXPECT_EQ(Str(db(), "Select rtrim(sWritePsd) From bbInfo Where nNo=5"), r.sWritePsd);
  // A report with no formats loads with the defaults; a missing one fails.
  Exec(db(), "Delete From bbInfo4");
  CVybbData d;
  ASSERT_TRUE(d.LoadReportFromDb("", 5, "", false, &db()));
  EXPECT_EQ(d.arNodeLine, std::vector<VyIntPair>(12, {1, 1}));
  EXPECT_EQ(d.arBkColor, std::vector<uint32_t>(6, 0xFFFFFF));
  EXPECT_EQ(d.arNumFmt, std::vector<VyIntPair>(6, {2, 2}));
  // The object starts with one cell x and still holds it afterwards: a failed load leaves its
  // texts alone.
  CVybbData none = vy::test::OneCell();
  EXPECT_FALSE(none.LoadReportFromDb("", 6, "", false, &db()));
  EXPECT_EQ(none.arCellText, std::vector<std::string>{"x"});
}

TEST_F(ReportTables, SubTableValuesAndNames) {
  CVybbData s = EveryPart();
  ASSERT_TRUE(s.SaveReportToDb("", 5, "", false, &db()));
  // A sub table's value is a fourth field, here 12.5 after the third separator.
  s.arCellText[0] += "\x01" "12.5";
  s.arCellText[5] += "\x01" "x'y";
  s.sTitle = "一月";
  s.srptNo = "S-1";
  // The slash in 3/2 is stored as a backslash, and cells without a value take no row in bbInfo6,
  // which leaves two rows for six cells.
  ASSERT_TRUE(s.SaveSubTableToDb("", 5, "3/2", false, &db()));
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo6 Where nNo=5 And sSubNo='3\\2'"), 2);
  EXPECT_EQ(Str(db(), "Select rtrim(srptNo) From bbInfo7 Where nNo=5 And sSubNo='3\\2'"), "S-1");

  CVybbData full, plain;
  ASSERT_TRUE(full.LoadReportFromDb("", 5, "3\\2", false, &db()));
  EXPECT_EQ(full.arCellText[0], "it's\x01=a1+'x'\x01" "a1>0\x01" "12.5");
  EXPECT_EQ(full.arCellText[1], "尾空\x01\x01\x01");
  EXPECT_EQ(full.sTitle, "一月");
  EXPECT_EQ(full.srptNo, "S-1");
  // With the flag true the load returns the values alone, without separators or the other fields.
  ASSERT_TRUE(plain.LoadReportFromDb("", 5, "3\\2", true, &db()));
  EXPECT_EQ(plain.arCellText[0], "12.5");
  EXPECT_EQ(plain.arCellText[5], "x'y");
  // A header save while the sub table is loaded keeps the mother's number.
  ASSERT_TRUE(full.SaveReportChanges(full, false, "", 5, "3\\2", &db()));
  EXPECT_EQ(Str(db(), "Select rtrim(srptNo) From bbInfo7 Where nNo=5 And sSubNo=''"), "R-01");
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo7 Where nNo=5 And sSubNo=''"), "资产负债表");
}

TEST_F(ReportTables, ChangedPartsSaveWritesOnlyWhatChanged) {
  const CVybbData s = EveryPart();
  ASSERT_TRUE(s.SaveReportToDb("", 5, "", false, &db()));
  // Marker rows that a save of their part would remove.
  const char* markers[] = {
      "Insert Into bbInfo(nNo,sNa,nRowNum,nColNum) Values(5,'marker',0,0)",
      "Insert Into bbInfo1(nNo,bIsRowFirst) Values(5,9)",
      "Insert Into bbInfo2(nNo,sFlg,sValue) Values(5,'9','0')",
      "Insert Into bbInfo3(nNo,sFlg,nxy,nValue) Values(5,'9',0,0)",
      "Insert Into bbInfo4(nNo,sFlg,nx,ny,sValue) Values(5,'9',0,0,'')",
      "Insert Into VYVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) Values(3,5,'#m','1','',4)",
  };
  for (const char* m : markers) Exec(db(), m);
  // Each query finds its marker or nothing, so 6 means that no part was rewritten and 0 that all
  // six were.
  auto markersLeft = [&] {
    return Int(db(), "Select Count(*) From bbInfo Where nNo=5 And sNa='marker'") +
           Int(db(), "Select Count(*) From bbInfo1 Where nNo=5 And bIsRowFirst=9") +
           Int(db(), "Select Count(*) From bbInfo2 Where nNo=5 And sFlg='9'") +
           Int(db(), "Select Count(*) From bbInfo3 Where nNo=5 And sFlg='9'") +
           Int(db(), "Select Count(*) From bbInfo4 Where nNo=5 And sFlg='9'") +
           Int(db(), "Select Count(*) From VYVAR Where nSoft=3 And nNo=5 And SVAR='#m'");
  };
  CVybbData changed = s;
  changed.varTable = s.varTable;
  changed.arCellText[2] = "新";
  ASSERT_TRUE(changed.SaveReportChanges(s, true, "", 5, "", &db()));
  EXPECT_EQ(markersLeft(), 6);
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo5 Where nNo=5 And nx=3 And ny=1"), "新");
  // An identical sheet with a sub table writes only the sub table.
  ASSERT_TRUE(changed.SaveReportChanges(changed, true, "", 5, "1", &db()));
  EXPECT_EQ(markersLeft(), 6);
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sSubNo='1'"), 1);
  // Without comparing, every part is written.
  ASSERT_TRUE(changed.SaveReportChanges(changed, false, "", 5, "", &db()));
  EXPECT_EQ(markersLeft(), 0);
}

TEST_F(ReportTables, FailedSaveIsRolledBackWhole) {
  const CVybbData s = EveryPart();
  ASSERT_TRUE(s.SaveReportToDb("", 5, "", false, &db()));
  CVybbData bad = s;
  bad.sNa = "新名";
  // The new name would be left in the tables if the save were not one transaction; this text makes
  // it fail.
  bad.arCellText[5] = std::string(300, 'z');  // longer than bbInfo5.sValue
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(bad.SaveReportToDb("", 5, "", false, &db()));
  EXPECT_EQ(vy::test::Messages().Shown().size(), 1u);
  EXPECT_FALSE(db().InTransaction());
  CVybbData r;
  ASSERT_TRUE(r.LoadReportFromDb("", 5, "", false, &db()));
  EXPECT_EQ(r.sNa, "资产负债表");
  // The expected texts are those of s in the form in which loading returns them: no trailing
  // blanks, and two separators for the empty cell.
  EXPECT_TRUE(r.IsTextsEqual([&] {
    CVybbData e = s;
    e.arCellText[1] = "尾空\x01\x01";
    e.arCellText[2] = "\x01\x01";
    return e;
  }()));
}

}  // namespace
