// The start of the business benchmarks: a temporary data folder and an
// application signed in to a new year file of 2026 with the framework and
// business tables.
#pragma once
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/paths/Paths.h"
#include "shell/VyApp.h"

namespace vybench {

// With VY_BENCH_ENGINE=pg the year files live on a throwaway PostgreSQL
// server started for the run (scripts/pg-throwaway, a Unix socket in its
// own folder), data source "PG"; it is stopped and removed by RunAndRemove.
inline std::string& PgCluster() {
  static std::string folder;
  return folder;
}
inline bool OnPg() {
  const char* e = std::getenv("VY_BENCH_ENGINE");
  return e && std::string(e) == "pg";
}
inline bool StartPg(const std::string& root) {
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  std::string cmd = "bash " VY_SOURCE_DIR "/scripts/pg-throwaway start " + std::to_string(getpid()) + " 5433";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[512];
  std::string& dir = PgCluster();
  while (fgets(buf, sizeof buf, p)) dir += buf;
  if (pclose(p) != 0) return false;
  while (!dir.empty() && (dir.back() == '\n' || dir.back() == ' ')) dir.pop_back();
  vy::MakeDirs(vy::ConfigDir());
  FILE* f = std::fopen((vy::ConfigDir() + "/datasources").c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "PG=postgresql:///?host=%s&port=5433\n", dir.c_str());
  std::fclose(f);
  return true;
}
inline std::string Dsn() { return OnPg() ? "DSN=PG;UID=postgres;PWD=" : "DSN=MQIS"; }

// The folder (/tmp/vy-bench-<name>-…) made the data folder of app, which
// is signed in to the new year file db; empty when the folder or the year
// file could not be made.
inline std::string SignInNewYearFile(const std::string& name, const char* db, std::unique_ptr<CVyApp>& app) {
  std::string tmpl = "/tmp/vy-bench-" + name + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return std::string();
  setenv("VYDL_DATA_DIR", tmpl.c_str(), 1);
  if (OnPg() && !StartPg(tmpl)) return std::string();
  app = std::make_unique<CVyApp>();
  app->m_nProductNo = 14;
  app->m_sDbPrefix = "dld";
  app->m_connect.m_sDataSource = OnPg() ? "PG" : "MQIS";
  if (OnPg()) app->m_connect.m_sUserName = "postgres", app->m_connect.m_sPassword = "";
  app->InstallAccess();
  CVyDatabase master;
  master.OpenEx(Dsn());
  master.ExecSQL(std::string("Create Database ") + db);
  master.Close();
  CVySession& s = app->m_session;
  if (!s.m_db.OpenEx(Dsn() + ";DATABASE=" + db)) return std::string();
  s.SetSignIn(db, "101");
  s.m_nYear = 2026;
  app->CreateSystemTables(&s.m_db);
  CDlParams p;
  CreateBusinessTables(&s.m_db, p);
  return tmpl;
}

// The wall-clock seconds f takes.
inline double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

// Reads every row of the query, with that many columns of each kind; the
// number of rows.
inline size_t CountRows(CVyDatabase& db, const std::string& sql, int ints, int doubles, int texts) {
  CVyDbRd rd(ints, doubles, texts, &db);
  rd.OpenSql(sql);
  size_t n = 0;
  for (; !rd.IsEOF(); rd.MoveNext()) ++n;
  return n;
}

// Runs the benchmarks named on the command line, then closes app and removes
// its folder root; the exit code of main.
inline int RunAndRemove(int argc, char** argv, std::unique_ptr<CVyApp>& app, const std::string& root) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app.reset();
  if (!PgCluster().empty() &&
      std::system(("bash " VY_SOURCE_DIR "/scripts/pg-throwaway stop '" + PgCluster() + "'").c_str()) != 0)
    return 1;
  std::string rm = "rm -rf '" + root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}

}  // namespace vybench
