/*
 * Checks the fixed tables that describe three business modules and the functions that work from
 * them. The table tests flatten entries, operations and setup commands into one string, so a
 * changed order, code or name fails a single comparison. Others run a statement once for each card
 * book against a real table, and pair setup commands with rights and registered actions. The busy
 * maker and the setup actions are set through global functions, so the tests that set them also
 * take them back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "business/model/DlModules.h"
#include "business/model/DlSchema.h"
#include "tests/forms/FormsFixture.h"

namespace {

// Flattens one module into kind/form/code/name/icon records. The result of the lookup is used
// unchecked, so the index must be one that exists: 9, 10 or 11.
std::string Entries(int moduleIndex) {
  std::string s;
  for (const DlKindSpec& k : FindDlModuleSpec(moduleIndex)->kinds)
    for (const DlFormSpec& f : k.forms) s += vy::Format("%d/%d/%s/%s/%d;", k.kind, f.nForm, f.code, f.name, f.icon);
  return s;
}

TEST(DlModules, EntriesInRegistrationOrder) {
  const auto& specs = DlModuleSpecs();
  ASSERT_EQ(specs.size(), 3u);
  EXPECT_EQ(std::string(specs[0].label) + specs[1].label + specs[2].label, "业扩电量电费电费收取");
  // Index and resource are checked in one number: 9316 is index 9 with resource 316, 11318 is
  // index 11 with resource 318.
  EXPECT_EQ(specs[0].index * 1000 + specs[0].resource, 9316);
  EXPECT_EQ(specs[2].index * 1000 + specs[2].resource, 11318);
  EXPECT_EQ(Entries(9),
            "182/0/0910/供电网络表/683;180/0/0901/用户信息初始化/658;181/0/0906/用户信息表/664;"
            "183/0/0911/用户明细表/683;");
  EXPECT_EQ(Entries(10),
            "190/0/1001/功率因数调整电费比率表/623;190/1/1002/电价表/659;190/2/1003/变耗表(按容量)/661;"
            "190/3/1004/变耗表(按用电量)/690;190/4/1005/电能表表损表/687;191/0/1006/抄表单/647;"
            "196/0/1014/抄表卡/629;192/0/1010/电量电费单/622;195/0/1013/电量电费明细表/627;"
            "184/0/1011/电量电费统计报表(按卡本)/685;185/0/1011/电量电费统计报表(按用电行业)/686;"
            "186/0/1011/电量电费统计报表(变电站)/680;187/0/1011/电量电费统计报表(按线路)/681;"
            "188/0/1011/电量电费统计报表(按变压器)/682;189/0/1011/电量电费统计报表(按电价)/688;"
            "197/0/1015/线损考核统计表/669;");
  EXPECT_EQ(Entries(11),
            "200/0/1101/电费收取/655;207/0/1111/输入违约金/623;201/0/1102/电费收取明细表/631;"
            "204/0/1109/欠费用户明细表/611;206/0/1109/月份欠费用户明细表/619;202/0/1105/预收款业务/632;"
            "203/0/1108/预收款明细账/633;205/0/1110/电费收取统计表/674;");
  // Extendable kinds.
  std::string ext;
  for (const auto& m : specs)
    for (const auto& k : m.kinds)
      if (k.extendable) ext += std::to_string(k.kind) + " ";
  EXPECT_EQ(ext, "182 183 191 195 184 185 186 187 188 189 197 201 204 206 203 205 ");
  // An entry's code is a right of its own module.
  for (const auto& m : specs)
    for (const auto& k : m.kinds)
      for (const auto& f : k.forms) EXPECT_EQ(std::atoi(f.code) / 100, m.index) << f.name;
}

TEST(DlModules, OperationsCodesAndOperatorColumns) {
  std::vector<std::string> codes, titles;
  GetDlOperations(9, codes, titles);
  ASSERT_EQ(codes.size(), 11u);
  EXPECT_EQ(codes[0] + titles[0], "10供电网络表查询");
  EXPECT_EQ(codes[4] + titles[4], "12使用SQL语句修改未审核用户信息表");
  // Both lists are emptied between calls, so each size below belongs to one module. For index 3,
  // which is no business module, they must stay empty.
  codes.clear(), titles.clear();
  GetDlOperations(10, codes, titles);
  ASSERT_EQ(codes.size(), 18u);
  EXPECT_EQ(codes[8] + titles[8], "14抄表卡查询");
  EXPECT_EQ(codes.back() + titles.back(), "19成批取消电费收取复核");
  codes.clear(), titles.clear();
  GetDlOperations(11, codes, titles);
  ASSERT_EQ(codes.size(), 11u);
  EXPECT_EQ(codes[1] + titles[1], "11输入违约金");
  codes.clear(), titles.clear();
  GetDlOperations(3, codes, titles);
  EXPECT_TRUE(codes.empty());

  GetDlFunctionCodes(codes, titles);
  ASSERT_EQ(codes.size(), 16u);
  // 0061 stands third, out of number order, as it does among the setup commands.
  EXPECT_EQ(codes[2] + titles[2], "0061分公司");
  EXPECT_EQ(codes.back() + titles.back(), "0065按卡本跨账套折并数据");

  std::vector<std::string> tables, columns;
  GetDlOperatorColumns("PWR", tables, columns);
  EXPECT_TRUE(tables.empty());
  GetDlOperatorColumns("OPR", tables, columns);
  std::string pairs;
  // The two lists run in parallel: the table at one index belongs to the column at the same index.
  for (size_t i = 0; i < tables.size(); ++i) pairs += tables[i] + "." + columns[i] + " ";
  EXPECT_EQ(pairs,
            "DirSheet.OPNO DLDF.OPNO0 DLDF.OPNO1 DLDF.OPNO2 DLDF.OPNO3 DLDF.OPNO4 CBBook.CB CBBook.LR CBBook.SH "
            "CBBook.JF YSBook.OPNO0 YSBook.OPNO1 TXInfo.OPNO ");
}

// The four rows lie under three prefixes: two under 001, one under 002 and one under 003. KBook
// starts empty, and the tests register 001 and 002 at most, so 00301 is a row without a book.
class PerCardBookTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    ASSERT_TRUE(db().ExecSQL("CREATE TABLE KBook(KNO Char(10),NA Char(40))"));
    ASSERT_TRUE(db().ExecSQL("CREATE TABLE DLDF(HO Char(8),KO Char(12),MT Char(6),JFDL INT)"));
    for (const char* ko : {"00101", "00102", "00201", "00301"})
      ASSERT_TRUE(db().ExecSQL(std::string("INSERT INTO DLDF(HO,KO,MT,JFDL) VALUES('1','") + ko + "','200301',0)"));
  }
  void TearDown() override {
    // A test's busy maker refers to a local variable of that test and must not outlive it.
    SetDlBusyMaker(nullptr);
    FormsTest::TearDown();
  }
};

TEST_F(PerCardBookTest, JoinsOnceForEachBook) {
  EXPECT_EQ(CardBookCondition("Update DLDF Set JFDL=1", "001"), " Where KO Like '001%'");
  EXPECT_EQ(CardBookCondition("Update DLDF Set JFDL=1 Where MT='200301'", "002"), " And KO Like '002%'");
  // The search for Where is case-sensitive.
  EXPECT_EQ(CardBookCondition("Delete From DLDF where 1=1", "002"), " Where KO Like '002%'");
  // A quote in a book number is doubled, so it stays inside the SQL text.
  EXPECT_EQ(CardBookCondition("x", "0'1"), " Where KO Like '0''1%'");

  ASSERT_TRUE(db().ExecSQL("INSERT INTO KBook(KNO,NA) VALUES('001','a')"));
  ASSERT_TRUE(db().ExecSQL("INSERT INTO KBook(KNO,NA) VALUES('002','b')"));
  int busy = 0;
  SetDlBusyMaker([&busy] {
    ++busy;
    // A shared_ptr runs its deleter even for a null pointer, once the last copy is gone. The
    // counter is therefore back at 0 when each busy mark handed out has been released.
    return std::shared_ptr<void>(nullptr, [&busy](void*) { --busy; });
  });
  EXPECT_TRUE(ExecSqlPerCardBook("Update DLDF Set JFDL=JFDL+1", &db()));
  EXPECT_EQ(busy, 0);
  // Rows 00101, 00102 and 00201 belong to registered books and are changed, 00301 is not.
  EXPECT_EQ(Count("Select Count(*) From DLDF Where JFDL=1"), 3);
  EXPECT_EQ(Count("Select JFDL From DLDF Where KO='00301'"), 0);
  EXPECT_TRUE(ExecSqlPerCardBook("Update DLDF Set JFDL=JFDL+1 Where MT='200301'", &db()));
  EXPECT_EQ(Count("Select Count(*) From DLDF Where JFDL=2"), 3);
  const std::vector<std::string> only = {"003"};
  // A list given by the caller takes the place of KBook: 003 is not registered there, yet its one
  // row goes and the other three stay.
  EXPECT_TRUE(ExecSqlPerCardBook("Delete From DLDF", &db(), &only));
  EXPECT_EQ(Count("Select Count(*) From DLDF"), 3);
}

TEST_F(PerCardBookTest, NoBookRunsNothingAndAFailureStops) {
  // With no book registered the statement is not run at all, so even an unknown table counts as
  // success.
  EXPECT_TRUE(ExecSqlPerCardBook("Update NoSuchTable Set A=1", &db()));
  ASSERT_TRUE(db().ExecSQL("INSERT INTO KBook(KNO,NA) VALUES('001','a')"));
  ASSERT_TRUE(db().ExecSQL("INSERT INTO KBook(KNO,NA) VALUES('002','b')"));
  // In the caller's transaction: the caller rolls back what ran.
  ASSERT_TRUE(db().BeginTrans());
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(ExecSqlPerCardBook("Update DLDF Set NoSuchColumn=1", &db()));
  // One message for two registered books: the run stops at 001 and does not try 002.
  ASSERT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(Messages().Shown()[0].text,
            "执行下列SQL语句时出错！\nUpdate DLDF Set NoSuchColumn=1 Where KO Like '001%'");
  EXPECT_TRUE(db().InTransaction());
  db().Rollback();
}

TEST_F(FormsTest, SetupCommandsByRightAndAction) {
  const auto& cmds = DlSetupCommands();
  ASSERT_EQ(cmds.size(), 14u);
  std::string ids;
  // Each entry is the command id followed by its right: 443000050 is command 44300 with right
  // 0050.
  for (const auto& c : cmds) ids += std::to_string(c.id) + c.code + " ";
  EXPECT_EQ(ids,
            "443000050 443010051 443580061 443020052 443030053 443040054 443050055 443060056 443070057 443080058 "
            "443090059 443550060 431270062 443680064 ");
  int runs = 0;
  // A command is enabled when the right is held and an action is registered. The action refers to
  // the local counter, so it is removed again before the test ends.
  SetDlSetupAction(44300, [&runs] { ++runs; });
  SetRights({"0051"});
  EXPECT_FALSE(IsDlSetupCommandEnabled(44300));  // no right
  EXPECT_FALSE(RunDlSetupCommand(44300));
  SetRights({"0050", "0051"});
  EXPECT_TRUE(IsDlSetupCommandEnabled(44300));
  EXPECT_FALSE(IsDlSetupCommandEnabled(44301));  // its dialog comes later
  EXPECT_FALSE(IsDlSetupCommandEnabled(44000));  // no 设置 command
  EXPECT_TRUE(RunDlSetupCommand(44300));
  EXPECT_EQ(runs, 1);
  SetDlSetupAction(44300, nullptr);
  EXPECT_FALSE(IsDlSetupCommandEnabled(44300));
}

TEST_F(FormsTest, SetupRightsGrid) {
  // With every dialog present, each right opens exactly its own command.
  const auto& cmds = DlSetupCommands();
  for (const auto& c : cmds) SetDlSetupAction(c.id, [] {});
  std::vector<std::string> grid;
  for (const auto& held : cmds) {
    // The rights 0063, 0065 and 0901 belong to no setup command, so holding them must not enable
    // one.
    SetRights({held.code, "0063", "0065", "0901"});
    std::string row;
    for (const auto& c : cmds) row += IsDlSetupCommandEnabled(c.id) ? '1' : '0';
    grid.push_back(row);
  }
  for (size_t i = 0; i < grid.size(); ++i) {
    std::string want(cmds.size(), '0');
    // Row i may have its single 1 in column i; a second 1 would mean that a right opens a foreign
    // command.
    want[i] = '1';
    EXPECT_EQ(grid[i], want) << cmds[i].text;
  }
  SetRights({});
  for (const auto& c : cmds) EXPECT_FALSE(IsDlSetupCommandEnabled(c.id)) << c.text;
  // Leaves no action behind, since other tests expect commands without one to be disabled.
  for (const auto& c : cmds) SetDlSetupAction(c.id, nullptr);
}

TEST(DlModules, BankExportNameAndFolder) {
  EXPECT_EQ(BankDataFileName(12), "BankData12.txt");
  EXPECT_EQ(BankDataFileName(1), "BankData01.txt");
  EXPECT_EQ(BankDataFileName(5), "BankData05.txt");
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const std::string elsewhere = vy::test::TempDir();
  std::string name;
  // The callback changes the working directory, as a file dialog may do, and the export has to put
  // the old one back.
  RunBankExport([&](const std::string& n) {
    name = n;
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  });
  char after[PATH_MAX];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  // Eight letters, two digits and ".txt" make 14 characters; which number is used is left open.
  EXPECT_EQ(name.size(), 14u);
  EXPECT_EQ(name.substr(0, 8), "BankData");
}

}  // namespace
