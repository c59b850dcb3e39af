// Settling 100,000 bills of 50,000 settlement numbers (every fourth with a
// reviewed advance) at the counter, one transaction each, and the batch
// settlement of a year of 200 card books, each against raw SQLite writes
// of the same DLDF, DLDFPer and YSBook rows in as many transactions
// (prepared statements on the same year file: "x_raw"). VY_BENCH_BILLS sets
// another size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/collection/Settlement.h"
#include "business/collection/YsBook.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr const char* kDb = "dld00012026";
constexpr int kBooks = 200;

// Counts bills, not settlement numbers: with two months for each customer, the default gives
// 50,000 numbers.
int g_bills = 100000;
std::unique_ptr<CVyApp> g_app;
std::string g_root;
// Fill adds to g_numbers in the order it creates customers, and BM_SettleAtCounter settles them in
// that order.
std::vector<std::string> g_books, g_numbers;

using vybench::Seconds;

// Valid only once SetUp has signed in and g_app is set.
CVyDatabase& Db() { return g_app->m_session.m_db; }

// One customer per settlement number with two months, 250 to a book.
void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  const int customers = g_bills / 2;
  // Rounds up, so the book index can't run past the last book: 500 customers give 3 to a book and
  // end in book 166 of 200.
  const size_t perBook = static_cast<size_t>((customers + kBooks - 1) / kBooks);
  {
    // The values below are set by position, so the order of the Set calls has to follow these
    // column lists exactly. The commas between the calls keep them in order, each taking the next
    // value of c.
    vy::sql::BulkInsert u(db, "UserInfo",
                          {"BCl", "HO", "KO", "JO", "HA", "BState", "T0", "T1", "DFJS", "CCI", "DJCL0", "DLPer0"});
    vy::sql::BulkInsert d(db, "DLDF",
                          {"HO", "KO", "JO", "WO", "UO", "MT", "FPO", "ZNO", "OPNO0", "OPNO1", "OPNO2", "OPNO3", "OPNO4",
                           "T0", "T1", "T2", "T3", "CCI", "JBDF", "DLDF", "LLDF", "DJDF", "DYDL", "QTDF", "YE", "BC1",
                           "BC2", "FL", "ZN", "SZN"});
    vy::sql::BulkInsert p(db, "DLDFPer",
                          {"HO", "KO", "JO", "MT", "DJCL", "DL", "DF", "JBDF", "LLDF", "DJDF", "DYDL", "QTDF", "T2",
                           "ZN", "SZN", "YE", "BC1", "BC2", "CCI"});
    vy::sql::BulkInsert y(db, "YSBook", {"JO", "T", "FPO", "HO", "MT", "Rn", "F", "MY", "OPNO0", "OPNO1"});
    for (int i = 0; i < customers; ++i) {
      // Customer 251 gets HO "00000251" and JO "J0000251", which drops one leading digit to stay
      // at 8 characters. With 250 to a book, it falls in book "11001" at place 1, so KO is
      // "11001001".
      const std::string ho = vy::Format("%08d", i), jo = "J" + ho.substr(1);
      const std::string book = g_books[static_cast<size_t>(i) / perBook];
      const std::string ko = book + vy::Format("%03d", static_cast<int>(static_cast<size_t>(i) % perBook));
      g_numbers.push_back(jo);
      int c = 0;
      u.SetInt(c++, 0), u.SetText(c++, ho), u.SetText(c++, ko), u.SetText(c++, jo), u.SetText(c++, "户" + ho);
      u.SetText(c++, "1"), u.SetText(c++, "202601"), u.SetText(c++, ""), u.SetText(c++, "0"), u.SetText(c++, "0");
      u.SetText(c++, "01"), u.SetInt(c++, 100);
      u.Add();
      for (const char* mt : {"202601", "202602"}) {
        // For customer 10 the energy charge is 80 + 10 + 0.13 = 90.13. The basic 20.05 is the sum
        // of the 12.03 and 8.02 written to the two class rows below.
        const double dl = 80 + i % 37 + 0.13 * (i % 9), jb = 20.05;
        c = 0;
        for (const std::string& s : {ho, ko, jo, std::string("0101"), std::string("01"), std::string(mt)})
          d.SetText(c++, s);
        d.SetText(c++, ""), d.SetText(c++, "");
        // The third of these five, OPNO2, starts empty. That marks a bill as not yet settled for
        // the raw updates, for Capture and for the final count.
        d.SetText(c++, "101"), d.SetText(c++, "101"), d.SetText(c++, ""), d.SetText(c++, "101"), d.SetText(c++, "");
        d.SetText(c++, "05"), d.SetText(c++, "10"), d.SetText(c++, ""), d.SetText(c++, ""), d.SetText(c++, "0");
        d.SetDouble(c++, jb), d.SetDouble(c++, dl);
        // Fills the ten amounts from LLDF to SZN.
        for (int k = 0; k < 10; ++k) d.SetDouble(c++, 0);
        d.Add();
        // Two classes sharing the energy charge.
        const double first = RoundTo(dl * 0.6, 2);
        // The second class takes what the rounded first share leaves, so the two add up to the
        // bill: 90.13 splits into 54.08 and 36.05.
        for (int k = 0; k < 2; ++k) {
          c = 0;
          p.SetText(c++, ho), p.SetText(c++, ko), p.SetText(c++, jo), p.SetText(c++, mt);
          p.SetText(c++, k ? "02" : "01"), p.SetInt(c++, 10);
          p.SetDouble(c++, k ? RoundTo(dl - first, 2) : first), p.SetDouble(c++, k ? 8.02 : 12.03);
          for (int z = 0; z < 4; ++z) p.SetDouble(c++, 0);
          p.SetText(c++, "");
          for (int z = 0; z < 5; ++z) p.SetDouble(c++, 0);
          p.SetText(c++, "0");
          p.Add();
        }
      }
      // One advance of 60.50 for every fourth number, written with F=1. The rows that use up an
      // advance have F=-2, which is how Restore and Capture tell them apart.
      if (i % 4 == 0) {
        c = 0;
        y.SetText(c++, jo), y.SetText(c++, "0102"), y.SetText(c++, "R"), y.SetText(c++, ""), y.SetText(c++, "");
        y.SetInt(c++, i + 1), y.SetInt(c++, 1), y.SetDouble(c++, 60.5), y.SetText(c++, "101"), y.SetText(c++, "102");
        y.Add();
      }
    }
    // Whatever the four inserts still hold has to go out before the commit below, and the block
    // ends their lives before it as well.
    u.Flush(), d.Flush(), p.Flush(), y.Flush();
  }
  db.CommitTrans();
}

