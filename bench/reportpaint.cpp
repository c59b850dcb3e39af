// The report window's pane: one full-HD screen of a 900-row, 60-column
// sheet with texts, rich text, lines and merged blocks, scrolled to its
// last rows, against the same paint of a sheet one screen large
// ("x_small": only the visible cells are painted), and a one-row scroll
// (a paint after moving the first row); "cold_screen_ms" paints a screen
// whose runs were never measured or painted. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "platform/text/Gbk.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"

namespace {

const wxSize kScreen(1920, 1080);

double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

void FillSheet(CVybbData& d, int cols, int rows) {
  d.nColNum = cols;
  d.nRowNum = rows;
  const size_t cells = size_t(cols * rows), nodes = size_t((cols + 1) * (rows + 1));
  d.arCellText.assign(cells, "");
  d.arAlign.assign(cells, {0, 0});
  d.arSpanFrom.assign(cells, {0, 0});
  d.arSpanTo.assign(cells, {0, 0});
  d.arBkColor.assign(cells, 0xFFFFFF);
  d.arNumFmt.assign(cells, {2, 2});
  d.arNodeLine.assign(nodes, {1, 1});
  d.arNodeColor.assign(nodes, {0, 0});
  d.arColWidth.assign(size_t(cols), 300);
  d.arRowHeight.assign(size_t(rows), 80);
  auto at = [&](int c, int r) { return size_t(c + r * cols); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      std::string& t = d.arCellText[at(c, r)];
      if (c % 7 == 3) t = vy::Format("\x1bG粗%d\x1bH\x1bQ255\x1c红\x1bQ0\x1c字\x01\x01", r);
      else if (c % 2) t = vy::Format("%d.%02d\x01\x01", r * c, r % 100);
      else t = vy::Format("电费%d\x01\x01", r + c);
      if (c % 2) d.arAlign[at(c, r)] = {1, 0};
      if (c % 9 == 8) d.arAlign[at(c, r)] = {3, 0};
      if (r % 6 == 0) d.arBkColor[at(c, r)] = 0xCCFFFF;
    }
  for (int r = 0; r <= rows; r += 10)
    for (int c = 0; c < cols; ++c) d.arNodeLine[size_t(c + r * (cols + 1))].second = 2;
  for (int c = 5; c <= cols; c += 5)
    for (int r = 0; r < rows; ++r) d.arNodeLine[size_t(c + r * (cols + 1))].first = 3;
  // A title merged over four columns every 20 rows, a block over three
  // rows every 30 rows.
  for (int r = 0; r < rows; r += 20)
    for (int c = 2; c < 6 && c < cols; ++c) {
      d.arAlign[at(c, r)] = {5, 0};
      d.arSpanFrom[at(c, r)] = {2, r};
      d.arSpanTo[at(c, r)] = {std::min(5, cols - 1), r};
    }
  for (int r = 1; r + 2 < rows; r += 30)
    for (int k = r; k < r + 3; ++k) {
      d.arAlign[at(0, k)] = {2, 4};
      d.arSpanFrom[at(0, k)] = {0, r};
      d.arSpanTo[at(0, k)] = {0, r + 2};
    }
}

struct Sheet {
  wxFrame* frame = nullptr;
  CVybbWxDoc* doc = nullptr;
  CVybbView* pane = nullptr;
  ~Sheet() {
    if (frame) frame->Destroy();
    delete doc;
  }
};

std::unique_ptr<Sheet> MakeSheet(int cols, int rows) {
  auto s = std::make_unique<Sheet>();
  s->frame = new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(800, 600));
  s->doc = new CVybbWxDoc;
  FillSheet(s->doc->m_data, cols, rows);
  s->doc->m_data.nCurCol = s->doc->m_data.nCurRow = 0;
  auto* split = new CVybbSplitter(s->frame, s->doc);
  s->pane = split->GetPane(0, 0);
  return s;
}

// The first row that puts the last row at the bottom of the screen.
int LastScreenRow(const CVybbView& p, int rows) {
  int64_t h = p.GetHeaderSize().y;
  int r = rows;
  while (r > 0 && h + p.RowPixels(r - 1) <= kScreen.y) h += p.RowPixels(--r);
  return r;
}

double Paint(CVybbView& p, int rounds, int firstA, int firstB) {
  wxBitmap bmp(kScreen, 24);
  wxMemoryDC dc(bmp);
  return Seconds([&] {
    for (int i = 0; i < rounds; ++i) {
      p.SetFirstRow(i % 2 ? firstB : firstA);
      p.OnDraw(dc, kScreen);
    }
  });
}

void BM_PaintScreen(benchmark::State& state) {
  auto big = MakeSheet(60, 900);
  auto small = MakeSheet(60, 36);
  const int last = LastScreenRow(*big->pane, 900);
  constexpr int kRounds = 20;
  double tBig = 0, tSmall = 0, tScroll = 0, tCold = 0;
  for (auto _ : state) {
    // Runs measured and painted once are kept: a screen never seen.
    CVybbView::ClearPaintCaches();
    tCold += Paint(*big->pane, 1, last, last);
    tSmall += Paint(*small->pane, kRounds, 0, 0);
    tBig += Paint(*big->pane, kRounds, last, last);
    tScroll += Paint(*big->pane, kRounds, last, last - 1);
  }
  const double n = double(state.iterations()) * kRounds;
  state.counters["screen_ms"] = tBig / n * 1000;
  state.counters["small_ms"] = tSmall / n * 1000;
  state.counters["row_scroll_ms"] = tScroll / n * 1000;
  state.counters["x_small"] = tBig / tSmall;
  state.counters["cold_screen_ms"] = tCold / double(state.iterations()) * 1000;
  state.counters["cells"] = big->pane->m_nCellsPainted;
  state.counters["fonts_made"] = double(CVybbView::s_fontsMade);
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  wxEntryCleanup();
  return 0;
}
