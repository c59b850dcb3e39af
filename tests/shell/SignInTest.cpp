/*
 * Drives the sign-in dialog's logic without a window, against real year files on the embedded
 * server. A test makes its files with CreateYear, signs an operator in, then sets up a second
 * dialog and looks at what its outcome does to the application's session. Answers to message boxes
 * are queued before the call that shows them, and the texts are read back afterwards. The thread
 * through the tests is that a refused sign-in or a failed drop leaves the operator signed in as
 * before.
 */
#include <sqlite3.h>

#include <cstdio>

#include "common/VyCsTab.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"
#include "shell/SignIn.h"
#include "tests/shell/SignInFixture.h"

using SignInTest = YearFileTest;

namespace {
// The dialog's state after initialisation, as at start-up.
std::unique_ptr<CSignInLogic> Dialog(CVyApp& app, const std::string& name, const std::string& op) {
  // Begin and FinishBegin run first so that the file and operator assigned below are the ones the
  // test ends up with.
  auto s = std::make_unique<CSignInLogic>(app);
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
  // the dialog.
  EXPECT_TRUE(s->Begin());
  s->FinishBegin();
  s->m_info.m_sDatabase = name;
  s->m_current.m_sOpno = op;
  return s;
}

// Zeroes the page of a table in a year file, as a disk fault would: the
// engine's integrity check then fails on it.
void ZeroTablePage(const std::string& name, const std::string& table) {
  // The ASSERTs in this helper end only the helper; the calling test goes on after a failure here.
  vy::sql::ServerInfo info;
  ASSERT_TRUE(vy::sql::FindDataSource("MQIS", &info));
  auto& folder = vy::sql::ServerFolder::For(info.folder);
  const std::string file = vy::NativePath(folder.PathOf(folder.Resolve(name)));
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  // Moves any pages still in the write-ahead log into the main file and empties the log. A newer
  // copy of the page left in the log would be read in place of the zeroed one, and the damage
  // would not show.
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  long long pageSize = 0, root = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) pageSize = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  // The callers' spelling of a table, such as Pwr, may differ in case from the stored name, so
  // both sides are lowered.
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)", -1, &st,
                     nullptr);
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) root = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  // The connection is closed before the file is changed behind the engine's back, so that it
  // neither holds a lock nor writes over the zeros.
  sqlite3_close(db);
  ASSERT_GT(pageSize, 0);
  // Root 0 means the table was not found. Page 1 holds the file header and the schema, so zeroing
  // it would spoil the whole database and not just one table.
  ASSERT_GT(root, 1);
  FILE* f = fopen(file.c_str(), "r+b");
  ASSERT_NE(nullptr, f);
  const std::string zeros(static_cast<size_t>(pageSize), '\0');
  // SQLite numbers pages from 1: with a page size of 4096, root page 5 starts at byte (5 - 1) *
  // 4096 = 16384.
  ASSERT_EQ(0, fseeko(f, static_cast<off_t>((root - 1) * pageSize), SEEK_SET));
  ASSERT_EQ(zeros.size(), fwrite(zeros.data(), 1, zeros.size(), f));
  fclose(f);
}
}  // namespace

