// Summarising: the program's blocks into source paths of existing year
// files, and the sources added into the target scaled and rounded.
#include <gtest/gtest.h>

#include "platform/ui/Message.h"
#include "report/sheet/SheetReader.h"
#include "report/sheet/VybbSum.h"
#include "shell/formulas/ReportSheets.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

// Keeps two year files open at once, account sets 0001 and 0002, filled with the same report 12.
// Cell 1 of sub table 3 is 12340 in the first and 5000 in the second, so a sum shows which source
// it came from.
class ReportSum : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    app->m_connect.m_sDataSource = "MQIS";
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00022005"));
    master.Close();
    ASSERT_TRUE(second.OpenEx("DSN=MQIS;DATABASE=dld00022005"));
    app->CreateSystemTables(&second);
    ASSERT_TRUE(CBbDataType::CreateReportTables(&second));
    InstallReportSheetReader();
    // Report 12 with the sub tables 3, 3\5 and 5 in account set 0001,
    // its sub table 3 in account set 0002 (0003 has no year file).
    for (CVyDatabase* d : {&db(), &second}) {
      // The report is saved before its sub tables, whose six values run row by row over 2 rows and
      // 3 columns: index 1 is nx=2, ny=1.
      ASSERT_TRUE(Sample("月报").SaveReportToDb("", 12, "", false, d));
      SaveSub(*d, 12, "3", "三月", {"", "12340", "", "", "文字", ""});
    }
    SaveSub(db(), 12, "3\\5", "五", {"", "1", "", "", "", ""});
    SaveSub(db(), 12, "5", "五月", {"", "1", "", "", "", ""});
    Exec(second, "Update bbInfo6 Set sValue='5000' Where nNo=12 And sSubNo='3' And nx=2 And ny=1");
  }
  void TearDown() override {
    SetReportSheetReader(nullptr);
    second.Close();
    ReportDbTest::TearDown();
  }

  // The 9 at index 1 would show up in a sum whose target was not cleared. Index 4 holds a text
  // where the sources have another one, to show that texts are not copied over.
  VybbSumTarget Target(const std::string& subNo) {
    VybbSumTarget t;
    t.sNa = "月报";
    t.nNo = 12;
    t.subNo = subNo;
    t.rows = 2;
    t.cols = 3;
    t.values = {"项目", "9", "", "", "旧", ""};
    t.numFmt.assign(6, {0, 2});
    t.numFmt[0] = {-1, 0};
    t.database = "dld00012005";
    return t;
  }
  std::vector<std::string> Generate(CVybbSumRun& run, const std::string& program) {
    std::vector<std::string> paths;
    EXPECT_TRUE(run.GenerateSources(program, &paths)) << program;
    return paths;
  }

  CVyDatabase second;
};

TEST_F(ReportSum, BlocksGiveThePathsOfExistingYearFiles) {
  CVybbSumRun run(Target("3"));
  // The program names no report and no sub table, so 12 and 3 come from the target; of the three
  // account sets in the range, 0003 drops out for lack of a year file.
  EXPECT_EQ(Generate(run, "开始 账套号 0001:0003 年度 2005 结束"),
            (std::vector<std::string>{"DLD00012005\\12\\3", "DLD00022005\\12\\3"}));
  VybbSumTarget t = Target("3\\5");
  CVybbSumRun nested(t);
  // The dot stands for the target's whole sub number 3\5, while #xh below yields just its last
  // part, 5.
  EXPECT_EQ(Generate(nested, "开始 子表号 . 结束"), std::vector<std::string>{"DLD00012005\\12\\3\\5"});
  EXPECT_EQ(Generate(nested, "开始 账套号 0001 子表号 #xh 结束"), std::vector<std::string>{"DLD00012005\\12\\5"});
  // % matches the report itself, with an empty sub number and hence a trailing backslash, and its
  // sub tables at both levels. The second block finds 3 again, which is not listed twice. The line
  // comment ends at the line break, so the closing word after it still counts.
  EXPECT_EQ(Generate(nested, "开始 子表号 % //全部\r\n 结束 开始 子表号 3 结束"),
            (std::vector<std::string>{"DLD00012005\\12\\", "DLD00012005\\12\\3", "DLD00012005\\12\\3\\5",
                                      "DLD00012005\\12\\5"}));
  // A prefix that is no plain name never reaches the server.
  EXPECT_TRUE(Generate(nested, "开始 文件 dld' or 1=1 -- 结束").empty());
  EXPECT_TRUE(vy::test::Messages().Texts().empty());
}

