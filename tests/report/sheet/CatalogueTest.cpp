// The report catalogue on real year files: renumbering reports and sub-table
// subtrees, copies between year files, pasted sub-table entries, deletes.
#include "platform/text/Gbk.h"
#include "report/sheet/BbInfoRec.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

// Starts each test from the same catalogue in db(), while the second year file has empty tables,
// so the rows found there come from the copies and pastes under test.
class Catalogue : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    // Report 5 with sub tables 3, 3\1, 3\1\2 and 31; report 7; variables.
    ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 5, "", false, &db()));
    ASSERT_TRUE(Sample("负债表").SaveReportToDb("", 7, "", false, &db()));
    // The first cell of each sub table holds its original number, so a test can tell whose values
    // it reads after a renumbering. 31 starts with the same character as 3 but does not lie below
    // it, which catches a match on the bare prefix.
    for (const char* sub : {"3", "3\\1", "3\\1\\2", "31"}) SaveSub(db(), 5, sub, "月", {sub, "", "", "", "", "1"});
    Exec(db(), "Insert Into VYVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) Values(3,5,'#a','1','',4)");
  }
  // Counts the rows of a report together with those of its sub tables, as sSubNo is not looked at.
  int Rows(const char* table, int no) { return Int(db(), vy::Format("Select Count(*) From %s Where nNo=%d", table, no)); }
  CBbInfoRec Entry(int no, const std::string& sub, const std::string& name, const std::string& rpt = "") {
    CBbInfoRec r;
    r.nNo = no;
    r.sSubNo = sub;
    r.sNa = name;
    r.srptNo = rpt;
    return r;
  }
};

TEST_F(Catalogue, RenumberReport) {
  const CBbInfoRec old = Entry(5, "", "资产表");
  vy::test::Messages().Push(Answer::Ok);
  // Modify is called on the new entry and takes the old one as its argument. Number 7 is taken, so
  // the call has to refuse and leave both reports as they were.
  EXPECT_FALSE(Entry(7, "", "资产表").Modify(old, &db()));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"该报表已存在！"});
  EXPECT_EQ(Rows("bbInfo", 5), 1);
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo Where nNo=7"), "负债表");

  // The counts are taken before the move, because afterwards the rows exist only under number 9.
  const int before[] = {Rows("bbInfo3", 5), Rows("bbInfo5", 5), Rows("bbInfo6", 5), Rows("bbInfo7", 5)};
  ASSERT_TRUE(Entry(9, "", "新表", "R9").Modify(old, &db()));
  for (const char* t : {"bbInfo", "bbInfo1", "bbInfo3", "bbInfo5", "bbInfo6", "bbInfo7"}) EXPECT_EQ(Rows(t, 5), 0) << t;
  EXPECT_EQ(Rows("bbInfo3", 9), before[0]);
  EXPECT_EQ(Rows("bbInfo5", 9), before[1]);
  EXPECT_EQ(Rows("bbInfo6", 9), before[2]);
  EXPECT_EQ(Rows("bbInfo7", 9), before[3]);
  // The report's variable has to follow the new number too.
  EXPECT_EQ(Int(db(), "Select Count(*) From VYVAR Where nSoft=3 And nNo=9"), 1);
  CBbInfoRec r;
  ASSERT_TRUE(r.Load(9, "", &db()));
  EXPECT_EQ(r, Entry(9, "", "新表", "R9"));
  // Nothing changed: nothing written; a report cannot become a sub table.
  EXPECT_TRUE(r.Modify(r, &db()));
  EXPECT_FALSE(Entry(9, "1", "x").Modify(r, &db()));
}