// Starts from a file with an older version number, a missing calendar row and a module table that
// does not exist yet, and expects one accepted upgrade to put all three right.
TEST_F(SignInTest, CompleteSignInStampsTheFileAndAsksEveryModule) {
  CreateYear("0001", 2026);
  // The module is registered after the year file is made, so T9 can only come from the sign-in and
  // not from CreateYear.
  auto* a = new TestModule(9, "业扩");
  a->Register();
  a->tables = {"CREATE TABLE T9(X INT)"};
  // Row 5 of group 4 is the start of May; the checks at the end expect it back as 20260501, with
  // 13 rows in the group again.
  Exec("dld00012026", "Delete From SysCsTab Where CS=4 And CSN=5");
  Exec("dld00012026", "Update SysCsTab Set CsVal='4' Where CS=9133 And CsN=1");
  Exec("dld00012026", "Update SysCsTab Set CsVal='旧系统（1.0版）' Where CS=9133 And CsN=2");
  Messages().Push(Ans::Yes);
  SignInAs("dld00012026", "101");
  EXPECT_EQ(Messages().Texts().front(), "这是低版本软件“旧系统（1.0版）”创建的数据文件，要升级数据吗？");
  // A file without the version row counts as older, its writer unnamed.
  Exec("dld00012026", "Delete From SysCsTab Where CS=9133");
  Messages().Clear();
  // Cancel refuses the upgrade just as No does in the version test further down.
  Messages().Push(Ans::Cancel);
  EXPECT_FALSE(CheckDataVersion(app_->m_session.GetDb()));
  EXPECT_EQ(Messages().Texts().front(), "这是低版本软件“”创建的数据文件，要升级数据吗？");
  // T9 exists by now, and the module's plain CREATE TABLE would fail on a second run.
  a->tables.clear();
  // No answer is queued: the completion itself writes the version rows again, number and writer,
  // without asking.
  ASSERT_TRUE(CompleteSignIn(*app_));
  CVyDatabase* db = app_->m_session.GetDb();
  CVyCsTab tab(db);
  CVyCsTab row;
  ASSERT_TRUE(tab.Select(9133, 1, row));
  EXPECT_EQ(row.CsNa, "1");
  EXPECT_EQ(row.CsVal, "5");
  EXPECT_EQ(tab.GetValue(9133, 2), "岱湖用电营业管理系统（2.0版）");
  EXPECT_EQ(GetSqlInt(db, "Select Count(*) From SysCsTab Where CS=4"), 13);
  EXPECT_EQ(tab.GetValue(4, 5), "20260501");
  EXPECT_TRUE(TableExists(db, "T9"));
  // Operator 101 holds the single code 0001; the session keeps it with a blank after it.
  EXPECT_EQ(app_->m_session.GetPermissions(), "0001 ");
}

// The password belongs to the year file and not to the program: it is set for 102 in the 2027 file
// only, while 101 is signed in to 2026 without one.
TEST_F(SignInTest, PasswordIsCheckedAgainstTheHashAndAFailureKeepsTheSignedInFile) {
  CreateYear("0001", 2026);
  CreateYear("0001", 2027);
  {
    CVyDatabase db;
    Open(db, "dld00012027");
    ASSERT_TRUE(SetOperatorPassword("102", "abc123", &db));
  }
  SignInAs("dld00012026", "101");
  auto s = Dialog(*app_, "dld00012027", "102");
  // One character short of the real password, so a comparison of the beginning alone would let it
  // through.
  s->m_sPassword = "abc12";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s->Validate());
  EXPECT_EQ(Messages().Texts().back(), "口令有误，请重输！");
  EXPECT_EQ(s->m_focus, VySignInFocus::Password);
  // The session must still be on 2026 here, which means the password has to be checked before the
  // signed-in file is given up.
  EXPECT_TRUE(app_->m_session.IsSignedIn());
  EXPECT_EQ(app_->m_session.GetDatabaseName(), "dld00012026");

  // The same dialog object can be used again after a refusal; only the password is changed.
  s->m_sPassword = "abc123";
  EXPECT_TRUE(s->Validate());
  EXPECT_EQ(app_->m_session.GetDatabaseName(), "dld00012027");
  EXPECT_EQ(app_->m_session.GetOperatorNo(), "102");
  // Success moves the application's stored connection to the new file along with the session, and
  // closes the dialog's connection to master.
  EXPECT_EQ(app_->m_connect.m_sDatabase, "dld00012027");
  EXPECT_FALSE(s->m_master.IsOpen());
}