TEST_F(ReportSum, ProgramErrorsNameTheirLine) {
  CVybbSumRun run(Target("3"));
  const struct {
    const char* program;
    const char* message;
  } cases[] = {
      {"开始\r\n 账套号 001\r\n结束", "第2行错误：\n\n账套号错误！"},
      {"开始 年度 2006:2005 结束", "第1行错误：\n\n年度错误！"},
      {"开始\n\n 母表号 10:2 结束", "第3行错误：\n\n母表号错误！"},
      {"开始 开始", "第1行错误：\n\n“开始”无“”配对！"},
      {"/* 说明\n */ 结束", "第2行错误：\n\n“结束”无“开始”配对！"},
      {"12 开始", "第1行错误：\n\n无先导词！"},
      {"开始 12 结束", "第1行错误：\n\n无先导词！"},
  };
  for (const auto& c : cases) {
    vy::test::Messages().Clear();
    // The error is reported in a message box, so its answer has to be waiting before the call.
    vy::test::Messages().Push(Answer::Ok);
    std::vector<std::string> paths;
    EXPECT_FALSE(run.GenerateSources(c.program, &paths)) << c.program;
    EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{c.message}) << c.program;
  }
  std::vector<std::string> paths;
  // A rising range is accepted, and of the reports 2 to 12 only 12 exists.
  EXPECT_TRUE(run.GenerateSources("开始 母表号 2:12 结束", &paths));
  EXPECT_EQ(paths, std::vector<std::string>{"DLD00012005\\12\\3"});
}

TEST_F(ReportSum, SourcesAddScaledIntoTheTarget) {
  CVybbSumRun run(Target("3"));
  run.m_nScale = 3;  // 一千倍
  // Blank lines and outer spaces are skipped, and the same source in other letter case counts
  // once: 12.34, not 24.68, and not 21.34 with the old 9.
  ASSERT_TRUE(run.Summarise("  DLD00012005\\12\\3\r\n\r\ndld00012005\\12\\3\n"));
  // Cleared, then 12340 / 1000; the text cells stay as they are.
  EXPECT_EQ(run.Work().Cells(), (std::vector<std::string>{"项目", "12.34", "", "", "旧", ""}));
  ASSERT_TRUE(run.Summarise("DLD00022005\\12\\3"));
  EXPECT_EQ(run.Work().Cells()[1], "5");  // cleared again: only the second source
  run.m_bClear = false;
  // Without clearing, the sum builds on the previous result: 5 + 12.34 = 17.34.
  ASSERT_TRUE(run.Summarise("DLD00012005\\12\\3"));
  EXPECT_EQ(run.Work().Cells()[1], "17.34");

  // A missing source: Yes skips it, No stops; a name that is no year file
  // counts as missing.
  vy::test::Messages().Push(Answer::Yes);
  // Answers are used in the order of the questions, so Yes goes to DLD00032005 and No to master,
  // which ends the run with false.
  vy::test::Messages().Push(Answer::No);
  EXPECT_FALSE(run.Summarise("DLD00032005\\12\\3\nmaster\\12\\3"));
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"DLD00032005\\12\\3\n无法打开此报表！继续吗？",
                                                                    "master\\12\\3\n无法打开此报表！继续吗？"}));
  vy::test::Messages().Clear();
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(run.Summarise(" \r\n"));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"无可汇总的报表！"});
}

TEST_F(ReportSum, SizeQuestion) {
  VybbSumTarget t = Target("3");
  t.rows = 1;
  t.values.resize(3);
  CVybbSumRun run(t);
  // The source has 2 rows against 1 in the target, which raises the question; with its only source
  // declined the run fails.
  vy::test::Messages().Push(Answer::No);
  EXPECT_FALSE(run.Summarise("DLD00012005\\12\\3"));
  ASSERT_EQ(vy::test::Messages().Texts().size(), 1u);
  EXPECT_EQ(vy::test::Messages().Texts()[0],
            "源 报 表：DLD00012005\\12\\3\n\t2行\t3栏\n目标报表：月报\\3\n\t1行\t3栏\n"
            "本报表和目标报表的行、栏不相等，\n\t本报表参与汇总吗？");
}

TEST_F(ReportSum, ProgramAndSettingsAreStored) {
  CVybbSumRun run(Target("3"));
  EXPECT_EQ(run.m_sProgram, CVybbSumRun::DefaultProgram("dld"));
  EXPECT_FALSE(run.SaveProgram(true));  // unchanged: nothing asked
  run.m_nDecimals = 3;
  ASSERT_TRUE(run.SaveProgram(false));
  const std::string stored = run.NewFmtText();
  // Scale 0, 3 decimals and clearing on (1) come first as digits, closed by an escape character.
  EXPECT_EQ(stored.substr(0, 4), "031\x1b");
  VybbSumTarget t = Target("3");
  t.sFmtText = stored;
  CVybbSumRun again(t);
  EXPECT_EQ(again.m_nDecimals, 3);
  EXPECT_EQ(again.m_nScale, 0);
  EXPECT_TRUE(again.m_bClear);
  // Two decimals is the default, so this change brings the settings back to their default state
  // and the text to store becomes empty.
  again.m_nDecimals = 2;
  vy::test::Messages().Push(Answer::Yes);
  ASSERT_TRUE(again.SaveProgram(true));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"汇总程序被改变，认可吗？"});
  EXPECT_EQ(again.NewFmtText(), "");  // the default program again
}

}  // namespace