TEST_F(Catalogue, RenumberSubTableSubtree) {
  // Only the leading 3 of each number is replaced: 3\1\2 becomes 4\1\2, and 31 stays. The new name
  // and reporting number are expected on the top entry.
  ASSERT_TRUE(Entry(5, "4", "四月", "S4").Modify(Entry(5, "3", "月"), &db()));
  std::vector<CBbInfoRec> list;
  CBbInfoRec().LoadList("Where nNo=5 And sSubNo<>'' Order By sSubNo", list, &db());
  ASSERT_EQ(list.size(), 4u);
  // The numbers sort as text, so 31 comes before 4.
  EXPECT_EQ(list[0], Entry(5, "31", "月"));
  EXPECT_EQ(list[1], Entry(5, "4", "四月", "S4"));
  EXPECT_EQ(list[2].sSubNo, "4\\1");
  EXPECT_EQ(list[3].sSubNo, "4\\1\\2");
  // The cell still holds the number from before the move, which shows that the values went along
  // with their entry unchanged.
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo6 Where nNo=5 And sSubNo='4\\1\\2' And nx=1"), "3\\1\\2");
  EXPECT_EQ(Str(db(), "Select rtrim(sValue) From bbInfo6 Where nNo=5 And sSubNo='31' And nx=1"), "31");

  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } refused[] = {
      {"4", "31", "该子表已存在！"},
      {"4", "123456789012", "修改成目标表号后表号超长！"},  // 12 + 5 - 1 = 16
      {"4", "4\\5", "子表号不正确！"},                     // below itself
  };
  for (const Case& c : refused) {
    // Cleared for each case, so that Texts() holds the message of this refusal alone.
    vy::test::Messages().Clear();
    vy::test::Messages().Push(Answer::Ok);
    EXPECT_FALSE(Entry(5, c.to, "月").Modify(Entry(5, c.from, "四月", "S4"), &db())) << c.to;
    EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{c.message});
    // A refusal must leave 4, 4\1 and 4\1\2 in place and no transaction open; the next case starts
    // from the same subtree.
    EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sSubNo Like '4%'"), 3) << c.to;
    EXPECT_FALSE(db().InTransaction());
  }
  // 11 + 5 - 1 = 15 still fits.
  ASSERT_TRUE(Entry(5, "12345678901", "月").Modify(Entry(5, "4", "四月", "S4"), &db()));
  // Two rows are expected for the deepest table, which was saved with two filled cells: its number
  // and the 1.
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo6 Where nNo=5 And sSubNo='12345678901\\1\\2'"), 2);
}

TEST_F(Catalogue, CopyReportIntoAnotherYearFile) {
  int no = 0;
  // The number is kept while it is free in the target. The first copy stays 5, the second finds 5
  // taken and gets 6, and the copy of that copy gets 7.
  ASSERT_TRUE(CBbInfoRec::CopyReport(5, &no, &other, &db()));
  EXPECT_EQ(no, 5);
  ASSERT_TRUE(CBbInfoRec::CopyReport(5, &no, &other, &db()));
  EXPECT_EQ(no, 6);
  CBbInfoRec r;
  ASSERT_TRUE(r.Load(6, "", &other));
  EXPECT_EQ(r.sNa, "复件_资产表");
  // Copying the copy does not add a second prefix.
  ASSERT_TRUE(CBbInfoRec::CopyReport(6, &no, &other, &other));
  EXPECT_EQ(no, 7);
  ASSERT_TRUE(r.Load(7, "", &other));
  EXPECT_EQ(r.sNa, "复件_资产表");
  CVybbData copy, original, sub;
  ASSERT_TRUE(copy.LoadReportFromDb("", 6, "", false, &other));
  ASSERT_TRUE(original.LoadReportFromDb("", 5, "", false, &db()));
  EXPECT_EQ(copy.arCellText, original.arCellText);
  EXPECT_TRUE(copy.IsFormatsEqual(original));
  ASSERT_TRUE(sub.LoadReportFromDb("", 6, "3\\1\\2", true, &other));
  EXPECT_EQ(sub.arCellText[0], "3\\1\\2");
  // Five entries: the report's own one with an empty sub-table number, and its four sub tables.
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=6"), 5);
  // No answer is queued, so the refusal of a report that does not exist has to come without a
  // message box.
  EXPECT_FALSE(CBbInfoRec::CopyReport(42, &no, &other, &db()));
}

