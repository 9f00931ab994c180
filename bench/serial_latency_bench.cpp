// The time from the 280th byte of a block leaving the box to the end of that block's paint,
// on a pseudo-terminal: the real CMainFrame on the headless platform and the POSIX serial
// device, the box a thread that writes each byte at its time on a line of the given rate.
// Prints the median and the 99th percentile (goals: under 2 ms and under 10 ms).
// KELVANE_BENCH_SECONDS sets how long each rate streams (default 30 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "serial/reader_thread.h"
#include "serial_bench_frame.h"
#include "support/pty_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A block of sentences the first page shows.
std::string SampleBlock() {
  std::string block;
  while (block.size() < serial::kBlockSize) block += "$IIXDR,C,19.5,C,AIRTMP0*7C\r\n";
  block.resize(serial::kBlockSize);
  return block;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void BM_BlockToPaint(benchmark::State& state) {
  const int baudRate = static_cast<int>(state.range(0));
  const int blockCount =
      std::max(5, static_cast<int>(bench::BenchSeconds() * baudRate / 10.0 / static_cast<double>(serial::kBlockSize)));
  test::PtyPeer box;
  bench::SerialBenchFrame program(box.devicePath(), baudRate);
  test::ScriptedShell& shell = program.platform.shell;

  for (auto _ : state) {
    if (!program.ConnectOrSkip(state)) return;
    box.Receive(8, std::chrono::seconds(1));  // the G sentence

    // The box: each byte written at its time; the moment each block's last byte has left.
    std::mutex sentMutex;
    std::vector<Clock::time_point> lastByteSent;
    std::thread sender([&] {
      const std::string block = SampleBlock();
      const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baudRate);
      auto due = Clock::now();
      for (int b = 0; b < blockCount; ++b) {
        for (const char byte : block) {
          std::this_thread::sleep_until(due);
          box.Send(std::string_view(&byte, 1));
          due += byteTime;
        }
        const std::lock_guard<std::mutex> lock(sentMutex);
        lastByteSent.push_back(Clock::now());
      }
    });

    // The UI thread; the end of each block's paint is when its task returns.
    std::vector<Clock::time_point> paintEnded;
    while (paintEnded.size() < static_cast<std::size_t>(blockCount)) {
      const std::size_t before = program.blocksPainted;
      if (!shell.RunUntil([&] { return program.blocksPainted > before; }, std::chrono::seconds(10))) break;
      paintEnded.push_back(Clock::now());
    }
    sender.join();
    program.Connect();  // disconnects

    std::vector<double> latencies;
    for (std::size_t i = 0; i < paintEnded.size() && i < lastByteSent.size(); ++i) {
      latencies.push_back(std::chrono::duration<double, std::milli>(paintEnded[i] - lastByteSent[i]).count());
    }
    if (latencies.size() < static_cast<std::size_t>(blockCount)) {
      state.SkipWithError("blocks went missing");
      return;
    }
    const double median = Percentile(latencies, 0.5);
    const double p99 = Percentile(latencies, 0.99);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["blocks"] = static_cast<double>(latencies.size());
    std::printf("%d baud, %zu blocks: 280th byte sent to paint done, median %.3f ms, 99th percentile %.3f ms\n",
                baudRate, latencies.size(), median, p99);
  }
}

BENCHMARK(BM_BlockToPaint)->Arg(2400)->Arg(4800)->Arg(19200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
