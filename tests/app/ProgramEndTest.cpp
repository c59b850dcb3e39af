// The program itself, run as a child process on the display, ended by
// SIGTERM (what a log-out or shutdown sends) while a dialog, nested dialogs,
// a message box or a backup is open: it must end through its normal exit.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "platform/localdb/LocalDb.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "res/ShellIds.h"
#include "shell/AccountSet.h"
#include "shell/VyApp.h"
#include "shell/VySession.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

// Milliseconds of the monotonic clock (<chrono> does not build with the
// GBK execution charset).
long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}
constexpr const char* kYearFile = "dld00012026";

// The program with its standard output and error read through pipes.
class Program {
 public:
  explicit Program(const std::vector<std::string>& extraEnv) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]), close(out[1]), close(err[0]), close(err[1]);
      char* argv[] = {const_cast<char*>(VYDL_PROGRAM), nullptr};
      execve(VYDL_PROGRAM, argv, envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads until a line of standard output begins with the text.
  bool WaitForLine(const std::string& start, int seconds) {
    const long long end = NowMs() + seconds * 1000LL;
    do {
      for (size_t eol; (eol = stdout_.find('\n', seen_)) != std::string::npos;) {
        const bool match = stdout_.compare(seen_, start.size(), start) == 0;
        seen_ = eol + 1;
        if (match) return true;
      }
    } while (Read(100) && NowMs() < end);
    return false;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit status, or -1 when the program has not ended in time.
  int WaitForExit(int seconds) {
    const long long end = NowMs() + seconds * 1000LL;
    while (NowMs() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (Read(0)) {
        }
        return status;
      }
      Read(50);
    }
    return -1;
  }
  const std::string& Errors() const { return stderr_; }
  const std::string& Output() const { return stdout_; }

 private:
  // False once both pipes are closed.
  bool Read(int ms) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, ms) <= 0) return fds[0].fd >= 0 || fds[1].fd >= 0;
    bool open = false;
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out_ : err_;
      if (fd < 0) continue;
      if (fds[i].revents & (POLLIN | POLLHUP)) {
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
          close(fd);
          fd = -1;
          continue;
        }
        (i == 0 ? stdout_ : stderr_).append(buf, size_t(n));
      }
      open = true;
    }
    return open;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool exited_ = false;
  std::string stdout_, stderr_;
  size_t seen_ = 0;  // stdout_ up to here has been looked at
};

class ProgramEnd : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
  }
  void TearDown() override {
    dir_.reset();
    vy::reg::Reload();
  }

  // A year file made as the account-set dialog makes it, remembered as the
  // last one signed in with operator 101, so the sign-in dialog proposes it.
  void PrepareYearFile() {
    CVyApp app;
    app.m_sDbPrefix = "dld";
    app.m_sProductTitle = "岱湖用电营业管理系统";
    app.m_sEdition = "2.0";
    app.InstallAccess();
    CAccountSet a(app, true, "0001");
    ASSERT_TRUE(a.Begin(app.m_connect));
    a.m_sNumber = "0001";
    a.m_sYear = "2026";
    vy::test::Messages().Push({vy::ui::Answer::Yes, vy::ui::Answer::Ok});
    int focus = 0;
    ASSERT_TRUE(a.Validate(&focus));
    vy::test::Messages().Clear();
    ASSERT_TRUE(app.OpenLocalSettings());
    CVyConnectInfo info = app.m_connect;
    info.m_sDatabase = kYearFile;
    WriteLastConnection(info, "101", &app.m_localDb);
    app.m_localDb.Close();
  }
  void Exec(const std::string& sql) {
    CVyDatabase db;
    ASSERT_TRUE(db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kYearFile));
    ASSERT_TRUE(db.ExecSQL(sql)) << sql;
  }
  int Count(const std::string& sql) {
    CVyDatabase db;
    EXPECT_TRUE(db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kYearFile));
    return GetSqlInt(&db, sql);
  }

  // Runs the program until the line, sends SIGTERM, and checks that it
  // ended through its normal exit.
  void EndAt(const std::vector<std::string>& env, const std::string& line, bool yearFile = true,
             int sig = SIGTERM) {
    Program p(env);
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitForLine(line, 30)) << "never saw \"" << line << "\"\n" << p.Output() << p.Errors();
    p.Signal(sig);
    const int status = p.WaitForExit(30);
    ASSERT_NE(status, -1) << "still running 30 s after signal " << sig;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    for (const char* fault : {"munmap_chunk", "free()", "double free", "corrupted", "malloc", "Segmentation"})
      EXPECT_EQ(p.Errors().find(fault), std::string::npos) << p.Errors();
    errors_ = p.Errors();

    // The local settings file was written at exit and reads back.
    vy::localdb::Database local;
    ASSERT_NO_THROW(local.Open(vy::DataDir() + "/vydl.PST"));
    CVyConnectInfo info;
    std::string op;
    ASSERT_NO_THROW(ReadLastConnection(info, op, &local));
    EXPECT_EQ(op, "101");
    if (!yearFile) return;
    EXPECT_EQ(info.m_sDatabase, kYearFile);
    // The year file opens and reads.
    EXPECT_EQ(Count("Select Count(*) From Opr Where Opno='101'"), 1);
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::string errors_;  // the standard error of the last EndAt
};

