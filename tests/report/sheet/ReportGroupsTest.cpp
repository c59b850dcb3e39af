// Report file groups and their formats on a real year file: checked group
// changes, path expansion, renumbering that carries its dependants in one
// transaction, and deletes.
#include "platform/text/Gbk.h"
#include "report/sheet/ReportGroups.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

// Checks the saving, listing, renumbering and deleting of file groups and their formats, with the
// default formats of 2005 in the database before each test. Groups are rows of SheetTab, whose N2
// names a format; formats have three levels, and a change of number at one level must reach the
// rows that depend on it. Refused calls show a message, so the tests push an answer first, then
// compare the text and sometimes the focus value. Path expansion is tested without a database.
class ReportGroups : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    ASSERT_TRUE(CBbDataType::InsertDefaultFormats(&db(), 2005));
  }
  VyFileGroup Group(int n1, int n2, const std::string& name, const std::string& path) {
    VyFileGroup g;
    g.n1 = n1, g.n2 = n2, g.name = name, g.path = path;
    return g;
  }
};

TEST_F(ReportGroups, GroupsAreCheckedAndNumbersStayUnique) {
  int focus = 0;
  ASSERT_TRUE(SaveFileGroup(true, -1, Group(1, 2, " 月报 ", "/home/报表/<1>年<2>月.QVT"), &db(), &focus));
  ASSERT_TRUE(SaveFileGroup(true, -1, Group(2, 1, "年报", "/home/报表/<1>.QVT"), &db(), &focus));
  // old is the number the group had before the edit, or -1 for a new one. focus is the value the
  // call must hand back to point at the offending field: 1045 for the number, 1046 for the name,
  // 1047 for the path.
  struct Case {
    bool add;
    int old;
    VyFileGroup g;
    const char* message;
    int focus;
  } cases[] = {
      {true, -1, Group(-1, 1, "x", "p"), "报表序号应不小于零！", 1045},
      {true, -1, Group(3, 1, "  ", "p"), "未入报表名！", 1046},
      {true, -1, Group(3, 1, "x", "\t"), "未入报表路径格式！", 1047},
      {true, -1, Group(3, 1, "x", "a|b"), "报表路径格式中有非法字符！", 1047},
      {true, -1, Group(2, 1, "x", "p"), "报表序号重复！", 1045},
      {false, 1, Group(2, 1, "x", "p"), "报表序号重复！", 1045},
  };
  for (const Case& c : cases) {
    vy::test::Messages().Clear();
    vy::test::Messages().Push(Answer::Ok);
    // Reset for each case, or the value left by the one before could satisfy the check when two
    // neighbours expect the same field.
    focus = 0;
    EXPECT_FALSE(SaveFileGroup(c.add, c.old, c.g, &db(), &focus)) << c.message;
    EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(focus, c.focus) << c.message;
  }
  // The two groups saved at the start are still the only ones, so none of the refused calls left a
  // row behind.
  EXPECT_EQ(Int(db(), "Select Count(*) From SheetTab"), 2);
  // Keeping its own number 1 is no duplicate. The last case of the table differs in moving group 1
  // onto number 2, which is taken.
  EXPECT_TRUE(SaveFileGroup(false, 1, Group(1, 2, "月报表", "/home/报表/<1>年<2>月.QVT"), &db(), &focus));
  const std::vector<VyFileGroup> groups = LoadFileGroups(&db());
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "月报表");
  // Group() never sets formatName; loading fills it in from the format that n2 refers to.
  EXPECT_EQ(groups[0].formatName, "月报表");
  EXPECT_EQ(groups[1].path, "/home/报表/<1>.QVT");
  // A group whose format is gone is listed for opening only.
  Exec(db(), "Update SheetTab Set N2=9 Where N1=2");
  EXPECT_EQ(LoadFileGroups(&db()).size(), 1u);
  EXPECT_EQ(LoadGroupsForOpen(&db()).size(), 2u);
  EXPECT_TRUE(DeleteFileGroup(2, &db()));
  EXPECT_EQ(LoadGroupsForOpen(&db()).size(), 1u);
}

