// Renumbering every customer of a year file by one (100,000 customers with
// twelve charge months each) against the statements of the moves one by
// one sent straight in one transaction ("x_direct"), and against the same
// end state written by hand for SQLite ("x_hand"): the number indexes of
// the tables rewritten whole dropped, one UPDATE per table setting both
// numbers, the indexes built again and sampled (on PostgreSQL,
// VY_BENCH_ENGINE=pg, the same by hand through libpq).
// With VY_BENCH_DUMP set (SQLite), the renumbered year file is compared
// with the one the moves one by one give from the same start: every row of
// every table in its order, and the schema (the indexes in any order, the
// statistics left out); the result goes to <VY_BENCH_DUMP>.renumber.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/customers/HoMaintain.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

int g_customers = 100000;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;
int g_base = 1;  // the lowest number now

// The wall-clock seconds f takes; cpu: the process's processor seconds
// (on a loaded machine the steadier figure).
double Seconds(const std::function<void()>& f, double* cpu = nullptr) {
  timespec c0, c1;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
  const double wall = vybench::Seconds(f);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
  if (cpu) *cpu = std::min(*cpu, (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) / 1e9);
  return wall;
}

CVyDatabase& Db() { return g_app->m_session.m_db; }

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  for (int i = 1; i <= g_customers; ++i) {
    const std::string ho = vy::Format("%06d", i);
    db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,BState,T0,T1) VALUES(0,'%s','%05d','%s','户%s','1',"
                          "'202601','')",
                          ho.c_str(), 11000 + i % 200, ho.c_str(), ho.c_str()));
    for (int m = 1; m <= 12; ++m)
      db.ExecSQL(vy::Format("INSERT INTO DLDF(HO,KO,JO,MT) VALUES('%s','%05d','%s','2026%02d')", ho.c_str(),
                            11000 + i % 200, ho.c_str(), m));
    if (i % 10 == 0)
      db.ExecSQL(vy::Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','0301','','','',%d,1,"
                            "10,'101','101')",
                            ho.c_str(), i));
  }
  db.CommitTrans();
}

void SetUp() {
  if (const char* n = std::getenv("VY_BENCH_CUSTOMERS")) g_customers = std::atoi(n);
  g_root = vybench::SignInNewYearFile("renumber", kDb, g_app);
  const double t = Seconds(Fill);
  std::fprintf(stderr, "fixture: %d customers with 12 charge months, %.1f s\n", g_customers, t);
}

void MoveDirect(const std::string& from, const std::string& to) {
  CVyDatabase& db = Db();
  const char* f = from.c_str();
  const char* t = to.c_str();
  int n = 0;
  db.ExecSQLCount(vy::Format("Update UserInfo Set HO='%s' Where HO='%s'", t, f), n);
  for (const char* table : {"DLDF", "DLDFPer", "UserPsd", "TXInfo", "YSBook", "BJDL"})
    db.ExecSQL(vy::Format("Update %s Set HO='%s' Where HO='%s'", table, t, f));
  for (const char* table : {"UserInfo", "DlDf", "DlDfPer", "YsBook", "UserRest"})
    db.ExecSQL(vy::Format("Update %s Set JO='%s' Where JO='%s'", table, t, f));
}

std::string YearFile() { return g_root + "/MQIS/" + kDb + ".db"; }

// The year file as sqlite3's .dump gives it: the rows in their order, the
// schema sorted, the statistics left out.
std::string DumpYear(const std::string& file, const std::string& to) {
  const std::string cmd = "sqlite3 '" + file + "' .dump | LC_ALL=C grep -a -v -e '^INSERT INTO sqlite_stat' -e '^ANALYZE' | " +
                          "awk '/^CREATE INDEX/{print > \"" + to + ".idx\"; next} {print}' > '" + to +
                          "' && LC_ALL=C sort '" + to + ".idx' >> '" + to + "' && rm -f '" + to + ".idx'";
  return std::system(cmd.c_str()) == 0 ? to : std::string();
}