// Choosing the file and operator already signed in skips the password but not the version check,
// since another workstation may have upgraded the file meanwhile.
TEST_F(SignInTest, SameFileAndOperatorIsNotReopenedButTheVersionIsChecked) {
  CreateYear("0001", 2026);
  {
    CVyDatabase db;
    Open(db, "dld00012026");
    ASSERT_TRUE(SetOperatorPassword("101", "x", &db));
  }
  SignInAs("dld00012026", "101", "x");
  auto s = Dialog(*app_, "dld00012026", "101");
  EXPECT_TRUE(s->Validate());  // no password asked again
  EXPECT_TRUE(app_->m_session.IsSignedIn());
  // The program writes version 5, so 6 stands for a file from a newer one.
  Exec("dld00012026", "Update SysCsTab Set CsVal='6' Where Cs=9133 And CsN=1");
  auto again = Dialog(*app_, "dld00012026", "101");
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(again->Validate());
  EXPECT_EQ(Messages().Texts().back(), "这是高版本软件“岱湖用电营业管理系统（2.0版）”创建的数据文件,不能打开！");
}

// CsVal is compared with the program's version 5 and CsNa tells the kind of file. A newer file is
// refused whatever its kind, an older one depends on the answer, and an equal one with CsNa 0
// opens with a notice.
TEST_F(SignInTest, RefusedVersionLeavesTheOperatorInTheFileTheyHad) {
  CreateYear("0001", 2026);
  CreateYear("0001", 2027);
  SignInAs("dld00012026", "101");
  struct Case {
    const char* csna;
    const char* csval;
    Ans answer;
    bool opens;
    const char* note;
  } cases[] = {
      {"1", "6", Ans::Ok, false, nullptr},  // newer: refused
      {"0", "6", Ans::Ok, false, nullptr},  // whatever its kind
      {"1", "4", Ans::No, false, nullptr},  // older, upgrade declined
      {"0", "5", Ans::Ok, true, "此文件中的数据原来是Access数据库格式的，用此版软件打开后，需要手工修改部份公式，方可正常使用！"},
  };
  // The case that opens comes last on purpose: it moves the session to 2027, while the refused
  // cases expect to find it still on 2026.
  for (const Case& c : cases) {
    // Both version rows go, so each case starts from the one row inserted next and nothing is left
    // from the case before.
    Exec("dld00012027", "Delete From SysCsTab Where Cs=9133");
    Exec("dld00012027", vy::Format("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9133,1,'%s','%s')", c.csna, c.csval));
    Messages().Clear();
    Messages().Push(c.answer);
    auto s = Dialog(*app_, "dld00012027", "101");
    EXPECT_EQ(s->Validate(), c.opens) << c.csval;
    if (c.note) {
      EXPECT_EQ(Messages().Texts().back(), c.note);
    }
    EXPECT_TRUE(app_->m_session.IsSignedIn());
    EXPECT_EQ(app_->m_session.GetDatabaseName(), c.opens ? "dld00012027" : "dld00012026");
  }
}

TEST_F(SignInTest, OperatorListPreselectsTheRememberedNumber) {
  CreateYear("0001", 2026);
  Exec("dld00012026", "Insert Into OPR(OPNO,NA,PSD) Values('103','王五','')");
  auto s = Dialog(*app_, "dld00012026", "103");
  s->m_current.m_sName.clear();
  int sel = -1;
  std::vector<std::string> entries = s->ReadOperators(&sel);
  // The two operators each new year file has, 101 and 102, plus the 103 added above, which makes
  // 103 index 2.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "101 管理员");
  EXPECT_EQ(sel, 2);
  // A remembered number missing from the file falls back to the first entry, and the dialog's
  // operator is changed with it, so list and state agree.
  s->m_current.m_sOpno = "109";
  entries = s->ReadOperators(&sel);
  EXPECT_EQ(sel, 0);
  EXPECT_EQ(s->m_current.m_sOpno, "101");
  // Choosing an operator clears the typed password, so that it is not tried for someone else. The
  // entry is split into number and name.
  s->m_sPassword = "typed";
  EXPECT_TRUE(s->ChooseOperator("103 王五"));
  EXPECT_EQ(s->m_current.m_sOpno, "103");
  EXPECT_EQ(s->m_current.m_sName, "王五");
  EXPECT_EQ(s->m_sPassword, "");
  // An operator the file does not have.
  s->m_current.m_sOpno = "109";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s->Validate());
  EXPECT_EQ(Messages().Texts().back(), "无此操作员！");
  EXPECT_EQ(s->m_focus, VySignInFocus::Operator);
  // No year chosen.
  s->SetSelectedPath({"0001"});
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s->Validate());
  EXPECT_EQ(Messages().Texts().back(), "未选择年度数据文件！");
  s->SetSelectedPath({"0001", "2026"});
  EXPECT_EQ(s->m_info.m_sDatabase, "dld00012026");
}

