// A throwaway PostgreSQL cluster for one test program (scripts/pg-throwaway):
// initdb as the unprivileged user postgres into a temporary folder, the
// server on a Unix socket in that folder only. Started once, stopped and
// removed when the program ends; its watcher does the same when the program
// is killed. WithPasswords() is such a server on which every role but
// postgres signs in with its password (scram-sha-256); a program uses one
// of the two.
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths/Paths.h"

namespace vy::test {

class PgServer : public ::testing::Environment {
 public:
  static constexpr int kPort = 5433;  // names the socket; no TCP port is opened

  static PgServer* Instance() {
    static PgServer* s = static_cast<PgServer*>(::testing::AddGlobalTestEnvironment(new PgServer(false)));
    return s;
  }
  static PgServer* WithPasswords() {
    static PgServer* s = static_cast<PgServer*>(::testing::AddGlobalTestEnvironment(new PgServer(true)));
    return s;
  }
  void SetUp() override {
    // A child process of a test (kill and race tests) uses its parent's server.
    if (const char* f = getenv("VY_TEST_PG_FOLDER"); f && *f) {
      folder_ = f, owned_ = false;
      return;
    }
    std::string cmd = "bash " VY_SOURCE_DIR "/scripts/pg-throwaway start " + std::to_string(getpid()) + " " +
                      std::to_string(kPort) + (passwords_ ? " passwords" : "");
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    int rc = pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    ASSERT_EQ(rc, 0) << "the throwaway PostgreSQL server did not start";
    folder_ = out, owned_ = true;
    setenv("VY_TEST_PG_FOLDER", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (folder_.empty() || !owned_) return;
    std::string cmd = "bash " VY_SOURCE_DIR "/scripts/pg-throwaway stop '" + folder_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "the throwaway PostgreSQL server did not stop";
    folder_.clear();
  }
  // Stops the server at once, as a crash would (its sessions die, their
  // open transactions are undone), keeping its folder; Resume starts it
  // again on the same data.
  bool Halt() const { return Script("halt"); }
  bool Resume() const { return Script("resume"); }
  const std::string& folder() const { return folder_; }
  // The data source line's value: an ordinary libpq URI.
  // The program's own connections name no login, so it names the cluster's
  // owner.
  std::string Uri() const {
    return "postgresql:///?host=" + folder_ + "&port=" + std::to_string(kPort) + "&user=postgres";
  }
  // Names the server as data source `name` in the configuration folder's
  // data sources file.
  void AddDataSource(const std::string& name = "PG") const {
    vy::MakeDirs(vy::ConfigDir());
    std::ofstream(vy::ConfigDir() + "/datasources", std::ios::app) << name << "=" << Uri() << "\n";
  }
  // Drops every database but the server's own, whoever is connected; in
  // the process that started the server only (a child works on its
  // parent's databases).
  void DropDatabases() const {
    if (!owned_) return;
    const std::string conninfo = "host=" + folder_ + " port=" + std::to_string(kPort) + " user=postgres dbname=postgres";
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      ADD_FAILURE() << "the throwaway server is not reachable: " << PQerrorMessage(c);
      PQfinish(c);
      return;
    }
    PGresult* r = PQexec(c, "SELECT datname FROM pg_database WHERE datname NOT IN ('postgres','template0','template1')");
    std::vector<std::string> names;
    for (int i = 0; i < PQntuples(r); ++i) names.push_back(PQgetvalue(r, i, 0));
    PQclear(r);
    for (const std::string& n : names) {
      char* q = PQescapeIdentifier(c, n.c_str(), n.size());
      PGresult* d = PQexec(c, (std::string("DROP DATABASE ") + q + " WITH (FORCE)").c_str());
      if (PQresultStatus(d) != PGRES_COMMAND_OK) ADD_FAILURE() << "cannot drop " << n << ": " << PQerrorMessage(c);
      PQclear(d);
      PQfreemem(q);
    }
    PQfinish(c);
  }

 private:
  explicit PgServer(bool passwords) : passwords_(passwords) {}
  bool Script(const char* what) const {
    std::string cmd = std::string("bash " VY_SOURCE_DIR "/scripts/pg-throwaway ") + what + " '" + folder_ + "'";
    return !folder_.empty() && system(cmd.c_str()) == 0;
  }
  bool passwords_;
  std::string folder_;
  bool owned_ = false;
};

}  // namespace vy::test