void Checkpoint() {
  sqlite3* raw = vybench::OpenStraight(g_root, kDb);
  sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

void Reopen() {
  Db().Close();
  Db().OpenEx(vybench::Dsn() + ";DATABASE=" + kDb);
}

// The statements the renumbering sent for one customer before, sent straight.
void MoveDirect(const std::string& from, const std::string& to);

// Renumbers from the same start by the program and by the moves one by
// one, and compares the two year files.
void CompareWithOneByOne() {
  const char* base = std::getenv("VY_BENCH_DUMP");
  if (!base || !*base || vybench::OnPg()) return;
  const std::string start = g_root + "/start.db";
  Checkpoint();
  std::system(("cp '" + YearFile() + "' '" + start + "'").c_str());
  if (!RenumberCustomers(vy::Format("%06d", g_base + 1), &Db())) std::fprintf(stderr, "renumbering failed\n");
  Checkpoint();
  const std::string a = DumpYear(YearFile(), g_root + "/program.sql");
  Db().Close();
  std::system(("cp '" + start + "' '" + YearFile() + "' && rm -f '" + YearFile() + "-wal' '" + YearFile() + "-shm' '" +
               start + "'").c_str());
  Reopen();
  Db().BeginTrans();
  for (int i = g_base + g_customers - 1; i >= g_base; --i) MoveDirect(vy::Format("%06d", i), vy::Format("%06d", i + 1));
  Db().CommitTrans();
  Checkpoint();
  const std::string b = DumpYear(YearFile(), g_root + "/onebyone.sql");
  const bool same = !a.empty() && !b.empty() && std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
  std::ifstream in(a);
  const std::string rows =
      std::to_string(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
  std::fprintf(stderr, "year file renumbered by the program and one by one: %s (%s lines of .dump)\n",
               same ? "identical" : "DIFFERENT", rows.c_str());
  if (FILE* f = std::fopen((std::string(base) + ".renumber").c_str(), "wb")) {
    std::fprintf(f, "%s %s lines\n", same ? "identical" : "different", rows.c_str());
    std::fclose(f);
  }
  std::system(("rm -f '" + a + "' '" + b + "'").c_str());
  ++g_base;
}

// On PostgreSQL, by hand through libpq: the same plan as on SQLite, the
// indexes (on the layer's keys) as the server holds them, the tables
// analysed after.
bool PgHand() {
  const std::string conninfo = "postgresql:///" + std::string(kDb) + "?host=" + vybench::PgCluster() +
                               "&port=5433&user=postgres&client_encoding=GBK";
  PGconn* c = PQconnectdb(conninfo.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  auto exec = [&](const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!good) std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
    PQclear(r);
    return good;
  };
  std::vector<std::string> again;
  ok = ok && exec("BEGIN");
  if (ok) {
    PGresult* r = PQexec(c,
                         "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname='public' AND indexname IN "
                         "('userinfo$userinfo1','userinfo$userinfo3','dldf$dldf1','dldf$dldf3','ysbook$ysbook1',"
                         "'ysbook$ysbook2')");
    for (int i = 0; i < PQntuples(r); ++i) {
      ok = ok && exec(std::string("DROP INDEX \"") + PQgetvalue(r, i, 0) + "\"");
      again.push_back(PQgetvalue(r, i, 1));
    }
    ok = ok && again.size() == 6;
    PQclear(r);
  }
  auto up = [](const char* col) {
    return vy::Format("%s=CASE WHEN rtrim(%s)<>'' THEN lpad((rtrim(%s)::int+1)::text,6,'0')||'  ' ELSE %s END", col, col,
                      col, col);
  };
  for (const char* t : {"userinfo", "dldf", "ysbook"})
    ok = ok && exec(vy::Format("UPDATE %s SET %s,%s", t, up("ho").c_str(), up("jo").c_str()));
  for (const char* t : {"dldfper", "userpsd", "txinfo", "bjdl"})
    ok = ok && exec(vy::Format("UPDATE %s SET %s WHERE rtrim(ho)<>''", t, up("ho").c_str()));
  ok = ok && exec("UPDATE userrest SET " + up("jo") + " WHERE rtrim(jo)<>''");
  for (const std::string& sql : again) ok = ok && exec(sql);
  ok = ok && exec("COMMIT") && exec("ANALYZE userinfo, dldf, ysbook");
  PQfinish(c);
  return ok;
}

void BM_RenumberByOne(benchmark::State& state) {
  CompareWithOneByOne();
  double best = 1e9, direct = 1e9, hand = 1e9, cpu = 1e9, directCpu = 1e9, handCpu = 1e9;
  for (auto _ : state) {
    // Everyone one up, through the maintenance.
    bool ok = false;
    best = std::min(best, Seconds([&] { ok = RenumberCustomers(vy::Format("%06d", g_base + 1), &Db()); }, &cpu));
    ++g_base;
    if (!ok || GetCountedString(&Db(), "Min(HO) From UserInfo") != vy::Format("%06d", g_base))
      state.SkipWithError("renumbering failed");
    // Everyone one up again, by the statements alone, highest first.
    direct = std::min(direct, Seconds([&] {
                        Db().BeginTrans();
                        for (int i = g_base + g_customers - 1; i >= g_base; --i)
                          MoveDirect(vy::Format("%06d", i), vy::Format("%06d", i + 1));
                        Db().CommitTrans();
                      }, &directCpu));
    ++g_base;
    // Everyone one up again, by hand: the tables rewritten whole without
    // their number indexes, one statement per table, the number kept at
    // six digits in its padded CHAR(8); the indexes built again and
    // sampled, as the program leaves them.
    if (vybench::OnPg()) {
      hand = std::min(hand, Seconds([&] { ok = PgHand(); }, &handCpu));
      if (!ok) state.SkipWithError("hand-written refused");
      ++g_base;
    } else {
      sqlite3* raw = vybench::OpenStraight(g_root, kDb);
      auto exec = [&](const std::string& sql) { return sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; };
      auto up = [](const char* col) {
        return vy::Format("%s=CASE WHEN %s<>'' THEN substr(printf('%%06d',CAST(%s AS INTEGER)+1)||'  ',1,8) ELSE %s END", col,
                          col, col, col);
      };
      hand = std::min(hand, Seconds([&] {
                        ok = exec("BEGIN");
                        static const char* const kIndexes[][3] = {{"UserInfo", "UserInfo1", "HO"}, {"UserInfo", "UserInfo3", "JO"},
                                                                  {"DLDF", "DLDF1", "HO"},         {"DLDF", "DLDF3", "JO"},
                                                                  {"YSBook", "YSBook1", "JO"},     {"YSBook", "YSBook2", "HO"}};
                        for (const auto& i : kIndexes) ok = ok && exec(vy::Format("DROP INDEX \"%s$%s\"", i[0], i[1]));
                        for (const char* t : {"UserInfo", "DLDF", "YSBook"})
                          ok = ok && exec(vy::Format("UPDATE %s SET %s,%s", t, up("HO").c_str(), up("JO").c_str()));
                        for (const char* t : {"DLDFPer", "UserPsd", "TXInfo", "BJDL"})
                          ok = ok && exec(vy::Format("UPDATE %s SET %s WHERE HO<>''", t, up("HO").c_str()));
                        ok = ok && exec("UPDATE UserRest SET " + up("JO") + " WHERE JO<>''");
                        for (const auto& i : kIndexes)
                          ok = ok && exec(vy::Format("CREATE INDEX \"%s$%s\" ON %s(%s)", i[0], i[1], i[0], i[2]));
                        ok = ok && exec("COMMIT");
                        ok = ok && exec("PRAGMA analysis_limit=1000");
                        for (const auto& i : kIndexes) ok = ok && exec(vy::Format("ANALYZE \"%s$%s\"", i[0], i[1]));
                      }, &handCpu));
      if (!ok) state.SkipWithError("hand-written refused");
      sqlite3_close(raw);
      ++g_base;
    }
    if (GetCountedString(&Db(), "Min(HO) From UserInfo") != vy::Format("%06d", g_base) ||
        GetCountedString(&Db(), "Max(JO) From DLDF") != vy::Format("%06d", g_base + g_customers - 1))
      state.SkipWithError("hand-written renumbering differs");
  }
  state.counters["x_direct"] = best / direct;
  state.counters["direct_s"] = direct;
  state.counters["cpu_s"] = cpu;
  state.counters["direct_cpu_s"] = directCpu;
  state.counters["x_hand"] = best / hand;
  state.counters["hand_s"] = hand;
  // On the server the processor seconds are mostly the server's.
  if (!vybench::OnPg()) state.counters["hand_cpu_s"] = handCpu;
}
BENCHMARK(BM_RenumberByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
