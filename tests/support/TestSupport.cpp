#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/PgServer.h"

namespace vy::test {
namespace {

std::string& Root() {
  static std::string root;
  return root;
}

class MessageCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { Messages().Clear(); }
  void OnTestEnd(const testing::TestInfo&) override {
    if (Messages().Pending() > 0) {
      ADD_FAILURE() << Messages().Pending() << " queued message answer(s) were never used";
    }
    Messages().Clear();
  }
};

std::string GetEnv(const char* n) {
  const char* v = std::getenv(n);
  return v ? v : "";
}

void SetEnv(const char* n, const std::string& v) {
  if (v.empty())
    unsetenv(n);
  else
    setenv(n, v.c_str(), 1);
}

PgServer*& Server() {
  static PgServer* s = nullptr;
  return s;
}

// The program's base configuration folder names the server too: a child
// process of a kill or race test signs in outside any test's own folder.
class BaseDataSource : public testing::Environment {
 public:
  void SetUp() override { Server()->AddDataSource("PG"); }
};

}  // namespace

bool OnServer() { return Server() != nullptr; }
const char* Dsn() { return OnServer() ? "PG" : "MQIS"; }
void UseTestLogin(std::string& user) {
  if (OnServer()) user = "postgres";
}

std::string ServerConnInfo(const std::string& db) { return OnServer() ? Server()->ConnInfo(db) : std::string(); }

void DropServerDatabases() {
  if (OnServer()) Server()->DropDatabases();
}

void MarkWorkstation() {
  // libpq names the connection so unless the connect text names it.
  if (OnServer()) setenv("PGAPPNAME", kWorkstationName, 1);
}

vy::ui::ScriptedMessages& Messages() {
  static vy::ui::ScriptedMessages m;
  return m;
}

std::string TempDir() {
  static std::atomic<int> n{0};
  std::string d = Root() + "/t" + std::to_string(++n);
  std::filesystem::create_directories(d);
  return d;
}

ScopedDataDir::ScopedDataDir()
    : data_(TempDir()), config_(TempDir()), oldData_(GetEnv("VYDL_DATA_DIR")), oldConfig_(GetEnv("XDG_CONFIG_HOME")) {
  SetEnv("VYDL_DATA_DIR", data_);
  SetEnv("XDG_CONFIG_HOME", config_);
  if (OnServer()) Server()->AddDataSource("PG");
}

ScopedDataDir::~ScopedDataDir() {
  SetEnv("VYDL_DATA_DIR", oldData_);
  SetEnv("XDG_CONFIG_HOME", oldConfig_);
}

int RunAllTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A child process of a kill or race test on the server runs the one test
  // it is named, whichever shard its parent ran.
  if (!GetEnv("VY_TEST_PG_FOLDER").empty()) {
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    setenv("PGAPPNAME", kWorkstationName, 1);
  }
  // A test's child process (a second workstation, a run to be killed) makes
  // its folder inside its parent's, which goes with the parent's: a child
  // killed with SIGKILL never removes its own.
  std::string base = GetEnv("VY_TEST_PARENT_ROOT");
  if (base.empty()) base = GetEnv("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string tmpl = base + "/vydl-test-XXXXXX";
  if (!mkdtemp(tmpl.data())) return 2;
  Root() = tmpl;
  setenv("VY_TEST_PARENT_ROOT", Root().c_str(), 1);
  // Nothing a test does may touch the user's own folders.
  setenv("VYDL_DATA_DIR", (Root() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Root() + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Root() + "/share").c_str(), 1);
  // Nor the machine's printers: a test without a print service of its own
  // runs on a machine where none is set up.
  setenv("CUPS_SERVER", (Root() + "/no-print-service.sock").c_str(), 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  setenv("TZ", GetEnv("TZ").empty() ? "Asia/Shanghai" : GetEnv("TZ").c_str(), 1);
  Messages().SetFailureHandler([](const std::string& why) { ADD_FAILURE() << why; });
  vy::ui::Install(&Messages());
  testing::UnitTest::GetInstance()->listeners().Append(new MessageCheck);
  if (GetEnv("VY_TEST_ENGINE") == "postgresql") {
    Server() = PgServer::Instance();
    testing::AddGlobalTestEnvironment(new BaseDataSource);
  }
  int rc = RUN_ALL_TESTS();
  vy::ui::Install(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(Root(), ec);
  return rc;
}

}  // namespace vy::test
