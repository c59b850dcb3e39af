// The grid view of a form document: a repaint and a one-page scroll at row
// 99,000 of a 100,000-row, 20-column form against the same on a 100-row
// form ("x_small"), and printing a 10,000-row form to PDF with page sums
// and page numbers against printing the same rows from a list control
// ("x_list"), with its last page against its first ("last_vs_first").
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "common/VyDatabase.h"
#include "controls/wx/VyListCtrl.h"
#include "controls/wx/VyListPrint.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr const char* kDb = "dld00012026";

class GridDoc : public CVyDoc {
 public:
  GridDoc(int columns, bool pageNumbers) : columns_(columns), pageNumbers_(pageNumbers) {}
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = "明细";
    def.nTopNum = 1;
    def.bPageSum = true;
  }
  void DefineColumns(CVyFormDef& def) override {
    def.m_Formulas.clear();
    for (int c = 1; c <= columns_; ++c) {
      // Columns alternate between text and number, counted from 1 here and from 0 in Fill, so even
      // c here and odd c there are the same columns.
      const bool number = c % 2 == 0;
      def.m_Formulas.emplace_back(100 + c, 1212, 0, 2,
                                  vy::Format(number ? "栏%d/NUMBER/RIGHT" : "栏%d/MDBSTRING/LEFT", c));
    }
    ApplyColumnVisibility(def);
  }
  void DefineNotes(CVyFormDef& def) override {
    if (pageNumbers_) def.m_HeadNotes = {{0, 0, 80, 1, 0, "页码", ""}};
  }
  bool IsReadOnly() override { return false; }
  void Fill(int rows) {
    m_Rows.clear();
    m_RowMarks.clear();
    for (int r = 0; r < rows; ++r) {
      AddBlankRow();
      // Row 1234 has 2468.34 in the second column: 1234 x 2, then 1234 % 100. The row made by
      // AddBlankRow must be at least columns_ wide, so the form is built before this runs.
      for (int c = 0; c < columns_; ++c)
        m_Rows.back()[size_t(c)] = c % 2 ? vy::Format("%d.%02d", (r * (c + 1)) % 100000, r % 100)
                                         : vy::Format("户%08d", r + c);
    }
  }
  int columns_;
  bool pageNumbers_;
};

class BenchList : public CVyListCtrl {
 public:
  explicit BenchList(wxWindow* parent) : CVyListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 400)) {
    InitList();
  }
  bool GetPrintInfo(int* id, std::string* title) const override {
    *id = 4713;
    *title = "明细";
    return true;
  }
};

std::unique_ptr<CVyApp> g_app;

double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

// Owns the three objects, so it is held in a unique_ptr and must not be copied. The view goes
// before the document it was given. Destroy on a frame only queues the deletion, as wxWidgets does
// for top-level windows.
struct Grid {
  wxFrame* frame = nullptr;
  GridDoc* doc = nullptr;
  CForthView* view = nullptr;
  ~Grid() {
    if (frame) frame->Destroy();
    delete view;
    delete doc;
  }
};

// The order matters: database and kind are set before the document loads, the form is built before
// rows are added, and the view gets document and frame before OnCreate. The scroll sizes come
// last, when rows, window size and frame are in place.
std::unique_ptr<Grid> MakeGrid(int rows, int columns, bool pageNumbers, int kind) {
  auto g = std::make_unique<Grid>();
  g->frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(1000, 800));
  g->doc = new GridDoc(columns, pageNumbers);
  g->doc->m_pDb = GetSessionDb();
  g->doc->m_nDocKind = kind;
  g->doc->m_Entry.nForm = 0;
  g->doc->LoadDocument();
  g->doc->BuildForm();
  g->doc->Fill(rows);
  g->view = new CForthView;
  g->view->SetDocument(g->doc);
  g->view->SetFrame(g->frame);
  g->view->OnCreate(g->doc, 0);
  g->view->GetGridWindow()->SetSize(g->frame->GetClientSize());
  g->view->OnUpdate(nullptr, nullptr);
  g->frame->Show();
  g->view->UpdateScrollSizes(false);
  return g;
}

// A repaint and a page down, then back, from the first row shown.
double PaintAndScroll(Grid& g, int first, int rounds) {
  wxBitmap bmp(1000, 800);
  wxMemoryDC dc(bmp);
  const int page = g.view->GetRowsPerPage(false);
  return Seconds([&] {
    for (int i = 0; i < rounds; ++i) {
      // Even rounds draw at first and odd ones a page further down, so the position changes every
      // round. With 40 rounds from row 99,000, each of the two places is drawn 20 times.
      g.view->ScrollToRow(first + (i % 2) * page);
      dc.Clear();
      g.view->OnDraw(&dc);
    }
  });
}

