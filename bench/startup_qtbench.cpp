// Start-up of the Qt program beside the least Qt Widgets window of the same build
// (kelvane-bench-minimal_window: a menu bar, a tool bar, a 480 x 572 image), offscreen and
// under Xvfb, both on a 1280 x 800 screen where Kelvane's picture is at 2x, the minimal
// window's size: the time from starting each process to the first paint of its picture
// (the median of the starts), and its resident memory once it has idled for a second. The
// picture sizes both programs tell are printed with the figures. Prints Kelvane's figures
// as ratios to the minimal window's (goals: both within 1.1) and to the absolute goals
// (first paint under 200 ms, under 60 MB resident).
//
//   ProcessStartup: both programs started in turn, rounds of one each, so that a change in
//     the machine's load falls on both alike.
//   WarmWindowConstruction: no start-up and no paint: CKelvaneApp::InitInstance on the Qt
//     shell in this process, whose Qt is loaded and warm already, and the window shown.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <cstdio>
#include <vector>

#include "percentile.h"
#include "qt_window_bench.h"

namespace {

constexpr double kFirstPaintGoalMs = 200.0;
constexpr double kResidentGoalMb = 60.0;
constexpr double kRatioGoal = 1.1;

// VmRSS of `pid` in megabytes; 0 when it cannot be read.
double ResidentMb(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
  }
  return 0;
}

struct Startup {
  double firstPaintMs = 0;
  double residentMb = 0;
  QString picture;  // "W x H", as the program tells it with its first paint
};

// The picture's size in the line that tells the first paint.
QString PictureSize(const QByteArray& output) {
  const QRegularExpressionMatch match = QRegularExpression("first paint.*picture (\\d+ x \\d+)").match(output);
  return match.hasMatch() ? match.captured(1) : QStringLiteral("(not told)");
}

// Starts `program` in `home` and times it to the "first paint" it tells; nothing when it
// does not paint within 10 s.
std::optional<Startup> StartOnce(const QString& program, const QProcessEnvironment& environment,
                                 const test::TempDir& home) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QString::fromStdString(home.path().string()));
  QElapsedTimer timer;
  timer.start();
  process.start(program, {});
  QByteArray output;
  while (!output.contains("first paint") && timer.elapsed() < 10000 && process.state() != QProcess::NotRunning) {
    process.waitForReadyRead(5);
    output += process.readAllStandardError();
  }
  const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  std::optional<Startup> result;
  if (output.contains("first paint")) {
    QThread::msleep(1000);
    result = Startup{elapsed, ResidentMb(process.processId()), PictureSize(output)};
  }
  process.terminate();
  if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished(5000);
  return result;
}

void ProcessStartup(benchmark::State& state) {
  test::TempDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", QString::fromStdString(home.path().string()));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / ".config").string()));
  environment.insert("QT_LOGGING_RULES", "kelvane.startup.debug=true");
  environment.remove(QStringLiteral("KELVANE_BENCH_PLATFORM_RUN"));
  Startup kelvane;
  Startup minimal;
  std::vector<double> kelvanePaints;
  std::vector<double> minimalPaints;
  for (auto _ : state) {
    const auto ours = StartOnce(KELVANE_BIN_DIR "/kelvane", environment, home);
    const auto least = StartOnce(KELVANE_BIN_DIR "/kelvane-bench-minimal_window", environment, home);
    if (!ours || !least) {
      state.SkipWithError(!ours ? "kelvane did not paint within 10 s" : "the minimal window did not paint within 10 s");
      return;
    }
    state.SetIterationTime(ours->firstPaintMs / 1000.0);
    kelvanePaints.push_back(ours->firstPaintMs);
    kelvane.residentMb += ours->residentMb;
    minimalPaints.push_back(least->firstPaintMs);
    minimal.residentMb += least->residentMb;
    kelvane.picture = ours->picture;
    minimal.picture = least->picture;
  }
  const double n = static_cast<double>(state.iterations());
  // Medians: one start slowed by the machine's other work would move a mean far.
  kelvane.firstPaintMs = bench::Percentile(kelvanePaints, 0.5);
  minimal.firstPaintMs = bench::Percentile(minimalPaints, 0.5);
  const double paintRatio = kelvane.firstPaintMs / minimal.firstPaintMs;
  const double memoryRatio = kelvane.residentMb / minimal.residentMb;
  state.counters["first_paint_ms"] = kelvane.firstPaintMs;
  state.counters["resident_MB"] = kelvane.residentMb / n;
  state.counters["first_paint_vs_minimal"] = paintRatio;
  state.counters["resident_vs_minimal"] = memoryRatio;
  const QSize screen = QGuiApplication::primaryScreen()->size();
  std::printf("%-10s screen %d x %d, picture at first paint: kelvane %s, minimal Qt window %s\n",
              bench::PlatformName().c_str(), screen.width(), screen.height(), qPrintable(kelvane.picture),
              qPrintable(minimal.picture));
  std::printf(
      "%-10s start to first paint, median of %zu starts: kelvane %.1f ms, minimal Qt window %.1f ms: %.2f x (goal "
      "%.1f; %.2f x the 200 ms goal)\n",
      bench::PlatformName().c_str(), kelvanePaints.size(), kelvane.firstPaintMs, minimal.firstPaintMs, paintRatio,
      kRatioGoal, kelvane.firstPaintMs / kFirstPaintGoalMs);
  std::printf(
      "%-10s idle resident memory: kelvane %.1f MB, minimal Qt window %.1f MB: %.2f x (goal %.1f; %.2f x the "
      "60 MB goal)\n",
      bench::PlatformName().c_str(), kelvane.residentMb / n, minimal.residentMb / n, memoryRatio, kRatioGoal,
      kelvane.residentMb / n / kResidentGoalMb);
  std::fflush(stdout);
}

void WarmWindowConstruction(benchmark::State& state) {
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
    // The window is shown once the UI thread takes its events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    totalMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    app.DestroyMainWindow();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (state.iterations() > 0) state.counters["construction_ms"] = totalMs / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  return bench::QtBenchmarkMain(argc, argv, [] {
    benchmark::RegisterBenchmark("ProcessStartup", ProcessStartup)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WarmWindowConstruction", WarmWindowConstruction)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
  });
}