// The checks run in order: operator 101, then that operator's password in the file to be dropped,
// then the confirmation. Each stage is made to fail once before the drop goes through.
TEST_F(SignInTest, DroppingAYearFileNeedsOperator101AndItsPassword) {
  CreateYear("0001", 2026);
  CreateYear("0001", 2027);
  {
    CVyDatabase db;
    Open(db, "dld00012027");
    ASSERT_TRUE(SetOperatorPassword("101", "adm", &db));
  }
  SignInAs("dld00012026", "102");
  auto s = Dialog(*app_, "dld00012027", "102");
  Messages().Push(Ans::Ok);
  EXPECT_EQ(s->DeleteYearFile(), CSignInLogic::DeleteResult::Refused);
  EXPECT_EQ(Messages().Texts().back(), "请选择系统管理操作员“101”，并输入其口令！");
  s->m_current.m_sOpno = "101";
  s->m_sPassword = "bad";
  Messages().Push(Ans::Ok);
  EXPECT_EQ(s->DeleteYearFile(), CSignInLogic::DeleteResult::Refused);
  EXPECT_EQ(Messages().Texts().back(), "系统操作员口令有误，请重输！");
  s->m_sPassword = "adm";
  Messages().Push(Ans::No);
  EXPECT_EQ(s->DeleteYearFile(), CSignInLogic::DeleteResult::Declined);
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_EQ(s->DeleteYearFile(), CSignInLogic::DeleteResult::Deleted);
  EXPECT_EQ(Messages().Texts().back(), "下列数据文件已被删除！\n\tdld00012027");
  // Dropping a file other than the signed-in one leaves the session alone and the program running.
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(DatabaseExists(&s->m_master, "dld00012027"), 0);
  EXPECT_TRUE(app_->m_session.IsSignedIn());

  // The signed-in file: the program ends after the message.
  auto own = Dialog(*app_, "dld00012026", "101");
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_EQ(own->DeleteYearFile(), CSignInLogic::DeleteResult::Deleted);
  EXPECT_EQ(ended_, 1);
}

TEST_F(SignInTest, DropInUseFailsAndReopensTheSignedInFile) {
  CreateYear("0001", 2026);
  SignInAs("dld00012026", "101");
  // This second connection stays open until the test ends, which is what makes the drop fail.
  CVyDatabase other;
  Open(other, "dld00012026");  // another workstation
  auto s = Dialog(*app_, "dld00012026", "101");
  Messages().Push({Ans::Yes, Ans::Ok, Ans::Ok});
  EXPECT_EQ(s->DeleteYearFile(), CSignInLogic::DeleteResult::Failed);
  EXPECT_EQ(Messages().Texts().back(), "删除数据文件失败，可能是别人正在使用该数据文件！");
  // The drop cannot succeed while the session itself holds the file, so being signed in here means
  // the session was restored after the failure.
  EXPECT_TRUE(app_->m_session.IsSignedIn());
  EXPECT_EQ(ended_, 0);
}

