// An office on a database server whose login needs a password, and a
// server that goes away in the middle of work: the server is stopped at once
// (as a crash or a power cut would) while a workstation process computes a
// book or settles counter payments. The workstation tells the operator that
// the connection was lost and ends with exit code 0 without hanging; once
// the server is back every record is wholly old or wholly new.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/paths/Paths.h"
#include "shell/SignIn.h"
#include "shell/VySession.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/business/collection/SettleFixture.h"
#include "tests/support/PgServer.h"

namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::WithPasswords();

// The office's role: it may create and drop databases, nothing more.
constexpr const char* kRole = "office";
constexpr const char* kPassword = "Kw7-pz'q;x";  // a quote and a ';' on purpose
const std::string kLogin = std::string(";UID=") + kRole + ";PWD={" + kPassword + "}";

constexpr int kNumbers = 120;  // settlement numbers settled one after another
constexpr int kCustomers = 200;  // of the book

std::string Jo(int i) { return Format("J%04d", i); }

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Makes the office's role once, as the server's administrator does.
void MakeRole() {
  static bool made = false;
  if (made) return;
  PGconn* c = PQconnectdb(("host=" + kServer->folder() + " port=5433 dbname=postgres user=postgres").c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PGresult* r = PQexec(c, "CREATE ROLE office LOGIN CREATEDB PASSWORD 'Kw7-pz''q;x'");
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  made = true;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// A workstation of the tests below; skipped unless one started it. It
// writes "begun" when its work starts and every message it showed when the
// program ends.
TEST(ServerGoneChild, Run) {
  const char* what = std::getenv("VY_GONE_CHILD");
  if (!what) GTEST_SKIP() << "run by the server tests only";
  const std::string data = std::getenv("VY_GONE_DATA");
  setenv("VYDL_DATA_DIR", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", std::getenv("VY_GONE_CONFIG"), 1);  // the data sources
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_sProgramName = "vydl";
  app.m_connect.m_sDataSource = "PG";
  app.InstallAccess();
  SetEndProgramHook([data] {
    std::ofstream out(data + "/shown");
    for (const std::string& t : vy::test::Messages().Texts()) out << t << "\n--\n";
    out.close();
    _exit(0);
  });
  if (!app.m_session.m_db.OpenEx("DSN=PG" + kLogin + ";DATABASE=dld00012026")) _exit(100);
  app.m_session.SetSignIn("dld00012026", "101");
  app.m_session.m_nYear = 2026;
  for (int i = 0; i < 50; ++i) vy::test::Messages().Push(vy::ui::Answer::Ok);
  bool done = true;
  if (std::string(what) == "book") {
    SetBillingParams();
    CDlChargeTables tables;
    CDlDfRec::LoadChargeTables("202603", tables);
    std::ofstream(data + "/begun") << "1";
    done = CDlDfRec::ComputeBook("202603", "1100101", tables);
  } else {
    SetSettleParams();
    std::ofstream(data + "/begun") << "1";
    CounterInput in;
    in.inYear = 0.5, in.crossYear = 1;
    for (int i = 0; i < kNumbers && done; ++i) done = SettleAtCounter(Jo(i), in);
  }
  _exit(done ? 3 : 4);  // the work ran to its end: no loss was met
}

namespace {

// The year file of 2026 on the server, reached with the office's login.
template <class Base>
class OnServer : public Base {
 protected:
  OnServer() {
    this->dsn_ = "PG";
    this->login_ = kLogin;
  }
  void AddDataSources() override {
    MakeRole();
    kServer->AddDataSource("PG");
  }
  void SetUp() override {
    Drop();
    Base::SetUp();
    SetEndProgramHook([this] { ++ended_; });
  }
  void TearDown() override {
    SetEndProgramHook(nullptr);
    Base::TearDown();
  }
  // An earlier test's year file goes.
  static void Drop() {
    PGconn* c = PQconnectdb(("host=" + kServer->folder() + " port=5433 dbname=postgres user=postgres").c_str());
    PQclear(PQexec(c, "DROP DATABASE IF EXISTS dld00012026"));
    PQfinish(c);
  }

  struct Run {
    int status = -1;     // of the child, -1 when it had to be killed
    std::string shown;   // the messages it showed, "" when it showed none
    bool halted = false;  // the server was stopped before it ended
  };
  // Starts a workstation doing what; when haltAfter >= 0, stops the server
  // that many seconds after the work began, and starts it again once the
  // workstation ended. The workstation gets 60 s to end by itself.
  Run Workstation(const char* what, double haltAfter) {
    const std::string data = vy::DataDir();
    unlink((data + "/begun").c_str());
    unlink((data + "/shown").c_str());
    this->db().Close();  // the test's own connection would die with the server
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("VY_GONE_CHILD", what, 1);
      setenv("VY_GONE_DATA", data.c_str(), 1);
      setenv("VY_GONE_CONFIG", std::getenv("XDG_CONFIG_HOME"), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/proc/self/exe", "workstation", "--gtest_filter=ServerGoneChild.Run", static_cast<char*>(nullptr));
      _exit(127);
    }
    Run run;
    bool halted = false;
    const double start = Now();
    double begun = -1;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        run.status = status;
        break;
      }
      if (Now() - start > 60) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      if (begun < 0 && access((data + "/begun").c_str(), F_OK) == 0) begun = Now();
      if (haltAfter >= 0 && !halted && begun >= 0 && Now() - begun >= haltAfter) {
        EXPECT_TRUE(kServer->Halt());
        halted = true;
      }
      usleep(2000);
    }
    length_ = Now() - (begun < 0 ? start : begun);
    run.halted = halted;
    if (halted) {
      EXPECT_TRUE(kServer->Resume());
    }
    run.shown = Slurp(data + "/shown");
    EXPECT_TRUE(this->db().OpenEx(this->Connect(this->kYear)));
    return run;
  }

  int ended_ = 0;
  double length_ = 0;  // of the last workstation's work, in seconds
};

class ServerBookTest : public OnServer<BillingTest> {
 protected:
  void SetUp() override {
    OnServer<BillingTest>::SetUp();
    MakeLargeBook(kCustomers);
    CVyDbRd rd(0, 0, 0, &db());
    ASSERT_TRUE(rd.OpenSql(CDlDfRec::GetSelectSql(rd, &db())));
    for (; !rd.IsEOF(); rd.MoveNext()) {
      old_.emplace_back();
      old_.back().ReadRow(rd);
    }
    before_ = State();
  }
  // The book's records, parts and status row.
  std::string State() {
    return Rows("DLDF", "HO,MT,DLDF,JBDF,LLDF,DJDF,DYDL,QTDF,T2,OPNO1") + Rows("DLDFPer", "HO,MT,DJCL,DL,DF,JBDF") +
           Rows("CBBook", "MT,BKO,JF,JDT");
  }
  // Puts the records back as they were before any computation.
  void Restore() {
    ASSERT_TRUE(db().BeginTrans());
    for (const char* t : {"DLDF", "DLDFPer", "CBBook"}) Exec(std::string("DELETE FROM ") + t);
    for (const CDlDfRec& r : old_) Exec(r.GetInsertSql());
    BookRow();
    ASSERT_TRUE(db().CommitTrans());
    ASSERT_EQ(State(), before_);
  }
  std::vector<CDlDfRec> old_;
  std::string before_;
};

class ServerSettleTest : public OnServer<SettleTest> {
 protected:
  void SetUp() override {
    OnServer<SettleTest>::SetUp();
    ASSERT_TRUE(db().BeginTrans());
    for (int i = 0; i < kNumbers; ++i) {
      // Two customers under each number, one with two months, parts by two
      // classes; every second number with a reviewed advance.
      const std::string jo = Jo(i), a = Format("%04dA", i), b = Format("%04dB", i);
      Customer(a, jo);
      Customer(b, jo);
      Record(a, jo, "202601", 60.37 + i % 7, {40.37 + i % 7, 20}, 5.5);
      Record(a, jo, "202602", 33.10, {33.10});
      Record(b, jo, "202602", 12.01 + i % 3, {6, 6.01 + i % 3});
      if (i % 2 == 0) Prepay(jo, "0310", i + 1, 1, 25.55);
    }
    ASSERT_TRUE(db().CommitTrans());
    open_ = States();
  }
  void Restore() {
    ASSERT_TRUE(db().BeginTrans());
    Exec("UPDATE DLDF SET OPNO2='',T2='',T3='',FPO='',ZNO='',YE=0,BC1=0,BC2=0,FL=0,SZN=0,ZN=0");
    Exec("UPDATE DLDFPer SET T2='',ZN=0,SZN=0,YE=0,BC1=0,BC2=0");
    Exec("DELETE FROM YSBook WHERE F=-2");
    ASSERT_TRUE(db().CommitTrans());
    ASSERT_EQ(States(), open_);
  }
  // Per settlement number its records' collection columns, its parts and
  // its ledger entries.
  std::map<std::string, std::string> States() { return SettleTest::States(true, false); }
  std::map<std::string, std::string> open_;
};

// What a workstation that met the loss must have shown: the lost
// connection, once, and no failed statement.
void ExpectToldOfTheLoss(const std::string& shown) {
  EXPECT_EQ(shown, std::string(kConnectionLostText) + "\n--\n");
}

TEST_F(ServerBookTest, ServerStoppedDuringTheComputationLeavesTheBookOldOrNew) {
  // Once through, for the computed state and the length of the work.
  const Run whole = Workstation("book", -1);
  ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 3) << whole.status << whole.shown;
  const std::string computed = State();
  ASSERT_NE(computed, before_);
  const double length = length_;
  // A run takes from about 0.6 to 1.3 times the first on a busy machine:
  // the later moment stays well inside the shortest.
  for (double at : {0.3, 0.5}) {
    SCOPED_TRACE("server stopped at " + std::to_string(at) + " of the work");
    Restore();
    Run r = Workstation("book", length * at);
    // On a loaded machine a run can end before the moment taken from the
    // first one, the server never stopped: then once more, earlier.
    for (int again = 0; again < 3 && !r.halted; ++again) {
      Restore();
      r = Workstation("book", length * (at /= 2));
    }
    ASSERT_TRUE(WIFEXITED(r.status)) << "the workstation hung";
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    ExpectToldOfTheLoss(r.shown);
    const std::string now = State();
    EXPECT_TRUE(now == before_ || now == computed);
  }
  EXPECT_EQ(ended_, 0);  // this process never met the loss
}

TEST_F(ServerSettleTest, ServerStoppedDuringSettlementsLeavesEachNumberOpenOrWhollySettled) {
  const Run whole = Workstation("settle", -1);
  ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 3) << whole.status << whole.shown;
  const auto settled = States();
  const double length = length_;
  for (double at : {0.25, 0.6}) {
    SCOPED_TRACE("server stopped at " + std::to_string(at) + " of the work");
    Restore();
    Run r = Workstation("settle", length * at);
    for (int again = 0; again < 3 && !r.halted; ++again) {
      Restore();
      r = Workstation("settle", length * (at /= 2));
    }
    ASSERT_TRUE(WIFEXITED(r.status)) << "the workstation hung";
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    ExpectToldOfTheLoss(r.shown);
    const auto now = States();
    int done = 0, open = 0;
    for (int i = 0; i < kNumbers; ++i) {
      const std::string jo = Jo(i);
      const bool isOpen = now.at(jo) == open_.at(jo), isSettled = now.at(jo) == settled.at(jo);
      EXPECT_TRUE(isOpen || isSettled) << jo << " half settled:\n" << now.at(jo);
      done += isSettled && !isOpen;
      open += isOpen;
    }
    // The loss fell in the middle of the run: some were settled, the rest
    // stayed open, and none after the loss.
    EXPECT_GT(done, 0);
    EXPECT_GT(open, 0);
    for (int i = 0; i + 1 < kNumbers; ++i)
      if (now.at(Jo(i)) == open_.at(Jo(i))) {
        EXPECT_EQ(now.at(Jo(i + 1)), open_.at(Jo(i + 1))) << Jo(i + 1);
      }
    EXPECT_EQ(PartsAstray(), "");
  }
}