std::string Clicks(const std::string& list) { return "VYDL_TEST_CLICKS=" + list; }
std::string Command(int id) { return "VYDL_TEST_COMMAND=" + std::to_string(id); }
std::string MenuIn(const std::string& dialog) { return "VYDL_TEST_MENU=" + dialog; }

// Dialog numbers and buttons the clicks name.
const std::string kSignIn = "815", kOperators = "810", kOperatorEdit = "811", kBackup = "817";
const std::string kOk = "5100";  // wxID_OK

}  // namespace

TEST_F(ProgramEnd, SigtermAtTheSignInDialogOfAFreshDataFolder) {
  EndAt({}, "vydl-test: dialog " + kSignIn, false);
}

TEST_F(ProgramEnd, SigtermAtTheSignInDialog) {
  PrepareYearFile();
  EndAt({}, "vydl-test: dialog " + kSignIn);
}

TEST_F(ProgramEnd, SigtermAtTheMessageOfARefusedSignIn) {
  PrepareYearFile();
  // A password the dialog's empty entry does not match.
  Exec("Update Opr Set Psd='secret' Where Opno='101'");
  EndAt({Clicks(kSignIn + ":" + kOk)}, "vydl-test: message ");
}

TEST_F(ProgramEnd, SigtermAtTheOperatorEditDialogOverTheOperators) {
  PrepareYearFile();
  EndAt({Clicks(kSignIn + ":" + kOk + "," + kOperators + ":" + kOk), Command(shellid::ID_OPERATORS)},
        "vydl-test: dialog " + kOperatorEdit);
}

TEST_F(ProgramEnd, EachEndingSignalWhileAPopupMenuIsOpen) {
  // The menu runs its own loop inside the list's or tree's handler, in the
  // main window or inside a dialog's loop.
  const struct {
    const char* where;
    std::vector<std::string> env;
    int sig;
  } cases[] = {
      {"template box", {Clicks(kSignIn + ":" + kOk), MenuIn("0")}, SIGTERM},
      {"operators dialog", {Clicks(kSignIn + ":" + kOk), Command(shellid::ID_OPERATORS), MenuIn(kOperators)}, SIGINT},
      {"sign-in tree", {MenuIn(kSignIn)}, SIGHUP},
      {"operators dialog", {Clicks(kSignIn + ":" + kOk), Command(shellid::ID_OPERATORS), MenuIn(kOperators)}, SIGTERM},
  };
  PrepareYearFile();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.where) + ", signal " + std::to_string(c.sig));
    EndAt(c.env, "vydl-test: menu", true, c.sig);
    // Not even the toolkit's warnings about a menu left behind.
    EXPECT_EQ(errors_, "");
  }
}

TEST_F(ProgramEnd, SigtermDuringABackupGivesTheBackupUp) {
  PrepareYearFile();
  // Enough rows for the backup to be running when the signal comes.
  Exec("Create Table BigRows(N int,T char(60))");
  {
    CVyDatabase db;
    ASSERT_TRUE(db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kYearFile));
    ASSERT_TRUE(db.BeginTrans());
    for (int i = 0; i < 1000; ++i) {
      std::string sql = "Insert Into BigRows(N,T) Values";
      for (int j = 0; j < 1000; ++j) sql += (j ? ",(" : "(") + std::to_string(i * 1000 + j) + ",'row')";
      ASSERT_TRUE(db.ExecSQL(sql));
    }
    ASSERT_TRUE(db.CommitTrans());
  }
  EndAt({Clicks(kSignIn + ":" + kOk + "," + kBackup + ":" + kOk), Command(shellid::ID_BACKUP)},
        "vydl-test: pressed " + kBackup);
  // No file, whole or half, was left; the year file is as it was.
  const std::string bak = vy::DataDir() + "/" + kYearFile + ".bak";
  EXPECT_FALSE(std::filesystem::exists(vy::NativePath(bak)));
  EXPECT_FALSE(std::filesystem::exists(vy::NativePath(bak + ".tmp")));
  EXPECT_EQ(Count("Select Count(*) From BigRows"), 1000000);
}
