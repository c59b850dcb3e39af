// The report tree's rules on real year files: item keys, command enabling,
// the catalogue levels, generated sub tables and the paste source checks.
#include "platform/text/Gbk.h"
#include "report/sheet/ReportTree.h"
#include "res/CommandIds.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;
using namespace vybbcmd;

// A path lists the report number first and then one entry for each sub level; the sub number joins
// those levels with backslashes. The empty path is the tree's root, given as report -1.
TEST(ReportKeys, JoinAndSplitAreInverse) {
  std::vector<std::string> path;
  int no = 0;
  std::string sub;
  JoinReportKey(path, &no, &sub);
  EXPECT_EQ(no, -1);
  EXPECT_EQ(sub, "");
  SplitReportKey(path, 7, "3\\12");
  EXPECT_EQ(path, (std::vector<std::string>{"7", "3", "12"}));
  JoinReportKey(path, &no, &sub);
  EXPECT_EQ(no, 7);
  EXPECT_EQ(sub, "3\\12");
  // The path is still filled from above, so this also shows that -1 empties it and that the sub
  // number is then ignored.
  SplitReportKey(path, -1, "3");
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(MakeReportKey(7, ""), "7");
  EXPECT_EQ(MakeReportKey(7, "3\\1"), "7\\3\\1");

  std::string part;
  EXPECT_TRUE(ItemKeyPart(ReportItemText(12, "资产表"), &part));
  EXPECT_EQ(part, "12");
  EXPECT_FALSE(ItemKeyPart(kReportTreeRoot, &part));

  // Clipboard keys are read as numbers only.
  struct Case {
    std::vector<std::string> entries;
    bool ok;
  } cases[] = {{{"7"}, true},        {{"0"}, true},          {{"7", "3", "12"}, true}, {{}, false},
               {{"7'"}, false},      {{"7", "0"}, false},    {{"-1"}, false},          {{"7", "3;x"}, false},
               {{"7", "123456789", "1234567"}, false}};
  // A report may have number 0 but a sub table may not. The last key has digits only and fails by
  // length: its sub number takes 9 + 1 + 7 = 17 characters, where 15 is the most that fits.
  for (const Case& c : cases) EXPECT_EQ(ParseCopiedKey(c.entries, &no, &sub), c.ok) << c.entries.size();
}

TEST(ReportKeys, EnablingFollowsPathRightsAndOperator) {
  VyReportTreeState s;
  // The path member is the depth of the selected item: 0 is the root, where a report can be added
  // but nothing opened or cut.
  s.path = 0;
  EXPECT_TRUE(ReportTreeAllows(ID_ITEM_ADD, s));
  EXPECT_FALSE(ReportTreeAllows(ID_ITEM_OPEN, s));
  EXPECT_FALSE(ReportTreeAllows(ID_EXPORT, s));
  EXPECT_FALSE(ReportTreeAllows(ID_EDIT_CUT, s));
  s.path = 2;
  EXPECT_TRUE(ReportTreeAllows(ID_MONTH_SUBS, s));
  EXPECT_FALSE(ReportTreeAllows(ID_UNIT_SUBS, s));
  EXPECT_FALSE(ReportTreeAllows(ID_PASTE_STRUCTURE, s));
  // Together the unit table, the clipboard and the permission open the two commands refused just
  // above; ID_LOAD stays refused, so this permission does not cover it.
  s.hasUnitTable = s.clipboard = true;
  s.permission[2] = true;
  EXPECT_TRUE(ReportTreeAllows(ID_UNIT_SUBS, s));
  EXPECT_TRUE(ReportTreeAllows(ID_PASTE_STRUCTURE, s));
  EXPECT_TRUE(ReportTreeAllows(ID_EXPORT, s));
  EXPECT_FALSE(ReportTreeAllows(ID_LOAD, s));
  // The administrator is shut out of the report commands even with the permission and the
  // clipboard still set, while calculator, refresh and help stay.
  s.administrator = true;
  for (int c : {ID_ITEM_ADD, ID_ITEM_OPEN, ID_EXPORT, ID_OPEN_FILES, ID_EDIT_PASTE, ID_TEMPLATE_BOX})
    EXPECT_FALSE(ReportTreeAllows(c, s)) << c;
  for (int c : {ID_CALCULATOR, ID_REFRESH, ID_HELP}) EXPECT_TRUE(ReportTreeAllows(c, s)) << c;
}

