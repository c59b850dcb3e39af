// Opening the customer register on 100,000 customers (户号 "0"): the search
// and the filling of the list pane against the plain SELECT of HO and BCl,
// and select all then invert on those items against the fill. Each reports
// its time as a multiple of its floor ("x_floor"). Runs under xvfb-run.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BusinessYearFile.h"
#include "business/customers/CustomerRegister.h"
#include "business/customers/wx/UserInfoFrm.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

// Padded to eight digits, the numbers run from 00000000 to 00099999, so every one starts with 0
// and the search for "0" matches the whole table. This holds up to 10,000,000 customers.
constexpr int kCustomers = 100000;
constexpr const char* kDb = "dld00012026";

std::unique_ptr<CVyApp> g_app;

CVyDatabase* Db() { return &g_app->m_session.m_db; }

using vybench::Seconds;

// Needs a started wxApp. The list is a child of the frame and goes with it, so only the frame is
// destroyed, through Destroy() because wxWidgets puts off deleting top-level windows.
struct Pane {
  wxFrame* frame;
  CUserInfoListCtrl* list;
  Pane() {
    frame = new wxFrame(nullptr, wxID_ANY, "register", wxDefaultPosition, wxSize(400, 700));
    list = new CUserInfoListCtrl(frame, wxDefaultSize);
    list->InsertColumn(0, "HO", wxLIST_FORMAT_LEFT, 80);
    frame->Show();
  }
  ~Pane() { frame->Destroy(); }
};

void BM_OpenRegister(benchmark::State& state) {
  Pane pane;
  double t = 0, floor = 0, search = 0;
  size_t items = 0;
  for (auto _ : state) {
    floor += Seconds([&] {
      std::vector<std::string> hos;
      std::vector<int> bcls;
      // BCl lands in m_nValues[0] and HO in m_sValues[0]. Both are kept in vectors, so the floor
      // also pays for storing the rows.
      CVyDbRd rd(1, 0, 1, Db());
      rd.OpenSql("Select BCl,HO From UserInfo Where HO Like '0%' Order By HO,BCl");
      for (; !rd.IsEOF(); rd.MoveNext()) hos.push_back(rd.m_sValues[0]), bcls.push_back(rd.m_nValues[0]);
      benchmark::DoNotOptimize(hos.size());
    });
    t += Seconds([&] {
      std::vector<std::string> hos;
      std::vector<int> bcls;
      // This clock runs inside the one for t, so t covers search and fill together; the fill's
      // share is t less search.
      search += Seconds([&] { FindCustomerVersions(0, "0", -1, hos, bcls); });
      FillCustomerList(pane.list, hos);
      items = pane.list->GetItemCount();
    });
  }
  state.counters["items"] = double(items);
  state.counters["search_ms"] = search / double(state.iterations()) * 1000;
  state.counters["floor_ms"] = floor / double(state.iterations()) * 1000;
  // Both are sums over the same iterations and divide directly: 0.9 s against a floor of 0.3 s
  // gives 3.
  state.counters["x_floor"] = t / floor;
}
BENCHMARK(BM_OpenRegister)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SelectAllAndInvert(benchmark::State& state) {
  Pane pane;
  std::vector<std::string> hos;
  std::vector<int> bcls;
  FindCustomerVersions(0, "0", -1, hos, bcls);
  double t = 0, fill = 0;
  for (auto _ : state) {
    // The search ran once before the loop, so neither figure contains it.
    fill += Seconds([&] { FillCustomerList(pane.list, hos); });
    t += Seconds([&] {
      SelectAllCustomers(pane.list, false);
      SelectAllCustomers(pane.list, true);
    });
  }
  state.counters["x_floor"] = t / fill;
}
BENCHMARK(BM_SelectAllAndInvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

bool SetUp() {
  if (vybench::SignInNewYearFile("register", kDb, g_app).empty()) return false;
  CVySession& s = g_app->m_session;
  s.m_db.BeginTrans();
  // Customer 1234 gets HO and JO 00001234 and, as 1234 / 500 = 2, KO 11002; 500 customers share
  // each KO.
  for (int i = 0; i < kCustomers; ++i)
    s.m_db.ExecSQL(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,BState,T0,T1,BNUM0,BNUM1,DLY01,DLY11,DYA) "
                              "VALUES(0,'%08d','11%03d','%08d','户%d','1','202601','',1,0,5,100,0.22)",
                              i, i / 500, i, i));
  s.m_db.CommitTrans();
  return true;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  // No window can be made before this succeeds. A missing display returns 0, so it does not count
  // as a failed run.
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 0;
  }
  if (!SetUp()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // As a global, the application would otherwise be destroyed only after main returns, when
  // wxWidgets is already shut down.
  g_app.reset();
  wxEntryCleanup();
  return 0;
}
