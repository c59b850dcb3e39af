// What every test program has: scripted message boxes installed for each
// test, and temporary folders for data and configuration.
#pragma once
#include <string>

#include "platform/ui/Message.h"

namespace vy::test {

// The scripted message boxes of the running test. Cleared before each test;
// a test that leaves queued answers unused fails, and so does a message
// shown with no answer queued.
vy::ui::ScriptedMessages& Messages();

// A new empty folder under the test program's temporary root (removed when
// the program ends).
std::string TempDir();

// Points the program's data folder (and the configuration folder) at fresh
// temporary folders for the lifetime of the object.
class ScopedDataDir {
 public:
  ScopedDataDir();
  ~ScopedDataDir();
  const std::string& data() const { return data_; }
  const std::string& config() const { return config_; }

 private:
  std::string data_, config_, oldData_, oldConfig_;
};

// The data source of the engine the year files of this run live on: "MQIS"
// (the embedded engine) or, when VY_TEST_ENGINE=postgresql, "PG", a
// throwaway PostgreSQL server started for the test program. Every fresh
// configuration folder (ScopedDataDir) names it.
const char* Dsn();
bool OnServer();
// Puts the test server's login into a connection record's user name (the
// program's default login is no role of the throwaway server); leaves it
// as it is on the embedded engine.
void UseTestLogin(std::string& user);
// libpq's connection text for year database `db` on the test server, for
// what a test does beside the layer (triggers); empty on the embedded engine.
std::string ServerConnInfo(const std::string& db);
// On the server: drops every year database, so that the next test starts
// from an empty server as it starts from an empty data folder.
void DropServerDatabases();
// The server's name of a workstation child's connections (a child process
// of a kill or race test), so that its parent can wait for the server to
// end them. A child started by exec is marked at its start; a forked one
// calls MarkWorkstation before it connects.
inline constexpr const char* kWorkstationName = "vy-workstation";
void MarkWorkstation();

// Runs every test with the above set up; called by the test mains.
int RunAllTests(int argc, char** argv);

}  // namespace vy::test
