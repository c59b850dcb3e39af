// The start of the business benchmarks: a temporary data folder and an
// application signed in to a new year file of 2026 with the framework and
// business tables.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "shell/VyApp.h"

namespace vybench {

// The folder (/tmp/vy-bench-<name>-…) made the data folder of app, which
// is signed in to the new year file db; empty when the folder or the year
// file could not be made.
inline std::string SignInNewYearFile(const std::string& name, const char* db, std::unique_ptr<CVyApp>& app) {
  std::string tmpl = "/tmp/vy-bench-" + name + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return std::string();
  setenv("VYDL_DATA_DIR", tmpl.c_str(), 1);
  app = std::make_unique<CVyApp>();
  app->m_nProductNo = 14;
  app->m_sDbPrefix = "dld";
  app->m_connect.m_sDataSource = "MQIS";
  app->InstallAccess();
  CVyDatabase master;
  master.OpenEx("DSN=MQIS");
  master.ExecSQL(std::string("Create Database ") + db);
  master.Close();
  CVySession& s = app->m_session;
  if (!s.m_db.OpenEx(std::string("DSN=MQIS;DATABASE=") + db)) return std::string();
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
  std::string rm = "rm -rf '" + root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}

}  // namespace vybench
