// A throwaway PostgreSQL cluster for one test program (scripts/pg-throwaway):
// initdb as the unprivileged user postgres into a temporary folder, the
// server on a Unix socket in that folder only. Started once, stopped and
// removed when the program ends; its watcher does the same when the program
// is killed.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/paths/Paths.h"

namespace vy::test {

class PgServer : public ::testing::Environment {
 public:
  static constexpr int kPort = 5433;  // names the socket; no TCP port is opened
  // Set for a child process: the folder of the server it is to use.
  static constexpr const char* kParentFolder = "VY_PG_FOLDER";

  static PgServer* Instance() {
    static PgServer* s = static_cast<PgServer*>(::testing::AddGlobalTestEnvironment(new PgServer));
    return s;
  }
  void SetUp() override {
    // A child process of a test uses its parent's server.
    if (const char* parent = std::getenv(kParentFolder)) {
      folder_ = parent;
      owned_ = false;
      return;
    }
    std::string cmd = "bash " VY_SOURCE_DIR "/scripts/pg-throwaway start " + std::to_string(getpid()) + " " +
                      std::to_string(kPort);
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    int rc = pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    ASSERT_EQ(rc, 0) << "the throwaway PostgreSQL server did not start";
    folder_ = out;
  }
  void TearDown() override {
    if (folder_.empty() || !owned_) return;
    std::string cmd = "bash " VY_SOURCE_DIR "/scripts/pg-throwaway stop '" + folder_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "the throwaway PostgreSQL server did not stop";
    folder_.clear();
  }
  const std::string& folder() const { return folder_; }
  // The data source line's value: an ordinary libpq URI.
  std::string Uri() const { return "postgresql:///?host=" + folder_ + "&port=" + std::to_string(kPort); }
  // Names the server as data source `name` in the configuration folder's
  // data sources file.
  void AddDataSource(const std::string& name = "PG") const {
    vy::MakeDirs(vy::ConfigDir());
    std::ofstream(vy::ConfigDir() + "/datasources", std::ios::app) << name << "=" << Uri() << "\n";
  }

 private:
  std::string folder_;
  bool owned_ = true;
};

}  // namespace vy::test
