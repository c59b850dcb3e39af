// Saving a 100,000-row, 20-column document as text against writing the same
// bytes through one buffered stream in the same run ("x_stream"): Finish
// (path check, the file written whole) and page 2 (preview and file text
// built, the preview shown when a display is there).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include "forms/wx/TemplateDesign.h"

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "common/StrUtil.h"
#include "forms/SaveAsText.h"
#include "forms/VyDocData.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;

// Stays empty until the first call of Doc, then serves both benchmarks.
std::unique_ptr<CVyDocData> g_doc;
std::string g_dir;
std::vector<bool> g_all(kColumns, true);
// Null when there is no DISPLAY or the toolkit doesn't start; BM_Page2 then leaves the preview
// step out.
CVyTextPreview* g_box = nullptr;
int g_files = 0;

// Both benchmarks call this before their timed loops, so building the rows isn't measured. Columns
// 2 to 11 hold numbers and the other ten hold names. Row 1, column 2 is "9.02"; a number cell is
// empty where row plus column divides by 17, as at row 10, column 7.
CVyDocData& Doc() {
  if (g_doc) return *g_doc;
  g_doc = std::make_unique<CVyDocData>();
  CVyDocData& d = *g_doc;
  d.m_nShowCount = kColumns;
  // The show index, the types and the formulas are filled side by side, so entry c of each
  // describes the same column.
  for (int c = 0; c < kColumns; ++c) {
    d.m_ShowIndex.push_back(c);
    d.m_ColType.push_back(c >= 2 && c < 12 ? "NUMBER" : "MDBSTRING");
    d.m_FormDef.m_Formulas.emplace_back(100 + c, 1212, 0, 2, vy::Format("栏%d/NUMBER/RIGHT", c));
  }
  d.m_Rows.resize(kRows);
  for (int r = 0; r < kRows; ++r) {
    auto& row = d.m_Rows[size_t(r)];
    row.resize(kColumns);
    for (int c = 0; c < kColumns; ++c)
      row[size_t(c)] = c >= 2 && c < 12 ? ((r + c) % 17 ? vy::Format("%d.%02d", r * 7 + c, c) : std::string())
                                        : vy::Format("户%06d", r + c);
  }
  return d;
}

double Seconds(const std::function<void()>& f) {
  timespec a{}, b{};
  clock_gettime(CLOCK_MONOTONIC, &a);
  f();
  clock_gettime(CLOCK_MONOTONIC, &b);
  return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

// The counter gives each write a new file, so no run gains or loses by overwriting an earlier one.
std::string NextPath() { return g_dir + vy::Format("/out%d.txt", ++g_files); }

// The floor: the finished bytes through one buffered stream.
double StreamSeconds(const std::string& crlf) {
  // The stream lives inside the timed function, so its closing flush is counted too.
  return Seconds([&] {
    std::ofstream out(NextPath(), std::ios::binary);
    out.write(crlf.data(), std::streamsize(crlf.size()));
  });
}

// Puts a carriage return before each line feed: "a\nb" grows from 3 bytes to 4. Text that already
// had one would get a second.
std::string CrLf(const std::string& file) {
  std::string s;
  for (char ch : file) {
    if (ch == '\n') s += '\r';
    s += ch;
  }
  return s;
}

void BM_Finish(benchmark::State& state) {
  std::string file;
  BuildTextOutput(Doc(), g_all, nullptr, &file);
  const std::string crlf = CrLf(file);
  double total = 0, floor = 0;
  int n = 0;
  for (auto _ : state) {
    // Measured next to each Finish rather than once up front, so both writes meet a similar state
    // of the disk.
    floor += StreamSeconds(crlf);
    const std::string path = NextPath();
    total += Seconds([&] {
      std::string message;
      // A failed path check stops before the write, and either failure ends the benchmark with an
      // error instead of a time.
      if (!CheckTextFilePath(path, &message) || !WriteTextFile(path, file, &message)) state.SkipWithError("write");
    });
    ++n;
  }
  state.counters["x_stream"] = total / floor;
  state.counters["MB"] = double(crlf.size()) / 1e6;
}
// Real time, because waiting for the disk is not CPU time. The library's own figure also includes
// the floor write, which isn't paused; x_stream comes from the separate clocks.
BENCHMARK(BM_Finish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Page2(benchmark::State& state) {
  std::string file;
  BuildTextOutput(Doc(), g_all, nullptr, &file);
  const std::string crlf = CrLf(file);
  double total = 0, floor = 0, box = 0;
  for (auto _ : state) {
    floor += StreamSeconds(crlf);
    std::string preview;
    total += Seconds([&] { BuildTextOutput(Doc(), g_all, &preview, &file); });
    if (g_box) {
      // Update and Yield belong to the measured step, so that pending paint events are handled
      // before the clock stops. The preview may be moved out because each round builds a new one.
      const double b = Seconds([&] {
        g_box->SetText(std::move(preview));
        g_box->Update();
        wxTheApp->Yield();
      });
      box += b;
      total += b;
    }
  }
  state.counters["x_stream"] = total / floor;
  // Mean seconds per round for showing the preview, 0 without a display; the same time is already
  // part of x_stream.
  state.counters["box_s"] = box / double(state.iterations());
}
BENCHMARK(BM_Page2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/vy_savetext_XXXXXX";
  g_dir = mkdtemp(tmpl);
  // Declared outside the branch so that the toolkit stays up until main returns, after the
  // benchmarks have used the box.
  std::unique_ptr<wxInitializer> wx;
  if (std::getenv("DISPLAY")) {
    // The app object is set first, because wxInitializer starts the toolkit with the instance it
    // finds.
    wxApp::SetInstance(new wxApp);
    wx = std::make_unique<wxInitializer>(argc, argv);
    if (wx->IsOk()) {
      auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
      g_box = new CVyTextPreview(frame, wxID_ANY, wxSize(600, 400));
      frame->Show();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::system(("rm -rf " + g_dir).c_str());
  return 0;
}