TEST_F(Catalogue, PasteSubTableEntries) {
  ASSERT_TRUE(Entry(9, "8", "八").Modify(Entry(9, "8", "八"), &db()));  // equal: nothing
  // Puts 8\1 in place beforehand, so the paste meets an entry that already exists.
  Exec(db(), "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(9,'8\\1','旧名','')");
  // Pastes what lies below 3, not 3 itself: 3\1 lands on 8\1 and 3\1\2 on 8\1\2.
  ASSERT_TRUE(CBbInfoRec::PasteSubTables(5, "3", 9, "8", &db(), &db()));
  std::vector<CBbInfoRec> list;
  CBbInfoRec().LoadList("Where nNo=9 Order By sSubNo", list, &db());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], Entry(9, "8\\1", "月"));  // an existing entry takes the name
  EXPECT_EQ(list[1], Entry(9, "8\\1\\2", "月"));
  EXPECT_EQ(Rows("bbInfo6", 9), 0);  // entries only, no values

  // An empty number on both sides takes all the sub tables over under their own numbers. The
  // report's own entry does not come along, hence four rows and not five.
  ASSERT_TRUE(CBbInfoRec::PasteSubTables(5, "", 7, "", &other, &db()));
  list.clear();
  CBbInfoRec().LoadList("Where nNo=7 Order By sSubNo", list, &other);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(FindBbInfoRec(7, "3\\1\\2", list, nullptr) >= 0, true);
  EXPECT_EQ(FindBbInfoRec(7, "31", list, nullptr) >= 0, true);
  // Below 3 into the first level; all below a 14-character number (too long
  // entries are left out).
  ASSERT_TRUE(CBbInfoRec::PasteSubTables(5, "3", 8, "", &other, &db()));
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=8 And sSubNo In ('1','1\\2')"), 2);
  ASSERT_TRUE(CBbInfoRec::PasteSubTables(5, "", 4, "12345678901", &other, &db()));
  // 12345678901\3, \3\1 and \31; \3\1\2 would take 17 characters.
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=4"), 3);
  // This number takes exactly 15 characters and is still accepted.
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=4 And sSubNo='12345678901\\3\\1'"), 1);
}

TEST_F(Catalogue, DeleteSubTreeAndReport) {
  // Deleting 3 takes 3\1 and 3\1\2 with it and leaves 31, both in the entries and in the values.
  ASSERT_TRUE(CBbInfoRec::Delete(5, "3", &db()));
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sSubNo<>''"), 1);
  EXPECT_EQ(Str(db(), "Select rtrim(sSubNo) From bbInfo6 Where nNo=5 And nx=1"), "31");
  // The values of 31 are still there, so the report counts as having sub-table data until it is
  // deleted itself.
  EXPECT_TRUE(ReportHasSubTableData(5, &db()));
  ASSERT_TRUE(CBbInfoRec::Delete(5, "", &db()));
  for (const char* t : {"bbInfo", "bbInfo1", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
    EXPECT_EQ(Rows(t, 5), 0) << t;
  EXPECT_EQ(Int(db(), "Select Count(*) From VYVAR Where nSoft=3 And nNo=5"), 0);
  EXPECT_FALSE(ReportHasSubTableData(5, &db()));
  // The neighbouring report must come through both deletes.
  EXPECT_EQ(Rows("bbInfo", 7), 1);
}

// An empty chain gives -1, while a first part that is not a number gives 0, so callers can tell
// the two apart.
TEST(CatalogueHelpers, SplitAndFind) {
  struct {
    const char* chain;
    int first;
    const char* rest;
  } cases[] = {{"", -1, ""}, {"3", 3, ""}, {"3\\1\\2", 3, "1\\2"}, {"x\\1", 0, "1"}};
  for (const auto& c : cases) {
    // 99 and the question mark are not expected in any case, so a result that was never written is
    // noticed.
    int first = 99;
    std::string rest = "?";
    SplitFirstNumber(c.chain, &first, &rest);
    EXPECT_EQ(first, c.first) << c.chain;
    EXPECT_EQ(rest, c.rest) << c.chain;
  }
  std::vector<CBbInfoRec> list(3);
  list[1].nNo = 2;
  list[1].sSubNo = "1";
  list[1].sNa = "b";
  CBbInfoRec out;
  EXPECT_EQ(FindBbInfoRec(2, "1", list, &out), 1);
  EXPECT_EQ(out.sNa, "b");
  // The report number alone is not enough for a match: the entry of report 2 has sub number 1, so
  // an empty one finds nothing.
  EXPECT_EQ(FindBbInfoRec(2, "", list, &out), -1);
}

}  // namespace