class ReportTreeDb : public ReportDbTest {};

TEST_F(ReportTreeDb, LevelsAreOrderedByNumber) {
  ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 5, "", false, &db()));
  // Sorted as text, 10 would come before 2 and 2\11 before 2\3. The grandchild 2\3\1 must not
  // appear among the children of 2.
  for (const char* sub : {"10", "2", "2\\11", "2\\3", "2\\3\\1", "1"}) SaveSub(db(), 5, sub, "月", {"1"});
  std::vector<std::string> got;
  for (const CBbInfoRec& e : ReportTreeChildren(5, "", &db())) got.push_back(e.sSubNo);
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "10"}));
  got.clear();
  for (const CBbInfoRec& e : ReportTreeChildren(5, "2", &db())) got.push_back(e.sSubNo);
  EXPECT_EQ(got, (std::vector<std::string>{"2\\3", "2\\11"}));
}

TEST_F(ReportTreeDb, MonthQuarterAndUnitSubTables) {
  ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 5, "", false, &db()));
  // The first argument picks the kind: 0 for 12 months, 1 for 4 quarters, 2 for units.
  ASSERT_TRUE(GenerateSubTables(0, 5, "", &db()));
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sNa='月'"), 12);
  EXPECT_EQ(ReportTreeChildren(5, "", &db()).back().sSubNo, "12");

  // Twice is refused.
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(GenerateSubTables(1, 5, "", &db()));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"该表已有子表！"});
  vy::test::Messages().Clear();

  // 13 characters: quarters fit (15), months do not (16).
  const std::string deep = "1\\2\\3\\4\\5\\6\\7";
  // A child adds a backslash and its number: 13 + 1 + 1 = 15 for quarters, 13 + 1 + 2 = 16 for
  // months 10 to 12.
  ASSERT_EQ(deep.size(), 13u);
  ASSERT_TRUE(ExecSqlOn(&db(), "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(5,'" + deep + "','x','')"));
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(GenerateSubTables(0, 5, deep, &db()));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"该表子表的长度不够！"});
  EXPECT_TRUE(GenerateSubTables(1, 5, deep, &db()));
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=5 And sNa='季'"), 4);

  // Units: numbered by the code without leading zeros, named after the unit.
  Exec(db(), "Create Table CKDW(KNO Char(10), NA Char(40))");
  ASSERT_TRUE(Sample("负债表").SaveReportToDb("", 6, "", false, &db()));
  EXPECT_TRUE(GenerateSubTables(2, 6, "", &db()));  // an empty unit table adds nothing
  EXPECT_EQ(Int(db(), "Select Count(*) From bbInfo7 Where nNo=6 And sSubNo<>''"), 0);
  Exec(db(), "Insert Into CKDW(KNO,NA) Values('007','城南所')");
  Exec(db(), "Insert Into CKDW(KNO,NA) Values('12','城北所')");
  // The run over the empty unit table created no sub table, so this one is not refused as a
  // repeat.
  EXPECT_TRUE(GenerateSubTables(2, 6, "", &db()));
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo7 Where nNo=6 And sSubNo='7'"), "城南所");
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo7 Where nNo=6 And sSubNo='12'"), "城北所");
}

TEST_F(ReportTreeDb, PasteSourceMustBeAnExistingYearFile) {
  // A source name must be the prefix followed by eight digits, in either letter case, and the year
  // file must exist. The third name fails on existence alone, the last three on their form.
  EXPECT_TRUE(IsPasteSourceYearFile("dld00012006", "dld", &db()));
  EXPECT_TRUE(IsPasteSourceYearFile("DLD00012006", "dld", &db()));
  EXPECT_FALSE(IsPasteSourceYearFile("dld00012007", "dld", &db()));  // not on the server
  EXPECT_FALSE(IsPasteSourceYearFile("master", "dld", &db()));
  EXPECT_FALSE(IsPasteSourceYearFile("dld0001200x", "dld", &db()));
  EXPECT_FALSE(IsPasteSourceYearFile("dld0001;2006", "dld", &db()));
}

}  // namespace
