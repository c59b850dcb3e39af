// Report data exchange on real year files: an export into a data file, its
// load onto edited reporting numbers in another year file, the list's
// loadability, the protected target, and two workstations exporting at once.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "report/sheet/ReportExchange.h"
#include "report/sheet/ReportPassword.h"
#include "report/sheet/ReportTree.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

// Gives each box the safe answer for its buttons and keeps the text. It serves where the number of
// messages is not fixed in advance, which a queue of answers could not cover.
class Silent : public vy::ui::MessageSink {
 public:
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    shown.push_back(m.text);
    return vy::ui::SafeAnswer(m.buttons);
  }
  std::vector<std::string> shown;
};

class Exchange : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    app->m_connect.m_sDataSource = "MQIS";
    ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 5, "", false, &db()));
    ASSERT_TRUE(Sample("负债表").SaveReportToDb("", 7, "", false, &db()));
    // A single filled cell, so the value 42 can be looked for after the load.
    SaveSub(db(), 5, "3", "三月", {"", "", "", "", "", "42"});
    path_ = vy::test::TempDir() + "/单位报表数据.bbdata";
  }
  // The tests rely on this order: report 5, report 7, then sub table 5\3. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  std::vector<VyExchangeRow> ExportRows() {
    std::vector<VyExchangeRow> rows(3);
    EXPECT_TRUE(MakeExportRow(5, "", &db(), &rows[0]));
    EXPECT_TRUE(MakeExportRow(7, "", &db(), &rows[1]));
    EXPECT_TRUE(MakeExportRow(5, "3", &db(), &rows[2]));
    return rows;
  }
  // Temporary databases left in the server folder.
  int Databases() {
    // Counts only names that begin with BbDataMDB and end in .db, so the year files beside them do
    // not matter. A folder that cannot be opened gives 0.
    int n = 0;
    if (DIR* d = opendir((dir_->data() + "/MQIS").c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string f = e->d_name;
        n += f.rfind("BbDataMDB", 0) == 0 && f.size() > 3 && f.compare(f.size() - 3, 3, ".db") == 0;
      }
      closedir(d);
    }
    return n;
  }
  std::string path_;
};

