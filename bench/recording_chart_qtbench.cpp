// The chart window on a 24-hour capture log at a record a second (86,400 records), offscreen.
//
//   OpenChart/<readings>: the window made from that many readings of 86,400 points and
//     drawn once. Goal: under a second with eight readings (a full page of the screen).
//   OpenLog: the same from a log file of 86,400 records of kelvane-boxsim's first page
//     (eight readings), the reading of the file included. Goal: under a second.
//   PanChart/<readings>: one step of a drag across the zoomed chart (40 pixels), drawn.
//     Goal: a step well within a frame of a 60 Hz screen (16 ms), zoomed to the whole day
//     and to an hour.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "offscreen_bench_main.h"
#include "platform/qt/charts/log_readings.h"
#include "platform/qt/charts/recording_chart.h"

namespace {

constexpr int kRecords = 86'400;
constexpr qreal kStart = 1'767'225'600'000;  // milliseconds since the epoch

std::vector<platform::ChartReading> DayOfReadings(int count) {
  std::vector<platform::ChartReading> readings;
  for (int r = 0; r < count; ++r) {
    platform::ChartReading& reading = readings.emplace_back();
    reading.name = QStringLiteral("READING %1").arg(r);
    reading.points.reserve(kRecords);
    // A slow swell with a little noise on it, as a sea trial's depth or speed.
    for (int i = 0; i < kRecords; ++i)
      reading.points.append({kStart + i * 1000.0, r * 5 + std::sin(i / 900.0) + 0.1 * std::sin(i * 1.7)});
  }
  return readings;
}

void BM_OpenChart(benchmark::State& state) {
  const auto readings = DayOfReadings(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::RecordingChart chart(QStringLiteral("day.txt"), readings);
    chart.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(chart.view().grab());
  }
}
BENCHMARK(BM_OpenChart)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The sentence `body` with its checksum, as the box sends it.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

void BM_OpenLog(benchmark::State& state) {
  QTemporaryDir folder;
  const std::string path = folder.filePath(QStringLiteral("day.txt")).toStdString();
  {
    std::ofstream log(path, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
      char head[32];
      std::snprintf(head, sizeof head, "20270103%02d%02d%02d,%08d", i / 3600, i / 60 % 60, i % 60, i);
      log << head;
      for (int r = 0; r < 8; ++r) {
        char body[48];
        std::snprintf(body, sizeof body, "IIXDR,C,%.1f,C,READNG%d", 10 + r + std::sin(i / 900.0), r);
        log << ',' << Sentence(body);
      }
      log << "\r\n";
    }
  }
  for (auto _ : state) {
    platform::ReadingsOrError read = platform::LoadLogReadings(path);
    if (!read.error.empty()) {
      state.SkipWithError(read.error.c_str());
      return;
    }
    platform::RecordingChart chart(QStringLiteral("day.txt"), std::move(read.readings));
    chart.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(chart.view().grab());
  }
}
BENCHMARK(BM_OpenLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Arg 1: zoomed to an hour (0) or the whole day (1).
void BM_PanChart(benchmark::State& state) {
  platform::RecordingChart chart(QStringLiteral("day.txt"), DayOfReadings(static_cast<int>(state.range(0))));
  chart.show();
  if (state.range(1) == 0) chart.ShowSpan(kStart + 12 * 3'600'000.0, kStart + 13 * 3'600'000.0);
  QApplication::processEvents();
  qreal step = 40;
  for (auto _ : state) {
    chart.view().chart()->scroll(step, 0);
    step = -step;  // to and fro, so that the window stays over the log
    benchmark::DoNotOptimize(chart.view().grab());
  }
}
BENCHMARK(BM_PanChart)
    ->ArgNames({"readings", "whole_day"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOffscreen(argc, argv);
}
