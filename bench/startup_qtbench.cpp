// Start-up of the Qt program: the time to the first paint of the window and the resident
// memory of the idle window. Goals: first paint under 200 ms, under 60 MB resident.
//
//   ProcessStartup: build/bin/kelvane started as a process (the platform plugin of
//     QT_QPA_PLATFORM, offscreen when unset), timed from its start to its first paint;
//     its resident memory read after it has idled for a second.
//   WindowStartup: the window alone, in this process: CKelvaneApp::InitInstance on the
//     Qt shell up to its first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <filesystem>

#include "app/kelvane_app.h"
#include "platform/qt/desktop_platform.h"
#include "support/temp_dir.h"

namespace {

constexpr double kFirstPaintGoalMs = 200.0;
constexpr double kResidentGoalMb = 60.0;

// VmRSS of `pid` in megabytes; 0 when it cannot be read.
double ResidentMb(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
  }
  return 0;
}

void ProcessStartup(benchmark::State& state) {
  test::TempDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains("QT_QPA_PLATFORM")) environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("HOME", QString::fromStdString(home.path().string()));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / ".config").string()));
  environment.insert("QT_LOGGING_RULES", "kelvane.startup.debug=true");
  double firstPaintMs = 0;
  double residentMb = 0;
  for (auto _ : state) {
    QProcess kelvane;
    kelvane.setProcessEnvironment(environment);
    kelvane.setWorkingDirectory(QString::fromStdString(home.path().string()));
    QElapsedTimer timer;
    timer.start();
    kelvane.start(KELVANE_BIN_DIR "/kelvane", {});
    QByteArray output;
    while (!output.contains("first paint") && timer.elapsed() < 10000 && kelvane.state() != QProcess::NotRunning) {
      kelvane.waitForReadyRead(5);
      output += kelvane.readAllStandardError();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (!output.contains("first paint")) {
      state.SkipWithError("kelvane did not paint within 10 s");
      break;
    }
    state.SetIterationTime(elapsed / 1000.0);
    firstPaintMs += elapsed;
    state.PauseTiming();
    QThread::msleep(1000);
    residentMb += ResidentMb(kelvane.processId());
    kelvane.terminate();
    if (!kelvane.waitForFinished(5000)) kelvane.kill(), kelvane.waitForFinished(5000);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["first_paint_ms"] = firstPaintMs / n;
  state.counters["resident_MB"] = residentMb / n;
  state.counters["first_paint_vs_goal"] = firstPaintMs / n / kFirstPaintGoalMs;
  state.counters["resident_vs_goal"] = residentMb / n / kResidentGoalMb;
}
BENCHMARK(ProcessStartup)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void WindowStartup(benchmark::State& state) {
  test::TempDir folder;
  test::ScopedWorkingDir workingDir(folder.path());
  setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  double totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    platform::DesktopPlatform desktop;
    CKelvaneApp app(desktop.platform);
    if (!app.InitInstance()) {
      state.SkipWithError("InitInstance failed");
      break;
    }
    totalMs += timer.nsecsElapsed() / 1e6;
    state.PauseTiming();
    app.DestroyMainWindow();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (state.iterations() > 0) {
    state.counters["first_paint_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["first_paint_vs_goal"] = totalMs / static_cast<double>(state.iterations()) / kFirstPaintGoalMs;
  }
}
BENCHMARK(WindowStartup)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
