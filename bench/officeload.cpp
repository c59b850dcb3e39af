// An office on one year file of a throwaway PostgreSQL server: 1, 4 and 16
// workstation processes for VY_BENCH_SECONDS (60) each, half of them
// counters settling their own customers, a quarter reading desks entering
// readings and computing books, the rest reading the day's collections.
// Reports the payments settled per second and the time of one counter
// settlement (median, 99th percentile; the clerk's wait, goal below
// 200 ms). VY_BENCH_DSN=MQIS runs the same office on the embedded engine;
// VY_BENCH_NUMBERS sets the settlement numbers of each counter (3000).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/PgThrowaway.h"
#include "business/model/DlSchema.h"
#include "platform/paths/Paths.h"
#include "tests/business/collection/OfficeLoad.h"

namespace {

std::string g_root, g_server, g_dsn = "PG", g_self;
double g_seconds = 60;
int g_numbers = 3000;
int g_runs = 0;

std::string Env(const char* n, const std::string& d) {
  const char* v = std::getenv(n);
  return v && *v ? v : d;
}

office::Plan PlanFor(int stations) {
  office::Plan p;
  p.stations = stations;
  p.numbers = g_numbers;
  p.books = 40;
  // Each call takes the next number, so the three runs get dld00012026, dld00022026 and
  // dld00032026 and none meets the rows of another.
  p.year = vy::Format("dld%04d2026", ++g_runs);
  return p;
}

// A new year file of the plan with the framework and business tables, filled.
bool MakeYear(const office::Plan& plan) {
  // The app and its session live only in this function, so the parent no longer has them when it
  // forks the workstations.
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_connect.m_sDataSource = g_dsn;
  app.InstallAccess();
  CVyDatabase master;
  if (!master.OpenEx("DSN=" + g_dsn) || !master.ExecSQL("Create Database " + plan.year)) return false;
  master.Close();
  CVySession& s = app.m_session;
  if (!s.m_db.OpenEx("DSN=" + g_dsn + ";DATABASE=" + plan.year)) return false;
  s.SetSignIn(plan.year, "101");
  s.m_nYear = 2026;
  app.CreateSystemTables(&s.m_db);
  CDlParams p;
  CreateBusinessTables(&s.m_db, p);
  office::SetParams();
  office::Fill(s.m_db, plan);
  s.m_db.RefreshStatistics();
  s.m_db.Close();
  return true;
}

void BM_Office(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const office::Plan plan = PlanFor(stations);
    if (!MakeYear(plan)) {
      state.SkipWithError("the year file could not be made");
      return;
    }
    const std::string out = g_root + "/" + plan.year;
    vy::MakeDirs(out);
    state.ResumeTiming();
    std::vector<pid_t> pids;
    for (int s = 0; s < stations; ++s) {
      const pid_t pid = fork();
      // The child starts this same program over at once instead of going on with the parent's
      // state. The name, --station and four values make argc 6, which main checks for.
      if (pid == 0) {
        const std::string a[] = {std::to_string(s), std::to_string(stations), plan.year, out};
        execl(g_self.c_str(), "office-station", "--station", a[0].c_str(), a[1].c_str(), a[2].c_str(), a[3].c_str(),
              static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output inherited
        // from the parent, and 127 makes the station count as failed.
        _exit(127);
      }
      pids.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<double> ms;
    int messages = 0;
    double elapsed = 0;  // the longest counter's settling time
    for (int s = 0; s < stations; ++s) {
      std::ifstream in(out + "/station" + std::to_string(s));
      for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string what, number;
        double t = 0;
        // "settled 17 42.5" adds 42.5 ms to the list. An elapsed line has its seconds in the
        // second word, which is read as text and converted.
        w >> what >> number >> t;
        if (what == "settled") ms.push_back(t);
        if (what == "elapsed") elapsed = std::max(elapsed, std::atof(number.c_str()));
        messages += what == "message";
      }
    }
    if (failed || messages) state.SkipWithError("a workstation failed or showed a message");
    std::sort(ms.begin(), ms.end());
    // ms must be sorted. The index is cut to a whole number and held to the last entry: of 250
    // times, 0.99 takes index 247. With no times the result is 0.
    auto at = [&](double q) { return ms.empty() ? 0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    state.counters["payments_per_s"] = elapsed > 0 ? static_cast<double>(ms.size()) / elapsed : 0;
    state.counters["settle_p50_ms"] = at(0.50);
    state.counters["settle_p99_ms"] = at(0.99);
    state.counters["counters"] = plan.Counters();
    // Two counters with 3000 numbers each can settle 6000 at most. Reaching that means they may
    // have stopped for lack of work before their time was up.
    if (static_cast<int>(ms.size()) >= plan.Counters() * plan.numbers)
      state.counters["numbers_ran_out"] = 1;
  }
}
BENCHMARK(BM_Office)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  g_seconds = std::atof(Env("VY_BENCH_SECONDS", "60").c_str());
  g_numbers = std::atoi(Env("VY_BENCH_NUMBERS", "3000").c_str());
  g_dsn = Env("VY_BENCH_DSN", "PG");
  // A workstation is this program started again: it branches off before a directory or server is
  // made and uses the parent's. The year from PlanFor is replaced, as its counter starts over in
  // each process.
  if (argc == 6 && std::string(argv[1]) == "--station") {
    office::Plan plan = PlanFor(std::atoi(argv[3]));
    plan.year = argv[4];
    return office::RunStation(g_dsn, plan, std::atoi(argv[2]), g_seconds, argv[5]);
  }
  g_self = "/proc/" + std::to_string(getpid()) + "/exe";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no terminating zero, hence the length. The fallback names the parent's pid, so
  // it means the same file in the child.
  if (n > 0) g_self.assign(self, static_cast<size_t>(n));
  std::string tmpl = "/tmp/vy-bench-office-XXXXXX";
  if (!mkdtemp(tmpl.data())) return 1;
  g_root = tmpl;
  // Set before the forks, so the stations inherit both, and before ConfigDir is asked for its
  // path.
  setenv("VYDL_DATA_DIR", (g_root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  vy::MakeDirs(g_root + "/data");
  vy::MakeDirs(vy::ConfigDir());
  if (g_dsn == "PG") {
    g_server = vybench::StartThrowawayServer();
    if (g_server.empty()) {
      std::fprintf(stderr, "the throwaway PostgreSQL server did not start (run scripts/setup)\n");
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  int rc = 0;
  // g_server is empty on another DSN and nothing is stopped then. The directory is removed even if
  // stopping fails; either failure gives exit code 1.
  if (!g_server.empty() && !vybench::StopThrowawayServer(g_server)) rc = 1;
  rc |= std::system(("rm -rf '" + g_root + "'").c_str());
  return rc == 0 ? 0 : 1;
}