void SetUp() {
  // At least 400 bills, which gives 200 customers and so one for each book. Text that isn't a
  // number reads as 0 and ends up at the same minimum.
  if (const char* n = std::getenv("VY_BENCH_BILLS")) g_bills = std::max(2 * kBooks, std::atoi(n));
  for (int b = 0; b < kBooks; ++b) g_books.push_back(vy::Format("11%03d", b));
  // Sets g_app as well as returning the root folder, so it has to come before Fill, which writes
  // through Db.
  g_root = vybench::SignInNewYearFile("settle", kDb, g_app);
  DlRecParams().m_nParams[13] = 0;
  const double t = Seconds(Fill);
  // The next sign-in gathers the planner's statistics of the filled year.
  const double stats = Seconds([] { Db().RefreshStatistics(); });
  std::fprintf(stderr, "fixture: %d bills of %zu settlement numbers, %.1f s; statistics %.3f s\n", g_bills,
               g_numbers.size(), t, stats);
}

// Takes the year back to the state Fill left: settlement columns empty or zero, uses deleted, the
// advances themselves kept. It must run before every settlement or raw write, since bills with
// OPNO2 already set would no longer match as unsettled.
void Restore() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  db.ExecSQL("Update DLDF Set OPNO2='',T2='',T3='',FPO='',ZNO='',YE=0,BC1=0,BC2=0,FL=0,SZN=0,ZN=0,OPNO4=''");
  db.ExecSQL("Update DLDFPer Set T2='',ZN=0,SZN=0,YE=0,BC1=0,BC2=0");
  db.ExecSQL("Delete From YSBook Where F=-2");
  db.CommitTrans();
}

