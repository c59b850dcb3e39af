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
// On the server: drops every year database, so that the next test starts
// from an empty server as it starts from an empty data folder.
void DropServerDatabases();

// Runs every test with the above set up; called by the test mains.
int RunAllTests(int argc, char** argv);

}  // namespace vy::test
