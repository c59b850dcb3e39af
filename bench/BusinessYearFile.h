// The start of the business benchmarks: a temporary data folder and an
// application signed in to a new year file of 2026 with the framework and
// business tables.
#pragma once
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/model/DlParams.h"
#include "bench/PgThrowaway.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/Functions.h"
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
  PgCluster() = StartThrowawayServer();
  return !PgCluster().empty();
}
inline std::string Dsn() { return OnPg() ? "DSN=PG;UID=postgres;PWD=" : "DSN=MQIS"; }

// The folder ($TMPDIR/vy-bench-<name>-…, /tmp by default) made the data folder of app, which
// is signed in to the new year file db. A run that cannot make the folder,
// start its server or make the year file says so and ends: nothing after
// it would have a year file to work on.
inline std::string SignInNewYearFile(const std::string& name, const char* db, std::unique_ptr<CVyApp>& app) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vy-bench-" + name + "-XXXXXX";
  auto fail = [&](const char* what) {
    std::fprintf(stderr, "bench %s: %s\n", name.c_str(), what);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    std::exit(2);
  };
  if (!mkdtemp(tmpl.data())) fail("cannot make a folder in TMPDIR");
  setenv("VYDL_DATA_DIR", tmpl.c_str(), 1);
  if (OnPg() && !StartPg(tmpl)) fail("the throwaway PostgreSQL server did not start");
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
  if (!s.m_db.OpenEx(Dsn() + ";DATABASE=" + db)) fail("cannot open the new year file");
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

// The year file db of the data folder root opened straight on SQLite, with
// the layer's collation and functions and its page cache, for floors
// written by hand.
inline sqlite3* OpenStraight(const std::string& root, const std::string& db) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2((root + "/MQIS/" + db + ".db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    return nullptr;
  }
  vy::sql::RegisterFunctions(raw);
  // The page cache the program's connection has.
  sqlite3_exec(raw, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
  return raw;
}

// Steps through every row of a hand-written statement, reading each
// column as a number or a text as a record set would; the number of rows,
// or -1 when SQLite refuses it.
inline long long StraightRows(sqlite3* raw, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "refused: %s\n%s\n", sqlite3_errmsg(raw), sql.c_str());
    return -1;
  }
  long long n = 0;
  double sink = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++n;
    for (int c = 0, k = sqlite3_column_count(st); c < k; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_TEXT)
        sink += sqlite3_column_bytes(st, c);
      else
        sink += sqlite3_column_double(st, c);
    }
  }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(sink);
  return n;
}

// The condition of a letter pair as written by hand for SQLite: ranges on
// MT and T2 (under their collation a text begins with a prefix exactly when
// it lies between the prefix and the prefix followed by 0xFF).
inline std::string StraightPeriod(const std::string& pair, const std::string& m, const std::string& y) {
  const std::string after = m + '\xFF';
  std::string w = "WHERE CCI<'4'";
  switch (pair[0]) {
    case 'M': w += " AND MT='" + m + "'"; break;
    case 'Y': w += " AND MT>='" + y + "' AND MT<='" + m + "'"; break;
    case 'L': w += " AND MT>='' AND MT<'" + y + "'"; break;
  }
  switch (pair[1]) {
    case 'M': w += " AND T2>='" + m + "' AND T2<'" + after + "'"; break;
    case 'm': w += " AND (T2<'" + m + "' OR T2>='" + after + "')"; break;
    case 'Y': w += " AND T2>='" + y + "' AND T2<'" + after + "'"; break;
    case 'y': w += " AND (T2>='" + after + "' OR T2='')"; break;
  }
  return w;
}

// With VY_BENCH_DUMP set, writes lines to the file named by it and the
// suffix, so that the results of two builds can be compared byte for byte.
inline void DumpLines(const std::string& suffix, const std::vector<std::string>& lines) {
  const char* base = std::getenv("VY_BENCH_DUMP");
  if (!base || !*base) return;
  if (FILE* f = std::fopen((std::string(base) + suffix).c_str(), "wb")) {
    for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
  }
}

// A statement's SQLite plan (EXPLAIN QUERY PLAN), one line a step.
inline std::string StraightPlan(sqlite3* raw, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(raw, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) return "?";
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 3);
    out += std::string(" | ") + (t ? reinterpret_cast<const char*>(t) : "");
  }
  sqlite3_finalize(st);
  return out;
}

// Runs the benchmarks named on the command line, then closes app and removes
// its folder root; the exit code of main.
inline int RunAndRemove(int argc, char** argv, std::unique_ptr<CVyApp>& app, const std::string& root) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  app.reset();
  if (!PgCluster().empty() && !StopThrowawayServer(PgCluster())) return 1;
  std::string rm = "rm -rf '" + root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}

}  // namespace vybench