TEST_F(Exchange, ExportThenLoadOntoEditedNumbersWithACreatedLevel) {
  std::vector<VyExchangeRow> rows = ExportRows();
  EXPECT_EQ(rows[2].key, "5\\3");
  EXPECT_EQ(rows[2].name, "资产表");  // a sub table carries its report's name
  VyExchangeRow none;
  EXPECT_FALSE(MakeExportRow(9, "", &db(), &none));
  // The reporting number decides where an entry is loaded. Report 5 goes to 15, report 7 gets a
  // number that is refused later, and 5\3 goes to 20\2\7, whose parent 20\2 the receiver does not
  // have.
  rows[0].rptNo = "15";
  rows[1].rptNo = "01";
  rows[2].rptNo = "20\\2\\7";
  // A successful export ends with a message, which needs an answer here.
  vy::test::Messages().Push(Answer::Ok);
  ASSERT_TRUE(ExportReports(&db(), rows, "城南所", path_));
  EXPECT_EQ(vy::test::Messages().Texts(),
            std::vector<std::string>{vy::Format("已成功地将报表卸出到文件：\n\t%s！", path_.c_str())});
  vy::test::Messages().Clear();
  // The year file remembers the reporting numbers; no temporary database stays.
  EXPECT_EQ(Str(db(), "Select rtrim(srptNo) From bbInfo7 Where nNo=5 And sSubNo='3'"), "20\\2\\7");
  EXPECT_EQ(Databases(), 0);

  // The receiver has report 20 (without 20\2) and nothing else.
  ASSERT_TRUE(Sample("汇总表").SaveReportToDb("", 20, "", false, &other));
  CVyDatabase temp;
  std::string name, unit;
  std::vector<VyExchangeRow> loaded;
  ASSERT_TRUE(OpenExchangeFile(path_, temp, &name, &loaded, &unit, &other));
  EXPECT_EQ(unit, "城南所");
  ASSERT_EQ(loaded.size(), 3u);
  // The opened file is held in one temporary database, which stays until DropExchangeDb is called
  // with its name.
  EXPECT_EQ(Databases(), 1);
  // Looked up by key, so the test does not depend on the order of the loaded rows.
  std::map<std::string, VyExchangeRow> byKey;
  for (const VyExchangeRow& r : loaded) byKey[r.key] = r;
  EXPECT_TRUE(CanLoad("5", byKey["5"].rptNo, &other));
  EXPECT_FALSE(CanLoad("7", byKey["7"].rptNo, &other));  // 01 is no valid chain
  EXPECT_TRUE(CanLoad("5\\3", byKey["5\\3"].rptNo, &other));
  EXPECT_FALSE(CanLoad("5\\3", "21\\1", &other));  // no report 21 there
  EXPECT_FALSE(CanLoad("5\\3", "20", &other));     // a sub table onto a report

  std::vector<CBbInfoRec> S, T, R;
  // Report 7 with its number 01 is left out here, so two of the three rows give targets and the
  // missing level adds the third.
  CollectLoadItems(loaded, unit, &other, &S, &T, &R);
  ASSERT_EQ(T.size(), 3u);  // 15, 20\2\7 and the made level 20\2
  std::vector<std::string> names;
  // A report keeps its own name, a loaded sub table takes the name of the sending unit, and a
  // level made only to close the gap is called by a question mark.
  for (const CBbInfoRec& t : T) names.push_back(MakeReportKey(t.nNo, t.sSubNo) + "=" + t.sNa);
  EXPECT_NE(std::find(names.begin(), names.end(), "20\\2\\7=城南所"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "20\\2=?"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "15=资产表"), names.end());
  EXPECT_EQ(R.size(), 4u);  // report 20 above the targets

  std::vector<std::string> failed;
  // No target carries a password, so no callback is needed to ask for one.
  ASSERT_TRUE(LoadReports(&temp, &other, loaded, unit, nullptr, &failed));
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(LoadClosingText(failed), "数据载入完毕！");
  CVybbData r;
  ASSERT_TRUE(r.LoadReportFromDb("", 15, "", false, &other));
  EXPECT_EQ(r.sNa, "资产表");
  // The part behind the separator has to survive the exchange as well as the visible text.
  EXPECT_EQ(r.arCellText[1], "金额\x01=a1\x01");
  EXPECT_EQ(Str(other, "Select rtrim(srptNo) From bbInfo7 Where nNo=15 And sSubNo=''"), "");
  EXPECT_EQ(Str(other, "Select rtrim(sNa) From bbInfo7 Where nNo=20 And sSubNo='2'"), "?");
  // The made level has a catalogue entry but no values of its own.
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo6 Where nNo=20 And sSubNo='2'"), 0);
  EXPECT_EQ(Str(other, "Select rtrim(sValue) From bbInfo6 Where nNo=20 And sSubNo='2\\7' And rtrim(sValue)<>''"), "42");
  // The refused row must not turn up under its old number 7, nor under 1 as a lenient reading of
  // 01.
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo Where nNo=7 Or nNo=1"), 0);

  // Loading again replaces; the made level stays one row.
  ASSERT_TRUE(LoadReports(&temp, &other, loaded, unit, nullptr, &failed));
  // Three entries: the report 20 itself, 20\2 and 20\2\7.
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=20"), 3);
  DropExchangeDb(temp, &name);
  EXPECT_EQ(Databases(), 0);
}

