// FLASH against kelvane-boxsim pacing its answers at the line rate: the real CMainFrame on
// the headless platform and the POSIX serial device on a pseudo-terminal. It prints the wall
// time of a load over the wire's own time (goal: under 1.05), computed from the bytes each
// exchange needs, and the CPU the program takes meanwhile:
// - a 64 KB debugger image at 57600 baud: 4096 program writes of 21 bytes, each echoed as
//   it goes;
// - a loader hex image at 9600 baud: each character one byte out and a 6-byte answer back.
//   The box's own 20 ms of quiet at the first character of each line (how it tells them from
//   whole records) is box time, counted beside the wire's.
// The time the user takes over the questions is not counted.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "flash/hex_record.h"
#include "serial_bench_frame.h"
#include "support/answer_pause.h"
#include "support/flash_box.h"
#include "support/flash_images.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kBitsPerByte = 10;
constexpr int kLoaderHexRecords = 64;
constexpr double kQuietPerLine = 0.020;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A debugger image of the whole 64 KB sample memory, as SAVE writes it.
std::string DebuggerImage() {
  const std::vector<std::uint8_t> memory = test::SampleProgramMemory();
  std::string text = "[QRVFLASH]\r\n";
  for (std::size_t address = 0; address < memory.size(); address += kDumpRecordBytes) {
    DumpBlock block;
    std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(address), kDumpRecordBytes, block.begin());
    text += FormatDumpRecord(static_cast<std::uint16_t>(address), block) + "\r\n";
  }
  return text + kEndRecord + "\r\n";
}

struct Load {
  const char* name;
  int baudRate;
  std::string image;
  std::vector<platform::MessageResult> answers;
  double wireSeconds;
  double boxSeconds;
  std::string done;  // the last message of a whole load
};

Load DebuggerLoad() {
  return {"debugger image, 57600 baud",
          9600,
          DebuggerImage(),
          {platform::MessageResult::Yes, platform::MessageResult::Ok, platform::MessageResult::Yes},
          4096 * 21 * kBitsPerByte / 57600,
          0,
          "Loaded Flash: bytes =65536"};
}

Load LoaderHexLoad() {
  const std::string image = test::LoaderHexImage("1012", 0x2000, kLoaderHexRecords);
  // Each character after the header line but the CRs: one byte out, six back.
  std::size_t characters = 0;
  for (const char c : image.substr(image.find('\n') + 1)) characters += c != '\r' ? 1 : 0;
  const double lines = kLoaderHexRecords + 1;
  return {"loader hex image, 9600 baud",
          9600,
          image,
          {platform::MessageResult::Yes, platform::MessageResult::Ok, platform::MessageResult::Yes},
          static_cast<double>(characters) * 7 * kBitsPerByte / 9600,
          lines * kQuietPerLine,
          "Loaded Flash: bytes =" + std::to_string(kLoaderHexRecords * 16)};
}

void BM_FlashLoad(benchmark::State& state) {
  const Load load = state.range(0) == 0 ? DebuggerLoad() : LoaderHexLoad();
  // The loader programs at once: its programming time is the box's, not the program's.
  test::FlashBox box({"--loader-ms", "0", "--erase-ms", "0"});
  if (!box.started()) {
    state.SkipWithError("kelvane-boxsim did not start");
    return;
  }
  bench::SerialBenchFrame program(box.devicePath(), load.baudRate);
  test::ScriptedShell& shell = program.platform.shell;
  const std::string path = program.dir.File("image.txt");
  test::WriteTextFile(path, load.image);
  std::chrono::duration<double> answering{0};
  shell.onMessageBox = [&](const test::MessageRecord& box) {
    // A user reads each box a moment, while the box takes what was sent; the shell answers
    // a question a moment later still. Neither is the load's time.
    std::this_thread::sleep_for(50ms);
    answering += 50ms;
    if (box.buttons != platform::MessageButtons::Ok) answering += test::kAnswerPause;
  };

  for (auto _ : state) {
    if (!program.ConnectOrSkip(state)) return;
    shell.messages.clear();
    shell.AnswerFileDialog({true, path});
    shell.AnswerQuestions({load.answers[0], load.answers[1], load.answers[2]});
    answering = {};
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    shell.SendCommand(res::kCmdFlash);
    const double wall = std::chrono::duration<double>(Clock::now() - start - answering).count();
    const double cpu = CpuSeconds() - cpuStart;
    const std::string last = shell.messages.empty() ? std::string() : shell.messages.back().text;
    program.Connect();  // disconnects
    if (last != load.done) {
      state.SkipWithError(("the load did not complete: " + last).c_str());
      return;
    }
    const double own = load.wireSeconds + load.boxSeconds;
    state.counters["wall_s"] = wall;
    state.counters["wire_ratio"] = wall / own;
    state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
    std::printf(
        "%s: FLASH %.2f s, %.3f x the %.2f s on the wire and %.2f s of the box's own; CPU %.2f s = %.1f %% "
        "of one core\n",
        load.name, wall, wall / own, load.wireSeconds, load.boxSeconds, cpu, 100.0 * cpu / wall);
  }
}

BENCHMARK(BM_FlashLoad)->ArgName("loaderHex")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
