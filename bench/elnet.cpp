// A line with its ten transformers moved under another substation (the
// network window's cut and paste) in a year file of 100,000 customers in
// card books of 500 with twelve months of charge records, against one
// UPDATE per table of the same rows. Reports the move's time as a multiple
// of that floor ("x_update").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "business/model/Elnet.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

// The counts are tied together: 100,000 customers at 100 per transformer need 1000 transformers,
// just what Fill creates as 10 x 10 x 10. More customers would get WO codes that have no Elnet
// row.
constexpr int kCustomers = 100000;
constexpr int kBook = 500;
constexpr int kPerTransformer = 100;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;

CVyDatabase& Db() { return g_app->m_session.m_db; }

using vybench::Seconds;

// Customer i sits on transformer i / 100: substation, line and
// transformer segment each 01..10.
std::string Transformer(int i) {
  // Customer 12345 gives t = 123, so the segments are 123/100+1 = 2, 12%10+1 = 3 and 3+1 = 4, and
  // the code is "020304".
  const int t = i / kPerTransformer;
  return vy::Format("%02d%02d%02d", t / 100 + 1, t / 10 % 10 + 1, t % 10 + 1);
}

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  for (int s = 1; s <= 10; ++s) {
    db.ExecSQL(vy::Format("Insert Into Elnet(T,KNO,NA) Values('202601','%02d','站%d')", s, s));
    for (int l = 1; l <= 10; ++l) {
      db.ExecSQL(vy::Format("Insert Into Elnet(T,KNO,NA) Values('202601','%02d%02d','线%d')", s, l, l));
      for (int t = 1; t <= 10; ++t)
        db.ExecSQL(vy::Format("Insert Into Elnet(T,KNO,NA,SPE,RONL) Values('202601','%02d%02d%02d','变%d','01',315)",
                              s, l, t, t));
    }
  }
  for (int b = 0; b < kCustomers / kBook; ++b)
    db.ExecSQL(vy::Format("Insert Into KBook(KNO,NA) Values('11%03d','卡本')", b));
  for (int i = 0; i < kCustomers; ++i) {
    const std::string ho = vy::Format("%08d", i), ko = vy::Format("11%03d%03d", i / kBook, i % kBook);
    db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,T1) "
                          "VALUES(0,'%s','%s','%s','户%s','01','%s','1','','')",
                          ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), Transformer(i).c_str()));
    db.ExecSQL(vy::Format("INSERT INTO DLDF(HO,KO,JO,UO,WO,MT) VALUES('%s','%s','%s','01','%s','202601')", ho.c_str(),
                          ko.c_str(), ho.c_str(), Transformer(i).c_str()));
  }
  // The source is held to January, so each pass adds just 100,000 rows; without the filter every
  // pass would also copy the months already added.
  for (int m = 2; m <= 12; ++m)
    db.ExecSQL(vy::Format("Insert Into DLDF(HO,KO,JO,UO,WO,MT) Select HO,KO,JO,UO,WO,'2026%02d' From DLDF "
                          "Where MT='202601'",
                          m));
  db.ExecSQL("Insert Into DLDFPer(HO,KO,JO,UO,WO,MT,DJCL) Select HO,KO,JO,UO,WO,MT,'01' From DLDF Where MT='202601'");
  // Length 6 picks the transformers and leaves out substations and lines, 1000 rows a month. MT
  // here is the bare month, without a year.
  for (int m = 1; m <= 12; ++m)
    db.ExecSQL(vy::Format("Insert Into Dlrpt2(KO,KNO,MT) Select '11000',KNO,'%02d' From Elnet Where Len(KNO)=6", m));
  db.CommitTrans();
}

void SetUp() {
  g_root = vybench::SignInNewYearFile("elnet", kDb, g_app);
  const double t = Seconds(Fill);
  std::fprintf(stderr, "fixture: %d customers, 1000 transformers, 12 months, %.1f s\n", kCustomers, t);
}

bool Move(const char* from, const char* to) {
  CElnet old;
  old.T = "202601";
  old.KNO = from;
  // old stays as the key to move from, while node is read from the table and then given the new
  // key; Modify takes both. A Select result other than 1 ends the move before anything is changed.
  CElnet node = old;
  if (node.Select(&Db(), 0) != 1) return false;
  node.KNO = to;
  return node.Modify(&Db(), old, false);
}

// The same rows, one statement per table, in one transaction.
double PlainMove(const char* from, const char* to) {
  return Seconds([&] {
    CVyDatabase& db = Db();
    db.BeginTrans();
    // Substring counts from 1, so for "0101" n is 5: "010107" becomes "0211" + "07". The line's
    // own row has nothing left after the prefix and becomes just "0211".
    const int n = static_cast<int>(std::string(from).size()) + 1;
    db.ExecSQL(vy::Format("Update Elnet Set KNO='%s'+Substring(KNO,%d,30) Where T='202601' And KNO Like '%s%%'", to,
                          n, from));
    db.ExecSQL(vy::Format("Update Dlrpt2 Set KNO='%s'+Substring(KNO,%d,30) Where KNO Like '%s%%'", to, n, from));
    db.ExecSQL(vy::Format("Update UserInfo Set WO='%s'+Substring(WO,%d,30) Where WO Like '%s%%' And (T0>='202601' Or T0='')",
                          to, n, from));
    db.ExecSQL(vy::Format("Update DLDF Set WO='%s'+Substring(WO,%d,30) Where MT>='202601' And WO Like '%s%%'", to, n, from));
    db.ExecSQL(vy::Format("Update DLDFPer Set WO='%s'+Substring(WO,%d,30) Where MT>='202601' And WO Like '%s%%'", to, n,
                          from));
    db.CommitTrans();
  });
}

int Moved(const char* code) { return GetSqlInt(&Db(), vy::Format("Select Count(*) From DLDF Where WO Like '%s%%'", code)); }

void BM_MoveLine(benchmark::State& state) {
  double total = 0, floor = 1e9;
  for (auto _ : state) {
    bool ok = false;
    total += Seconds([&] { ok = Move("0101", "0211"); });
    if (!ok || Moved("0211") != 12000 || Moved("0101") != 0) state.SkipWithError("move wrong");
    // This move back and the plain one below stay out of the measured times. They are needed
    // because each pass, and the floor within it, must start with the line at 0101.
    if (!Move("0211", "0101")) state.SkipWithError("move back failed");
    floor = std::min(floor, PlainMove("0101", "0211"));
    PlainMove("0211", "0101");
  }
  // The average move is set against the fastest plain one, so a slow floor run cannot flatter the
  // ratio.
  state.counters["x_update"] = total / double(state.iterations()) / floor;
  state.counters["update_ms"] = floor * 1000;
}
BENCHMARK(BM_MoveLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