// The last keyword changes fastest, so three values by two give six paths and the second is a with
// y. A placeholder used twice gets the same value in both places, and a keyword the path does not
// use adds nothing. A keyword with no values yields no paths at all, while a placeholder without a
// keyword stays in the text.
TEST(GroupPaths, EveryCombinationInOrder) {
  using K = std::vector<std::pair<int, std::vector<std::string>>>;
  EXPECT_EQ(ExpandGroupPaths("/r/<1>年<2>月.QVT", K{{1, {"2004"}}, {2, {"1", "2"}}}),
            (std::vector<std::string>{"/r/2004年1月.QVT", "/r/2004年2月.QVT"}));
  EXPECT_EQ(ExpandGroupPaths("/r/<1>/<2>.QVT", K{{1, {"a", "b", "c"}}, {2, {"x", "y"}}}).size(), 6u);
  EXPECT_EQ(ExpandGroupPaths("/r/<1>/<2>.QVT", K{{1, {"a", "b", "c"}}, {2, {"x", "y"}}})[1], "/r/a/y.QVT");
  EXPECT_EQ(ExpandGroupPaths("/r/<1>_<1>.QVT", K{{1, {"7"}}}), std::vector<std::string>{"/r/7_7.QVT"});
  EXPECT_EQ(ExpandGroupPaths("/r/<1>.QVT", K{{1, {"7"}}, {3, {"z"}}}), std::vector<std::string>{"/r/7.QVT"});
  EXPECT_TRUE(ExpandGroupPaths("/r/<1>.QVT", K{{1, {}}}).empty());
  EXPECT_EQ(ExpandGroupPaths("/r/<4>.QVT", K{}), std::vector<std::string>{"/r/<4>.QVT"});
}

TEST_F(ReportGroups, RenumberingCarriesItsDependantsOrNothing) {
  int focus = 0;
  ASSERT_TRUE(SaveFileGroup(true, -1, Group(1, 2, "月报", "/r/<1>年<2>月.QVT"), &db(), &focus));
  EXPECT_EQ(LoadFormatLevel(1, 2, -1, &db()).size(), 2u);
  EXPECT_EQ(LoadFormatLevel(2, 2, 2, &db()).size(), 12u);
  EXPECT_TRUE(LoadFormatLevel(2, 2, -1, &db()).empty());

  // Moves top-level format 2 to number 5. Its 2 second-level rows, its 13 third-level rows and the
  // group that refers to it must all follow, which the next three checks count.
  ASSERT_TRUE(SaveFormatEntry(0, false, 2, -1, -1, 5, "月报表", &db(), &focus));
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt2 Where N1=5"), 2);
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt3 Where N1=5"), 13);
  EXPECT_EQ(Int(db(), "Select N2 From SheetTab Where N1=1"), 5);

  // A carrying statement that fails rolls back the renumbering as well.
  // (Fmt3 as a view: its update is refused.)
  Exec(db(), "Select * Into Fmt3Kept From Fmt3");
  Exec(db(), "Drop Table Fmt3");
  Exec(db(), "Create View Fmt3 As Select * From Fmt3Kept");
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(SaveFormatEntry(1, false, 5, 2, -1, 8, "月份", &db(), &focus));
  // The second-level row could have been renumbered by itself. That it still has number 2 shows
  // that it was undone together with the failed third-level update.
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt2 Where N1=5 And N2=2"), 1);
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt3 Where N1=5 And N2=2"), 12);
  vy::test::Messages().Clear();
  Exec(db(), "Drop View Fmt3");
  Exec(db(), "Select * Into Fmt3 From Fmt3Kept");
  ASSERT_TRUE(SaveFormatEntry(1, false, 5, 2, -1, 8, "月份", &db(), &focus));
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt3 Where N1=5 And N2=8"), 12);

  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(SaveFormatEntry(2, true, 5, 8, -1, 3, "3月", &db(), &focus));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"序号重复！"});
  vy::test::Messages().Clear();
  EXPECT_TRUE(SaveFormatEntry(2, false, 5, 8, 3, 3, "三月", &db(), &focus));  // rename, same number

  vy::test::Messages().Push(Answer::Ok);
  // Format 5 is refused while group 1 still uses it. Once that group is deleted the same call
  // succeeds and takes the rows of both lower levels with it.
  EXPECT_FALSE(DeleteFormatEntry(0, 5, -1, -1, &db()));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"该报表组格式已被引用！"});
  ASSERT_TRUE(DeleteFileGroup(1, &db()));
  EXPECT_TRUE(DeleteFormatEntry(0, 5, -1, -1, &db()));
  EXPECT_EQ(Int(db(), "Select Count(*) From Fmt2 Where N1=5") + Int(db(), "Select Count(*) From Fmt3 Where N1=5"), 0);
  EXPECT_FALSE(DeleteFormatEntry(1, 1, -1, -1, &db()));  // no keyword selected
}

}  // namespace
