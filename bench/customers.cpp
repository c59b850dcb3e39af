// The customer searches and the split at a new network sheet on a year
// file of 100,000 customers, every tenth with three versions: the search by
// number and by name against a plain SELECT of the rows found, the check
// for abnormal customers against one SELECT of every version, and the split
// against its own statements sent straight. Each reports its time as a
// multiple of its floor ("x_floor").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/customers/CustomerBase.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr int kCustomers = 100000;
constexpr const char* kDb = "dld00012026";
constexpr const char* kSplitMonth = "202605";

std::unique_ptr<CVyApp> g_app;
std::string g_root;

CVyDatabase* Db() { return &g_app->m_session.m_db; }

using vybench::Seconds;

void AddVersion(int i, int bcl, char state, const char* t0, const char* t1) {
  const std::string ho = vy::Format("%08d", i);
  Db()->ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,MMAN,TELNO,UO,WO,MBO,GDFNote,TSBank,TSBankZH,"
                           "DNFS,CCI,HGBZ,LLQH,DFJS,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,ZB,"
                           "BH000,BH001,BH010,BH011,BH020,BH021,BH100,BH101,BH110,BH111,BH120,BH121,"
                           "DJCL0,DLPer0,DJJPer0,DJCL1,DLPer1,DJJPer1,DJCL2,DLPer2,DJJPer2,DJCL3,DLPer3,DJJPer3,"
                           "DJCL4,DLPer4,DJJPer4,LLLevel,GDF,DYA,DLRon) "
                           "VALUES(%d,'%s','11%03d%03d','%s','户%s','路%d号','','','01','0101','','','','',"
                           "'0','0','0','0','0','%c','%s','%s',1,0,0,5,0,100,0,"
                           "'01','A%d','','','','','','','','','','',"
                           "'01',100,100,'',0,0,'',0,0,'',0,0,'',0,0,0,0,0.22,0)",
                           bcl, ho.c_str(), i / 500, i % 500, ho.c_str(), ho.c_str(), i, state, t0, t1, i));
}

void SetUp() {
  g_root = vybench::SignInNewYearFile("customers", kDb, g_app);
  DlRecParams().m_nParams[6] = 8;
  const double t = Seconds([] {
    Db()->BeginTrans();
    for (int i = 0; i < kCustomers; ++i) {
      if (i % 10 == 0) {
        AddVersion(i, 0, '6', "202401", "202412");
        AddVersion(i, 1, '6', "202501", "202512");
        AddVersion(i, 2, '1', "202601", "");
      } else {
        AddVersion(i, 0, '1', i % 1000 == 7 ? "202603" : "202501", "");  // a broken one in a thousand
      }
      CDlDfRec r;
      r.HO = vy::Format("%08d", i), r.KO = "1100101", r.JO = r.HO, r.UO = "01", r.MT = "202602";
      Db()->ExecSQL(r.GetInsertSql());
    }
    Db()->CommitTrans();
  });
  std::fprintf(stderr, "fixture: %d customers, %.1f s\n", kCustomers, t);
}

double PlainSelect(const std::string& where) {
  return Seconds([&] {
    CVyDbRd rd(0, 0, 0, Db());
    rd.OpenSql(CUserInfoRec::GetSelectSql(rd, Db()) + where);
    size_t n = 0;
    for (; !rd.IsEOF(); rd.MoveNext()) n += rd.m_sValues[0].size() + rd.m_nValues[0];
    benchmark::DoNotOptimize(n);
  });
}

void Search(benchmark::State& state, int kind, const char* value, const std::string& where, int expect) {
  double total = 0, floor = 1e9;
  for (auto _ : state) {
    CUserInfoRec u;
    u.Reset();
    std::vector<std::string> hos;
    std::vector<int> versions;
    int n = 0;
    total += Seconds([&] { n = u.FindCustomers(kind, value, -1, hos, versions); });
    if (n != expect) state.SkipWithError("found wrong");
    floor = std::min(floor, PlainSelect(where));
  }
  state.counters["x_floor"] = total / double(state.iterations()) / floor;
  state.counters["floor_ms"] = floor * 1000;
}

void BM_FindCustomersByNumber(benchmark::State& state) {
  Search(state, 0, "000123", "Where HO Like '000123%' Order By HO,BCl", 120);
}
BENCHMARK(BM_FindCustomersByNumber)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_FindCustomersByName(benchmark::State& state) {
  Search(state, 5, "户000123", "Where charindex('户000123',HA)>0 Order By HO,BCl", 120);
}
BENCHMARK(BM_FindCustomersByName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FindAbnormalCustomers(benchmark::State& state) {
  double total = 0, floor = 1e9;
  for (auto _ : state) {
    CUserInfoRec u;
    std::vector<std::string> hos;
    std::vector<int> versions;
    int n = 0;
    total += Seconds([&] { n = u.FindAbnormalCustomers(hos, versions); });
    if (n != kCustomers / 1000) state.SkipWithError("found wrong");
    floor = std::min(floor, PlainSelect("Order By HO,BCl"));
  }
  state.counters["x_floor"] = total / double(state.iterations()) / floor;
  state.counters["floor_ms"] = floor * 1000;
}
BENCHMARK(BM_FindAbnormalCustomers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The split's writes, built beforehand: per customer in use the copy of
// its version by the server and the end of the old one.
std::vector<std::string> SplitStatements() {
  const std::string copy = vy::cu::SplitCopySql(kSplitMonth);
  std::vector<std::string> out;
  CVyDbRd rd(1, 0, 1, Db());
  rd.OpenSql("Select BCl,HO From UserInfo Where BState='1' Order By HO");
  for (; !rd.IsEOF(); rd.MoveNext()) {
    const char* ho = rd.m_sValues[0].c_str();
    const int bcl = rd.m_nValues[0];
    out.push_back(copy + vy::Format("Where HO='%s' And BCl=%d", ho, bcl));
    out.push_back(vy::Format("Update UserInfo Set BState='6',T1='202604' Where HO='%s' And BCl=%d", ho, bcl));
  }
  return out;
}

void BM_SplitAllAtMonth(benchmark::State& state) {
  const std::vector<std::string> statements = SplitStatements();
  // The best run of each, on a shared machine.
  double best = 1e9, floor = 1e9;
  int run = 0;
  for (auto _ : state) {
    // Each in a transaction that is rolled back, so each run starts from
    // the same year file; which goes first alternates.
    auto split = [&] {
      Db()->BeginTrans();
      bool ok = false;
      best = std::min(best, Seconds([&] { ok = CUserInfoRec::SplitAllAtMonth(kSplitMonth, Db()); }));
      const int added = GetSqlInt(Db(), "Select Count(*) From UserInfo Where T0='202605'");
      Db()->Rollback();
      if (!ok || added != kCustomers) state.SkipWithError("split wrong");
    };
    auto straight = [&] {
      Db()->BeginTrans();
      floor = std::min(floor, Seconds([&] {
                         for (const auto& s : statements) Db()->ExecSQL(s);
                       }));
      Db()->Rollback();
    };
    if (run++ % 2) {
      straight();
      split();
    } else {
      split();
      straight();
    }
  }
  state.counters["x_floor"] = best / floor;
  state.counters["floor_ms"] = floor * 1000;
}
BENCHMARK(BM_SplitAllAtMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