void BM_RepaintAndScroll(benchmark::State& state) {
  auto big = MakeGrid(100000, 20, false, 191);
  auto small = MakeGrid(100, 20, false, 192);
  double tBig = 0, tSmall = 0;
  for (auto _ : state) {
    // Both grids draw into a bitmap of the same size for the same 40 rounds, so only the row count
    // and the place differ. The 40 in the counters below must match.
    tSmall += PaintAndScroll(*small, 0, 40);
    tBig += PaintAndScroll(*big, 99000, 40);
  }
  const double n = double(state.iterations());
  state.counters["big_ms"] = tBig / n / 40 * 1000;
  state.counters["small_ms"] = tSmall / n / 40 * 1000;
  state.counters["x_small"] = tBig / tSmall;
}
BENCHMARK(BM_RepaintAndScroll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PrintToPdf(benchmark::State& state) {
  constexpr int kRows = 10000, kCols = 6;
  auto grid = MakeGrid(kRows, kCols, true, 193);
  auto* dlg = new wxFrame(nullptr, wxID_ANY, "list");
  auto* list = new BenchList(dlg);
  std::vector<int> widths(kCols, 100);
  std::vector<std::string> titles;
  for (int c = 1; c <= kCols; ++c) titles.push_back(vy::Format("栏%d", c));
  list->InsertColumns(widths, titles);
  for (const auto& row : grid->doc->m_Rows) list->AppendItem(row);
  const std::string pdf = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vy-bench-grid.pdf";
  double tGrid = 0, tList = 0, tFirst = 0, tLast = 0;
  for (auto _ : state) {
    // Both printouts write to the same path, the list over the grid's file; it is removed after
    // the loop.
    tGrid += Seconds([&] { grid->view->PrintToPdf(pdf); });
    tList += Seconds([&] { PrintListToPdf(*list, pdf, GetSessionDb()); });
    // An A4 page at 2.5 pixels per millimetre: 525 by 742, the half pixel being cut off by integer
    // division.
    wxBitmap bmp(2100 / 4, 2970 / 4);
    wxMemoryDC dc(bmp);
    // The flag is up only while counting, so that the pages are those of a printout; the last
    // number then goes to RenderPage.
    grid->view->m_bPrinting = true;
    const int pages = grid->view->GetPageCount(true);
    grid->view->m_bPrinting = false;
    for (int i = 0; i < 5; ++i) {
      tFirst += Seconds([&] { grid->view->RenderPage(dc, 1, wxSize(2100 / 4, 2970 / 4), wxSize(210, 297)); });
      tLast += Seconds([&] { grid->view->RenderPage(dc, pages, wxSize(2100 / 4, 2970 / 4), wxSize(210, 297)); });
    }
  }
  std::remove(pdf.c_str());
  dlg->Destroy();
  const double n = double(state.iterations());
  state.counters["grid_s"] = tGrid / n;
  state.counters["list_s"] = tList / n;
  state.counters["x_list"] = tGrid / tList;
  // Near 1 when the last page costs no more to render than the first; work that grows with the
  // rows before a page would raise it.
  state.counters["last_vs_first"] = tLast / tFirst;
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

bool SetUp() {
  char tmpl[] = "/tmp/vy-bench-grid-XXXXXX";
  const char* root = mkdtemp(tmpl);
  if (!root) return false;
  setenv("VYDL_DATA_DIR", root, 1);
  g_app = std::make_unique<CVyApp>();
  g_app->m_nProductNo = 14;
  g_app->m_connect.m_sDataSource = "MQIS";
  g_app->InstallAccess();
  CVyDatabase master;
  master.OpenEx("DSN=MQIS");
  master.ExecSQL(std::string("Create Database ") + kDb);
  master.Close();
  CVySession& s = g_app->m_session;
  if (!s.m_db.OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb)) return false;
  s.m_nYear = 2026;
  g_app->CreateSystemTables(&s.m_db);
  return true;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

// Supplies the code that creates a BenchApp but no main, as this program has its own. The wx event
// loop is not run; main calls the benchmarks itself.
wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  // Without a display the run ends with 0, so it does not count as failed; a fixture that cannot
  // be set up gives 1.
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 0;
  }
  if (!SetUp()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_app.reset();
  wxEntryCleanup();
  return 0;
}