TEST_F(Exchange, ProtectedTargetAsksAndARefusalIsNamed) {
  std::vector<VyExchangeRow> rows = ExportRows();
  // Keeps report 5 alone and aims it at 7, where the receiver holds a protected report of another
  // name.
  rows.resize(1);
  rows[0].rptNo = "7";
  vy::test::Messages().Push(Answer::Ok);
  ASSERT_TRUE(ExportReports(&db(), rows, "城南所", path_));
  vy::test::Messages().Clear();
  CVybbData guarded = Sample("负债表");
  guarded.sWritePsd = "abc";
  ASSERT_TRUE(guarded.SaveReportToDb("", 7, "", false, &other));

  CVyDatabase temp;
  std::string name, unit;
  std::vector<VyExchangeRow> loaded;
  ASSERT_TRUE(OpenExchangeFile(path_, temp, &name, &loaded, &unit, &other));
  std::vector<std::string> asked, failed;
  // The load hands the callback a name and the stored password, and goes on with that target only
  // if the callback returns true.
  auto refuse = [&](const std::string& n, const std::string& stored) {
    asked.push_back(n);
    return CheckReportPassword(stored, "wrong");
  };
  EXPECT_FALSE(LoadReports(&temp, &other, loaded, unit, refuse, &failed));
  // The question names the report that would be overwritten, not the one that comes in.
  EXPECT_EQ(asked, std::vector<std::string>{"负债表"});
  // The failure list gives the target number, which the closing text then shows on a line of its
  // own.
  EXPECT_EQ(failed, std::vector<std::string>{"7"});
  EXPECT_NE(LoadClosingText(failed).find("\n\t7"), std::string::npos);
  CVybbData r;
  ASSERT_TRUE(r.LoadInfo("", 7, &other));
  // The refused target still has its old name, so nothing was written over it.
  EXPECT_EQ(r.sNa, "负债表");

  // Emptied so that the first refusal cannot be mistaken for one from the second load.
  failed.clear();
  auto accept = [&](const std::string&, const std::string& stored) { return CheckReportPassword(stored, "abc"); };
  // The same opened file serves again, as a refused load leaves its temporary database usable.
  EXPECT_TRUE(LoadReports(&temp, &other, loaded, unit, accept, &failed));
  EXPECT_TRUE(failed.empty());
  ASSERT_TRUE(r.LoadInfo("", 7, &other));
  EXPECT_EQ(r.sNa, "资产表");
  DropExchangeDb(temp, &name);

  // Nothing loadable.
  vy::test::Messages().Push(Answer::Ok);
  loaded[0].rptNo = "01";
  ASSERT_TRUE(OpenExchangeFile(path_, temp, &name, &loaded, &unit, &other));
  loaded[0].rptNo = "01";
  // The only entry now points at an invalid number, so the load has to stop with a message of its
  // own and return false.
  EXPECT_FALSE(LoadReports(&temp, &other, loaded, unit, accept, &failed));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"没有可载入的报表！"});
  DropExchangeDb(temp, &name);
}

TEST_F(Exchange, EmptyListAndUnwritableFileNeverSaySuccess) {
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(ExportReports(&db(), {}, "x", path_));
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"未选择源报表！"});
  vy::test::Messages().Clear();
  // The failed write may bring messages of any number and wording; the test only demands that none
  // of them reports success.
  Silent sink;
  vy::ui::MessageSink* old = vy::ui::Install(&sink);
  EXPECT_FALSE(ExportReports(&db(), ExportRows(), "x", vy::test::TempDir() + "/no/such/folder/a.bbdata"));
  // Put back before the checks, since the installed sink is a local object and must not stay in
  // use after this test.
  vy::ui::Install(old);
  for (const std::string& t : sink.shown) EXPECT_EQ(t.find("已成功"), std::string::npos) << t;
  // The failed export has to remove its temporary database too.
  EXPECT_EQ(Databases(), 0);
}

// Two processes export the same reports three times each against one server folder, which would
// show clashing names of temporary databases as a failed export or an incomplete file.
TEST_F(Exchange, TwoWorkstationsExportAtOnce) {
  const std::vector<VyExchangeRow> rows = ExportRows();
  const std::string dir = vy::test::TempDir();
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      Silent sink;
      vy::ui::Install(&sink);
      // Each child opens a connection of its own instead of sharing the one inherited from the
      // parent.
      CVyDatabase year;
      if (!year.OpenEx("DSN=MQIS;DATABASE=dld00012005")) _exit(2);
      for (int n = 0; n < 3; ++n)
        if (!ExportReports(&year, rows, "城南所", vy::Format("%s/%d_%d.bbdata", dir.c_str(), i, n))) _exit(3);
      // _exit skips destructors and exit handlers, so the child does not tear down the parent's
      // fixture. The codes tell the cause: 2 for the connection, 3 for an export.
      _exit(0);
    }
    children.push_back(pid);
  }
  // Both children have to be finished before the temporary databases are counted and the files are
  // read.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(Databases(), 0);
  // Every file holds all three entries.
  for (int i = 0; i < 2; ++i)
    for (int n = 0; n < 3; ++n) {
      CVyDatabase temp;
      std::string name, unit;
      std::vector<VyExchangeRow> loaded;
      ASSERT_TRUE(OpenExchangeFile(vy::Format("%s/%d_%d.bbdata", dir.c_str(), i, n), temp, &name, &loaded, &unit, &other));
      EXPECT_EQ(loaded.size(), 3u);
      DropExchangeDb(temp, &name);
    }
}

}  // namespace