// A session the server ended (as a restart or a crash ends them all): the
// open transaction is undone, every later use of the connection fails as
// lost (it is never reopened behind the caller's back), and the operator is
// told once, in words, before the program ends; no failed statement is
// shown.
TEST_F(ServerSettleTest, ALostSessionUndoesTheWriteAndEndsTheProgram) {
  const auto raw = [](const char* sql) {
    PGconn* c = PQconnectdb(("host=" + kServer->folder() + " port=5433 dbname=postgres user=postgres").c_str());
    PGresult* r = PQexec(c, sql);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  };
  ASSERT_TRUE(db().BeginTrans());
  Exec("UPDATE DLDF SET OPNO2='101',T2='20260320' WHERE JO='J0001'");
  raw("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname='dld00012026'");
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(db().ExecSQL("INSERT INTO UserRest(JO,DfRest) VALUES('J0001',1)"));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{kConnectionLostText});
  EXPECT_EQ(ended_, 1);
  // What the interrupted work still tries fails without a word more.
  EXPECT_FALSE(db().CommitTrans());
  EXPECT_EQ(GetSqlInt(&db(), "SELECT Count(*) FROM DLDF"), 0);
  try {
    db().ExecuteSQL("SELECT 1");
    ADD_FAILURE() << "a lost connection ran a statement";
  } catch (const vy::sql::SqlError& e) {
    EXPECT_EQ(e.native(), vy::sql::kConnectionLostError);
    EXPECT_TRUE(vy::sql::IsConnectionLost(e));
  }
  EXPECT_EQ(Messages().Texts().size(), 1u);
  db().Close();
  ASSERT_TRUE(db().OpenEx(Connect(kYear)));
  EXPECT_EQ(Count("SELECT Count(*) FROM DLDF WHERE OPNO2<>''"), 0);
  EXPECT_EQ(States(), open_);
}