// What a run wrote, per settlement number, as raw statements' values.
struct Written {
  std::vector<std::vector<std::string>> dldf, parts, uses;
};
// Reads the result of a run back into memory. It has to be called before the next Restore, which
// wipes those rows.
std::map<std::string, Written> Capture() {
  std::map<std::string, Written> out;
  CVyDatabase& db = Db();
  // The columns stand in the order of the parameters in RawWrite: the new values first, then the
  // keys. The JO at the end of the first two lists is not bound there; it only serves as the key
  // of the map.
  const char* const queries[] = {
      "Select T2,T3,OPNO2,FPO,ZNO,YE,BC1,BC2,FL,SZN,ZN,HO,MT,JO From DLDF Where OPNO2<>''",
      "Select T2,ZN,SZN,YE,BC1,BC2,HO,MT,DJCL,JO From DLDFPer Where T2<>''",
      "Select JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1 From YSBook Where F=-2"};
  for (int q = 0; q < 3; ++q) {
    const int n = q == 0 ? 14 : 10;
    CVyDbRd rd(0, 0, n, &db);
    rd.OpenSql(queries[q]);
    for (; !rd.IsEOF(); rd.MoveNext()) {
      // JO comes first in the YSBook query and last in the other two. Trimming the padding lets
      // the rows of all three meet under one key.
      const std::string jo = TrimCharSet(rd.m_sValues[q == 2 ? 0 : static_cast<size_t>(n - 1)], " ");
      Written& w = out[jo];
      (q == 0 ? w.dldf : q == 1 ? w.parts : w.uses).push_back(rd.m_sValues);
    }
  }
  return out;
}

