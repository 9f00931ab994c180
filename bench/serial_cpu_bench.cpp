// The CPU the whole program takes while connected to a box that streams at 4800 baud: the
// real CMainFrame on the headless platform, the POSIX serial device, kelvane-boxsim on a
// pseudo-terminal. Prints the CPU time of all its threads as a share of one core (goal:
// under 0.5 %). KELVANE_BENCH_SECONDS shortens or lengthens the 30 s.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "serial_bench_frame.h"
#include "support/boxsim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_ConnectedCpu(benchmark::State& state) {
  const int baudRate = static_cast<int>(state.range(0));
  test::TempDir dir;
  test::BoxsimProcess box(std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim", {}, dir.path());
  if (!box.started()) {
    state.SkipWithError("kelvane-boxsim did not start");
    return;
  }
  bench::SerialBenchFrame program(box.devicePath(), baudRate);
  test::ScriptedShell& shell = program.platform.shell;

  for (auto _ : state) {
    if (!program.ConnectOrSkip(state)) return;
    // The first block tells that the line runs.
    shell.RunUntil([&] { return program.blocksPainted > 0; }, std::chrono::seconds(10));
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    const auto length = std::chrono::duration<double>(bench::BenchSeconds());
    const std::size_t blocksStart = program.blocksPainted;
    // The UI thread, as the window system runs it: asleep until something is posted.
    while (Clock::now() - start < length) {
      shell.RunUntil([] { return false; },
                     std::chrono::duration_cast<std::chrono::milliseconds>(length - (Clock::now() - start)));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    program.Connect();  // disconnects
    const auto blocks = static_cast<int>(program.blocksPainted - blocksStart);

    state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
    state.counters["blocks"] = blocks;
    std::printf("%d baud, %.0f s connected: %d blocks, CPU %.3f s = %.3f %% of one core\n", baudRate, wall, blocks, cpu,
                100.0 * cpu / wall);
  }
}

BENCHMARK(BM_ConnectedCpu)->Arg(4800)->Arg(19200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
