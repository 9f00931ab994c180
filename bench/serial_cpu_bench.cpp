// The CPU the whole program takes while connected to a box that streams at 4800 baud: the
// real CMainFrame on the headless platform, the POSIX serial device, kelvane-boxsim on a
// pseudo-terminal. Prints the CPU time of all its threads as a share of one core (goal:
// under 0.5 %). KELVANE_BENCH_SECONDS shortens or lengthens the 30 s.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/main_frame.h"
#include "resources.h"
#include "support/boxsim_process.h"
#include "support/headless_platform.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double BenchSeconds() {
  const char* text = std::getenv("KELVANE_BENCH_SECONDS");
  return text != nullptr && std::atof(text) > 0 ? std::atof(text) : 30.0;
}

void BM_ConnectedCpu(benchmark::State& state) {
  const int baudRate = static_cast<int>(state.range(0));
  test::TempDir dir;
  test::BoxsimProcess box(std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim", {}, dir.path());
  if (!box.started()) {
    state.SkipWithError("kelvane-boxsim did not start");
    return;
  }
  test::HeadlessPlatform platform;
  platform.settings.portPaths["COM8:"] = box.devicePath();
  std::unique_ptr<CMainFrame> frame;
  {
    const test::ScopedWorkingDir workingDir(dir.path());
    frame = std::make_unique<CMainFrame>(platform.platform);
  }
  frame->m_strPortName = "COM8:";
  frame->m_nBaudRate = baudRate;
  int blocks = 0;
  platform.shell.onRepaint = [&] { blocks += frame->m_bRedrawBackground ? 0 : 1; };

  for (auto _ : state) {
    platform.shell.SendCommand(res::kCmdConnect);
    if (!frame->m_bConnected) {
      state.SkipWithError("CONNECT failed");
      return;
    }
    // The first block tells that the line runs.
    platform.shell.RunUntil([&] { return blocks > 0; }, std::chrono::seconds(10));
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    const auto length = std::chrono::duration<double>(BenchSeconds());
    const int blocksStart = blocks;
    // The UI thread, as the window system runs it: asleep until something is posted.
    while (Clock::now() - start < length) {
      platform.shell.RunUntil([] { return false; },
                              std::chrono::duration_cast<std::chrono::milliseconds>(length - (Clock::now() - start)));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    platform.shell.SendCommand(res::kCmdConnect);

    state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
    state.counters["blocks"] = blocks - blocksStart;
    std::printf("%d baud, %.0f s connected: %d blocks, CPU %.3f s = %.3f %% of one core\n", baudRate, wall,
                blocks - blocksStart, cpu, 100.0 * cpu / wall);
  }
}

BENCHMARK(BM_ConnectedCpu)->Arg(4800)->Arg(19200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