// The login is the data source's user name and password: the server refuses
// a wrong or missing password, and the data-source dialog says so.
TEST_F(ServerSettleTest, TheServerLoginNeedsTheDataSourcesPassword) {
  struct Case {
    const char* password;
    bool opens;
  } cases[] = {{kPassword, true}, {"wrong", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    CVyConnectInfo e;
    e.m_sDataSource = "PG";
    e.m_sUserName = kRole;
    e.m_sPassword = c.password;
    e.m_sDatabase = "master";
    int focus = 0;
    if (!c.opens) Messages().Push(Ans::Ok);
    EXPECT_EQ(ValidateOdbcSource(e, CVyConnectInfo(), nullptr, &focus), c.opens);
    if (c.opens) {
      EXPECT_EQ(e.m_sUserName, kRole);
      EXPECT_EQ(e.m_sPassword, kPassword);
    } else {
      EXPECT_EQ(focus, 1073);
      EXPECT_EQ(Messages().Texts().back(), "无法打开此数据源！");
    }
  }
  // The remembered login keeps the password only in the protected form, and
  // that opens the server again.
  CVyConnectInfo last;
  last.m_sDataSource = "PG", last.m_sUserName = kRole, last.m_sPassword = kPassword, last.m_sDatabase = kYear;
  WriteLastConnection(last, "101", &app_->m_localDb);
  const std::string stored = GetDaoString(&app_->m_localDb, "SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=1202 And CsN=2");
  EXPECT_TRUE(IsProtectedValue(stored)) << stored;
  EXPECT_EQ(stored.find("Kw7"), std::string::npos);
  CVyConnectInfo read;
  std::string opno;
  ReadLastConnection(read, opno, &app_->m_localDb);
  CVyDatabase again;
  EXPECT_TRUE(again.OpenEx(read.GetConnectString()));
}

// A server that takes the connection and never answers (a machine that
// hangs, a link that drops everything): the workstation gives up within
// the connect timeout instead of waiting for ever.
TEST(SilentServer, ConnectingGivesUpInBoundedTime) {
  vy::test::ScopedDataDir dirs;
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);  // never accepted: the kernel completes the handshake, nobody speaks
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  vy::MakeDirs(vy::ConfigDir());
  std::ofstream(vy::ConfigDir() + "/datasources") << "SILENT=postgresql://127.0.0.1:" << ntohs(a.sin_port) << "/\n";
  std::atomic<int> opened{-1};
  std::thread open([&] {
    CVyDatabase c;
    opened = c.OpenEx(std::string("DSN=SILENT") + kLogin + ";DATABASE=master") ? 1 : 0;
  });
  const double start = Now();
  while (opened < 0 && Now() - start < 30) usleep(10000);
  const double waited = Now() - start;
  close(s);  // ends a wait that is still going on
  open.join();
  EXPECT_EQ(opened, 0);
  EXPECT_LT(waited, 15) << "connecting waited " << waited << " s";
}

}  // namespace