namespace {

TEST(ExchangePath, HomeFolderStandsForTheFloppy) {
  // A remembered path is proposed as it stands; the unit name then plays no part.
  EXPECT_EQ(ExchangeProposedPath("/data/last.bbdata", "x"), "/data/last.bbdata");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  std::string folder = vy::FromNativePath(home);
  // Avoids a doubled slash when the home folder is the root.
  if (folder.back() != '/') folder += '/';
  EXPECT_EQ(ExchangeProposedPath("", "城南所"), folder + "城南所报表数据.bbdata");
  // Slashes in the unit name become underscores, so the name stays one file in the home folder and
  // cannot lead out of it.
  EXPECT_EQ(ExchangeProposedPath("", "../a/b"), folder + ".._a_b报表数据.bbdata");
}

}  // namespace

namespace {

// A load killed half way leaves each target whole: the report that was
// being replaced is the old or the new one, never a mixture.
TEST_F(Exchange, KilledLoadLeavesWholeReports) {
  // 6000 cells make each load long enough for the kill to land within it. Each incoming cell
  // starts with n and each old one with o, so the source of a cell can be read from its first
  // character.
  CVybbData big = vy::test::Blank(60, 100);
  big.sNa = "新表";
  for (size_t i = 0; i < big.arCellText.size(); ++i) big.arCellText[i] = vy::Format("n%zu\x01=A1\x01", i);
  ASSERT_TRUE(big.SaveReportToDb("", 9, "", false, &db()));
  VyExchangeRow row;
  ASSERT_TRUE(MakeExportRow(9, "", &db(), &row));
  row.rptNo = "9";
  vy::test::Messages().Push(Answer::Ok);
  ASSERT_TRUE(ExportReports(&db(), {row}, "城南所", path_));
  vy::test::Messages().Clear();
  CVybbData old = vy::test::Blank(60, 100);
  old.sNa = "旧表";
  for (size_t i = 0; i < old.arCellText.size(); ++i) old.arCellText[i] = vy::Format("o%zu\x01\x01", i);
  ASSERT_TRUE(old.SaveReportToDb("", 9, "", false, &other));

  // Kills at three different moments. Every round starts from what the previous one left, so the
  // target may already be the new report.
  for (int delay : {300, 600, 900}) {
    const pid_t pid = fork();
    if (pid == 0) {
      Silent sink;
      vy::ui::Install(&sink);
      CVyDatabase year, temp;
      if (!year.OpenEx("DSN=MQIS;DATABASE=dld00012006")) _exit(2);
      std::string name, unit;
      std::vector<VyExchangeRow> rows;
      if (!OpenExchangeFile(path_, temp, &name, &rows, &unit, &year)) _exit(3);
      // Loads without end, so the child is still at work whenever the signal comes.
      for (;;) LoadReports(&temp, &year, rows, unit, nullptr, nullptr);
    }
    // The delays are in milliseconds, while usleep takes microseconds: 300 becomes 300000.
    usleep(useconds_t(delay) * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that ended by itself with 2 or 3 never reached the loads, and the round would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    CVybbData r;
    ASSERT_TRUE(r.LoadReportFromDb("", 9, "", false, &other));
    // The name tells which version the header belongs to, and every cell must then start with the
    // matching letter.
    const char first = r.sNa == "新表" ? 'n' : 'o';
    EXPECT_TRUE(r.sNa == "新表" || r.sNa == "旧表") << r.sNa;
    for (size_t i = 0; i < r.arCellText.size(); ++i) ASSERT_EQ(r.arCellText[i][0], first) << i;
    // Exactly one row: the replaced report is neither lost nor doubled.
    EXPECT_EQ(Int(other, "Select Count(*) From bbInfo Where nNo=9"), 1);
  }
}

}  // namespace