// A source that cannot be opened gives -1 and keeps the dialog's present master connection;
// choosing the source already in use gives 0.
TEST_F(SignInTest, DataSourceChecks) {
  auto s = Dialog(*app_, "", "101");
  CVyConnectInfo bad = s->m_info;
  bad.m_sDataSource = "NOSUCH";
  bad.m_sDatabase = "master";
  Messages().Push(Ans::Ok);
  EXPECT_EQ(s->ChangeDataSource(bad), -1);
  EXPECT_EQ(Messages().Texts().back(), "无法打开此数据源！");
  EXPECT_TRUE(s->m_master.IsOpen());
  CVyConnectInfo same = s->m_info;
  same.m_sDatabase = "master";
  EXPECT_EQ(s->ChangeDataSource(same), 0);

  // The focus value tells which field to return to: 1073 goes with the data source name, 1074 with
  // the user name. An empty field is reported before any attempt to open the source.
  struct Case {
    const char* dsn;
    const char* uid;
    int focus;
    const char* text;
  } cases[] = {{"", "sa", 1073, "数据源名不能为空！"},
               {"MQIS", "", 1074, "用户名不能为空！"},
               {"NOSUCH", "sa", 1073, "无法打开此数据源！"}};
  for (const Case& c : cases) {
    CVyConnectInfo e;
    e.m_sDataSource = c.dsn;
    e.m_sUserName = c.uid;
    int focus = 0;
    Messages().Push(Ans::Ok);
    EXPECT_FALSE(ValidateOdbcSource(e, CVyConnectInfo(), nullptr, &focus));
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(Messages().Texts().back(), c.text);
  }
  // The default connection values already name a source that opens.
  CVyConnectInfo good;
  int focus = 0;
  EXPECT_TRUE(ValidateOdbcSource(good, CVyConnectInfo(), nullptr, &focus));
}

// A year file whose permission table (or system table) the engine finds
// damaged: the sign-in is refused with one message naming the file, the
// engine's reason and the way back; the operator signed in before stays
// where they were, and no rights are assumed.
TEST_F(SignInTest, DamagedYearFileRefusesTheSignIn) {
  CreateYear("0001", 2026);
  CreateYear("0001", 2027);
  // Each table is damaged in a file of its own, because a file with a zeroed page cannot serve for
  // the next case. Set 0001 already has its 2027 file, so only the other two are created in the
  // loop.
  const struct {
    const char* table;
    const char* set;
  } cases[] = {{"Pwr", "0001"}, {"SysTab", "0002"}, {"SysCsTab", "0003"}};
  for (const auto& c : cases) {
    const std::string table = c.table, name = std::string("dld") + c.set + "2027";
    SCOPED_TRACE(table);
    // Signed in again on each round, so that every refusal is measured against a known file and
    // known rights.
    SignInAs("dld00012026", "101");
    const std::string rights = app_->m_session.GetPermissions();
    if (table != "Pwr") CreateYear(c.set, 2027);
    ZeroTablePage(name, table);
    Messages().Clear();
    Messages().Push(Ans::Ok);
    auto s = Dialog(*app_, name, "101");
    EXPECT_FALSE(s->Validate());
    EXPECT_EQ(VySignInFocus::Tree, s->m_focus);
    const auto texts = Messages().Texts();
    ASSERT_EQ(1u, texts.size());
    // Position 0 means the message begins with this text; the engine's reason and the advice on
    // the backup follow in the same message.
    EXPECT_EQ(0u, texts[0].find("年度数据文件“" + name + "”已损坏，不能登录！\n")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("damaged")) << texts[0];  // the engine's reason
    EXPECT_NE(std::string::npos, texts[0].find("备份件"));
    EXPECT_EQ("dld00012026", app_->m_session.GetDatabaseName());
    EXPECT_EQ(rights, app_->m_session.GetPermissions());
  }
  // Rights that cannot be read are none: the completion refuses too.
  app_->m_session.m_db.Close();
  CVyConnectInfo info = app_->m_connect;
  // Opens the file with the zeroed Pwr page directly in the session, past the dialog's own checks,
  // so that CompleteSignIn is the one to meet the damage. It must leave no rights and a closed
  // database.
  ASSERT_TRUE(app_->m_session.Open(info, "dld00012027", "101", true));
  Messages().Clear();
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(CompleteSignIn(*app_));
  EXPECT_EQ("", app_->m_session.GetPermissions());
  EXPECT_FALSE(app_->m_session.GetDb()->IsOpen());
}
