// The CPU Kelvane's real window (Qt, the picture at 2x, offscreen and under Xvfb) takes
// while connected to kelvane-boxsim on a pseudo-terminal, for each sender's rhythm: the
// CPU time of all the window's threads as a share of one core (goal: under 0.5 % at
// 4800 baud), and under Xvfb the X server's share beside it. The box runs as a process of
// its own, so its CPU is not counted. KELVANE_BENCH_SECONDS sets how long each runs (30 s).
#include <sys/resource.h>

#include <QTimer>
#include <cstdio>

#include "qt_window_bench.h"
#include "support/boxsim_process.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ConnectedCpu(benchmark::State& state, const bench::RhythmCase& rhythm) {
  for (auto _ : state) {
    test::TempDir dir;
    test::BoxsimProcess box(std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim",
                            {"--send-baud", std::to_string(rhythm.rate), "--rhythm", rhythm.rhythm}, dir.path());
    if (!box.started()) {
      state.SkipWithError("kelvane-boxsim did not start");
      return;
    }
    bench::ConnectedWindow window(box.devicePath(), 4800);
    if (!window.connected()) {
      state.SkipWithError("CONNECT failed");
      return;
    }
    std::vector<bench::Clock::time_point>& painted = bench::App().paintsDone;
    // The first block tells that the line runs.
    painted.clear();
    bench::RunEventsUntil([&] { return !painted.empty(); }, std::chrono::seconds(10));
    const pid_t xServer = bench::XServerPid();
    const double cpuStart = CpuSeconds();
    const double xStart = xServer != 0 ? bench::ProcessCpuSeconds(xServer) : 0;
    const std::size_t paintsStart = painted.size();
    const auto start = bench::Clock::now();
    // The UI thread as the desktop runs it: in its event loop, asleep until something comes.
    QTimer::singleShot(static_cast<int>(bench::BenchSeconds() * 1000), [] { QApplication::exit(); });
    QApplication::exec();
    const double wall = std::chrono::duration<double>(bench::Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    const double xCpu = xServer != 0 ? bench::ProcessCpuSeconds(xServer) - xStart : 0;
    const auto paints = static_cast<int>(painted.size() - paintsStart);

    state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
    state.counters["paints"] = paints;
    std::printf("%-10s %-17s %6d baud, %.0f s at %dx: %4d paints, CPU %.3f s = %.3f %% of one core",
                bench::PlatformName().c_str(), rhythm.rhythm, rhythm.rate, wall, window.zoom(), paints, cpu,
                100.0 * cpu / wall);
    if (xServer != 0) {
      state.counters["x_server_percent"] = 100.0 * xCpu / wall;
      std::printf(", the X server %.3f %%", 100.0 * xCpu / wall);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::QtBenchmarkMain(argc, argv, [] { bench::RegisterForEachRhythm("ConnectedCpu", ConnectedCpu); });
}
