// The time from the last byte of a block leaving the box to the end of that block's paint
// in Kelvane's real window (Qt, the picture at 2x, offscreen and under Xvfb), for each
// sender's rhythm: the box a thread of this program that writes a pseudo-terminal in
// kelvane-boxsim's rhythms and notes when each write has left, on the clock the paints are
// noted on. Prints the median, the 99th percentile and the worst (goal: 99th percentile
// under 8 ms for every rhythm: the bound within which the reader wakes as rarely as it can).
// KELVANE_BENCH_SECONDS sets how long each streams (30 s).
#include <cstdio>

#include "percentile.h"
#include "qt_window_bench.h"
#include "serial/reader_thread.h"
#include "support/nmea.h"
#include "support/paced_sender.h"

namespace {

constexpr double kGoalP99Ms = 8.0;

// `count` blocks of the sentences the first page shows, each with other readings.
std::string Blocks(int count) {
  std::string stream;
  for (int b = 0; b < count; ++b) {
    std::string block;
    for (int row = 0; block.size() < serial::kBlockSize; ++row) {
      char body[64];
      std::snprintf(body, sizeof body, "IIXDR,C,%.1f,C,AIRTMP%d", 10.0 + (b * 7 + row) % 200 * 0.1, row % 4);
      block += test::NmeaSentence(body);
    }
    block.resize(serial::kBlockSize);
    stream += block;
  }
  return stream;
}

void BlockToPaint(benchmark::State& state, const bench::RhythmCase& rhythm) {
  const int blockCount = std::max(5, static_cast<int>(bench::BenchSeconds() * bench::BytesPerSecond(rhythm) /
                                                      static_cast<double>(serial::kBlockSize)));
  for (auto _ : state) {
    test::PtyPeer box;
    bench::ConnectedWindow window(box.devicePath(), 4800);
    if (!window.connected()) {
      state.SkipWithError("CONNECT failed");
      return;
    }
    if (box.Receive(8, std::chrono::seconds(1)) != "$PQRVC,G") {
      state.SkipWithError("no G sentence");
      return;
    }
    std::vector<bench::Clock::time_point>& painted = bench::App().paintsDone;
    painted.clear();
    test::PacedSender sender(box, {{Blocks(blockCount), rhythm.rate, bench::SpecOf(rhythm)}});
    const auto length = std::chrono::duration<double>(static_cast<double>(blockCount) * serial::kBlockSize /
                                                      bench::BytesPerSecond(rhythm));
    bench::RunEventsUntil([&] { return painted.size() >= static_cast<std::size_t>(blockCount); },
                          std::chrono::duration_cast<std::chrono::milliseconds>(length) + std::chrono::seconds(10));
    std::vector<double> latencies;
    for (std::size_t i = 0; i < painted.size(); ++i) {
      const auto sent = sender.SentBy((i + 1) * serial::kBlockSize);
      if (sent) latencies.push_back(std::chrono::duration<double, std::milli>(painted[i] - *sent).count());
    }
    if (latencies.size() < static_cast<std::size_t>(blockCount)) {
      state.SkipWithError("blocks went missing");
      return;
    }
    const double median = bench::Percentile(latencies, 0.5);
    const double p99 = bench::Percentile(latencies, 0.99);
    const double worst = bench::Percentile(latencies, 1.0);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = worst;
    state.counters["p99_vs_goal"] = p99 / kGoalP99Ms;
    std::printf(
        "%-10s %-17s %6d baud, %4zu blocks at %dx: last byte sent to paint done, median %.3f ms, "
        "99th percentile %.3f ms (%.2f x the goal), worst %.3f ms\n",
        bench::PlatformName().c_str(), rhythm.rhythm, rhythm.rate, latencies.size(), window.zoom(), median, p99,
        p99 / kGoalP99Ms, worst);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return bench::QtBenchmarkMain(argc, argv, [] { bench::RegisterForEachRhythm("BlockToPaint", BlockToPaint); });
}