// The same rows written with prepared statements, one transaction per
// settlement number (perRecord: one per record, as the batch settlement).
double RawWrite(const std::map<std::string, Written>& rows, bool counter) {
  // With counter true, each settlement number is one transaction; with false, each bill is one.
  // The file is opened and the statements are prepared before the clock starts, so only the
  // writing is timed.
  sqlite3* d = nullptr;
  sqlite3_open((g_root + "/MQIS/" + kDb + ".db").c_str(), &d);
  // Needed before any statement is prepared, because the CHAR columns use the SSCI collation,
  // which SQLite doesn't have by itself.
  vy::sql::RegisterFunctions(d);
  // The app's own connection has the same file open, so a lock held there is waited for, up to 10
  // seconds, instead of failing at once.
  sqlite3_busy_timeout(d, 10000);
  sqlite3_stmt *up = nullptr, *pp = nullptr, *ins = nullptr;
  // The batch form numbers its parameters so that it can take the same captured row as the counter
  // form. SQLite counts up to the highest number, 13, so run may bind all 13 values although only
  // five are used.
  sqlite3_prepare_v2(d,
                     counter ? "Update DLDF Set T2=?,T3=?,OPNO2=?,FPO=?,ZNO=?,YE=?,BC1=?,BC2=?,FL=?,SZN=?,ZN=? "
                               "Where HO=? And MT=? And OPNO2=''"
                             : "Update DLDF Set T2=?1,OPNO2=?3,BC1=?7 Where HO=?12 And MT=?13 And OPNO2=''",
                     -1, &up, nullptr);
  sqlite3_prepare_v2(d,
                     counter ? "Update DLDFPer Set T2=?,ZN=?,SZN=?,YE=?,BC1=?,BC2=? Where HO=? And MT=? And DJCL=?"
                             : "Update DLDFPer Set T2=?1,BC1=?5 Where HO=?7 And MT=?8 And DJCL=?9",
                     -1, &pp, nullptr);
  sqlite3_prepare_v2(d, "Insert Into YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) Values(?,?,?,?,?,?,?,?,?,?)", -1, &ins,
                     nullptr);
  // Binds without copying, which holds because the strings live in the captured map, and that
  // outlasts the step. Reset keeps the old bindings, but the next call overwrites all n of them.
  auto run = [](sqlite3_stmt* st, const std::vector<std::string>& v, int n) {
    for (int i = 0; i < n; ++i) sqlite3_bind_text(st, i + 1, v[static_cast<size_t>(i)].c_str(), -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  const double t = Seconds([&] {
    for (const auto& [jo, w] : rows) {
      if (counter) {
        sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Class rows, bills and uses of one number are committed together, or none of them is.
        for (const auto& v : w.parts) run(pp, v, 9);
        for (const auto& v : w.dldf) run(up, v, 13);
        for (const auto& v : w.uses) run(ins, v, 10);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        continue;
      }
      for (const auto& v : w.dldf) {
        sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        run(up, v, 13);
        // Picks this bill's class rows out of those of the whole number: positions 6 and 7 are HO
        // and MT there, and 11 and 12 are the same keys in the bill. With two months, two of the
        // four rows match.
        for (const auto& p : w.parts)
          if (p[6] == v[11] && p[7] == v[12]) run(pp, p, 9);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
      }
    }
  });
  // The statements go first, because sqlite3_close refuses to close a connection that still has
  // some.
  for (sqlite3_stmt* s : {up, pp, ins}) sqlite3_finalize(s);
  sqlite3_close(d);
  return t;
}

// The counter's steps for one settlement number, as the cashier form runs
// them with the proposed amounts.
bool SettleOne(const std::string& jo) {
  // The steps pass their results on through recs and t, so their order can't be changed. The
  // result is false when SettleAccount returns 0, when the check fails or when the write fails.
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> recs;
  if (CDlDfRec::SettleAccount(jo, users, recs) == 0) return false;
  SettlementTotals t;
  CDlDfRec::PrepareSettlement("20260320", recs, t, 0.5, 1);
  // Has to be in t before the amounts are computed from it in the next call.
  t.prepayBalance = CYSBookRec::GetBalance(jo);
  CDlDfRec::ComputeSettlementAmounts(t);
  std::string invoice = "0000000001", receipt = "0000000001";
  CDlDfRec::AllocatePayments(recs, t, "101", invoice);
  std::vector<CYSBookRec> uses;
  CDlDfRec::BuildPrepaymentUses(recs, uses);
  CDlDfRec::DistributeLateFee(recs, t, receipt);
  // The write is tried only after the check has passed.
  return CDlDfRec::VerifySettlement(jo, recs, t) && CDlDfRec::WriteSettlement(recs, uses);
}

// Replays the captured rows twice and keeps the faster time as the floor, so one disturbed run
// doesn't flatter the layer. A layer time of 6 s against raw runs of 2.5 and 2.0 s gives an x_raw
// of 3.
void Report(benchmark::State& state, double layer, const std::map<std::string, Written>& rows, bool counter) {
  double floor = 0;
  for (int k = 0; k < 2; ++k) {
    // The raw updates ask for an empty OPNO2 and would change nothing in a year that is still
    // settled.
    Restore();
    const double f = RawWrite(rows, counter);
    floor = k == 0 ? f : std::min(floor, f);
  }
  state.counters["x_raw"] = layer / floor;
  state.counters["raw_s"] = floor;
  state.counters["layer_s"] = layer;
}

void BM_SettleAtCounter(benchmark::State& state) {
  for (auto _ : state) {
    Restore();
    int settled = 0;
    const double layer = Seconds([&] {
      // Each success adds 1, so a single number that fails shows up in the comparison below and
      // the time is rejected.
      for (const std::string& jo : g_numbers) settled += SettleOne(jo);
    });
    if (settled != static_cast<int>(g_numbers.size())) state.SkipWithError("not every number settled");
    state.counters["numbers"] = settled;
    // Counted before Report, which restores the year and deletes these rows.
    state.counters["uses"] = GetSqlInt(&Db(), "Select Count(*) From YSBook Where F=-2");
    const auto rows = Capture();
    Report(state, layer, rows, true);
  }
}
// A single iteration, because one pass already settles the whole year. The library's time also
// includes restoring, capturing and the raw runs; layer_s is the settlement alone.
BENCHMARK(BM_SettleAtCounter)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_SettleBookYear(benchmark::State& state) {
  for (auto _ : state) {
    Restore();
    const double layer = Seconds([] { CDlDfRec::SettleBook(g_books, ""); });
    // Each settled bill has OPNO2 set, so this shows whether the batch reached all of them.
    // Without it, a run that skipped bills would look fast.
    const int n = GetSqlInt(&Db(), "Select Count(*) From DLDF Where OPNO2<>''");
    if (n != g_bills) state.SkipWithError("not every record settled");
    state.counters["records"] = n;
    const auto rows = Capture();
    Report(state, layer, rows, false);
  }
}
BENCHMARK(BM_SettleBookYear)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Has to come first, as it sets both g_app and g_root, which the next call hands over.
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
