// The batch modification of the 500 unaudited customers of one card book in
// a year file of 100,000 customers (each load, the copy of the ticked
// field, the update, the checks of the written row, the start readings and
// the log) against the same 500 UPDATE statements sent directly. Both run
// in a transaction that is rolled back, so every iteration starts alike;
// "x_floor" is the batch's time as a multiple of the direct statements'.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/customers/CustomerSheet.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

namespace {

constexpr int kCustomers = 100000;
constexpr int kBook = 500;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;
std::vector<std::string> g_numbers;

CVyDatabase* Db() { return &g_app->m_session.m_db; }

using vybench::Seconds;

void SetUp() {
  vybench::SignInNewYearFile("customersheet", kDb, g_app);
  DlRecParams().m_nParams[8] = 3;  // a book of 500 pages
  Db()->BeginTrans();
  for (const char* sql : {"Insert Into DirSheet(Cl,T,OPNO) Values('0','202601','101')",
                          "Insert Into Elnet(T,KNO,NA) Values('202601','010101','台区')",
                          "Insert Into UserClass(KNO,NA) Values('01','居民')",
                          "Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('01','DD862',6,1,5,20)",
                          "Insert Into ElPriceCl(KNO,NA) Values('01','居民照明')"})
    Db()->ExecSQL(sql);
  for (int b = 0; b < kCustomers / kBook; ++b)
    Db()->ExecSQL(vy::Format("Insert Into KBook(KNO,NA) Values('%05d','本%d')", b, b));
  for (int i = 0; i < kCustomers; ++i) {
    const std::string ho = vy::Format("%06d", i + 1);
    const bool entered = i < kBook;  // the first book is being entered
    Db()->ExecSQL(vy::Format(
        "Insert Into UserInfo(BCl,HO,KO,JO,HA,ADR,WO,UO,DNFS,CCI,HGBZ,LLQH,DFJS,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,"
        "DLY10,DLY11,ZB,BH000,BH001,DJCL0,DLPer0,DJJPer0,DLPer1,DJJPer1,DLPer2,DJJPer2,DLPer3,DJJPer3,DLPer4,DJJPer4,"
        "LLLevel,GDF,DYA,DLRon) Values(0,'%s','%05d%03d','%s','户%s','路%d号','010101','01','0','0','0','0','0','%c',"
        "'%s','',1,0,0,5,0,100,0,'01','A%d','01',100,100,0,0,0,0,0,0,0,0,0,0,0.22,0)",
        ho.c_str(), i / kBook, i % kBook, ho.c_str(), ho.c_str(), i, entered ? '0' : '1',
        entered ? "" : "202601", i));
    Db()->ExecSQL(vy::Format("Insert Into TXInfo(BCl,HO,T,CL,OPNO) Values(0,'%s','20260105','0','101')", ho.c_str()));
    Db()->ExecSQL(vy::Format("Insert Into BJDL(MT,HO,DL00,DL01,DL02,DL10,DL11,DL12) Values('%s','%s',%d,0,0,0,0,0)",
                             entered ? "" : "202601", ho.c_str(), i));
    if (entered) g_numbers.push_back(ho);
  }
  Db()->CommitTrans();
}

void BM_BatchModification(benchmark::State& state) {
  double batch = 0, floor = 0;
  for (auto _ : state) {
    CUserSheet sheet;
    sheet.LoadSelection(2, "");
    sheet.m_bFlags[2] = true;  // 地址
    CUserInfoRec tmpl = sheet.m_rec;
    tmpl.ADR = "南街2号";
    std::vector<std::string> numbers = g_numbers;
    Db()->BeginTrans();
    batch += Seconds([&] { sheet.BatchModify(tmpl, numbers); });
    Db()->Rollback();
    if (numbers.size() != g_numbers.size()) state.SkipWithError("a customer was refused");
    Db()->BeginTrans();
    floor += Seconds([&] {
      for (const std::string& ho : g_numbers)
        Db()->ExecSQL("Update UserInfo Set ADR='南街2号' Where HO='" + ho + "' And BCl=0");
    });
    Db()->Rollback();
  }
  state.counters["x_floor"] = batch / floor;
  state.counters["floor_ms"] = floor * 1000 / state.iterations();
}
BENCHMARK(BM_BatchModification)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
