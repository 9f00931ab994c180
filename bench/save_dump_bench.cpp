// A full SAVE of the flash into a file: the real CMainFrame on the headless platform, the
// POSIX serial device, kelvane-boxsim's debugger on a pseudo-terminal. Against a box that
// answers at the real 57600-baud pace it prints the wall time over the 14.9 s that 4096
// block reads take on the wire (goal: under 1.05); against an unpaced box, the block
// reads per second. Both print the CPU the program takes meanwhile.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "serial_bench_frame.h"
#include "support/answer_pause.h"
#include "support/flash_box.h"

namespace {

using Clock = std::chrono::steady_clock;

// 5 bytes out (echoed as they go) and 16 back, 10 bits a byte at 57600 baud, 4096 times.
constexpr double kWireSeconds = 4096 * 21 * 10 / 57600.0;
constexpr int kBlockReads = 4096;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_SaveDump(benchmark::State& state) {
  const bool paced = state.range(0) != 0;
  test::FlashBox box(paced ? std::vector<std::string>{} : std::vector<std::string>{"--unpaced"});
  if (!box.started()) {
    state.SkipWithError("kelvane-boxsim did not start");
    return;
  }
  bench::SerialBenchFrame program(box.devicePath(), 9600);
  test::ScriptedShell& shell = program.platform.shell;
  const std::string path = program.dir.File("dump.hex");

  std::chrono::duration<double> answering{0};
  shell.onMessageBox = [&](const test::MessageRecord& box) {
    // The shell answers a question a moment after it is asked: the user's time, not the dump's.
    if (box.buttons != platform::MessageButtons::Ok) answering += test::kAnswerPause;
  };

  for (auto _ : state) {
    if (!program.ConnectOrSkip(state)) return;
    shell.messages.clear();
    shell.AnswerFileDialog({true, path});
    shell.AnswerQuestions({platform::MessageResult::Yes});
    answering = {};
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    shell.SendCommand(res::kCmdSave);
    const double wall = std::chrono::duration<double>(Clock::now() - start - answering).count();
    const double cpu = CpuSeconds() - cpuStart;
    const std::string last = shell.messages.empty() ? std::string() : shell.messages.back().text;
    program.Connect();  // disconnects
    if (last.find("matches") == std::string::npos) {
      state.SkipWithError(("the dump did not complete: " + last).c_str());
      return;
    }
    state.counters["wall_s"] = wall;
    state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
    if (paced) {
      state.counters["wire_ratio"] = wall / kWireSeconds;
      std::printf("paced: SAVE %.2f s, %.3f x the %.1f s on the wire; CPU %.2f s = %.1f %% of one core\n", wall,
                  wall / kWireSeconds, kWireSeconds, cpu, 100.0 * cpu / wall);
    } else {
      state.counters["reads_per_s"] = kBlockReads / wall;
      std::printf("unpaced: SAVE %.2f s, %.0f block reads/s; CPU %.2f s = %.1f %% of one core\n", wall,
                  kBlockReads / wall, cpu, 100.0 * cpu / wall);
    }
  }
}

BENCHMARK(BM_SaveDump)->ArgName("paced")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
