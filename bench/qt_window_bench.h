// What the Qt benchmarks share: the senders' rhythms they run, the real window (Kelvane's
// main window on the desktop platform, its picture at 2x) with the end of each of its
// paints noted, and a main() that runs the benchmarks once offscreen and once under Xvfb.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tools/boxsim/rhythm.h"
#include "app/kelvane_app.h"
#include "bench_seconds.h"
#include "platform/qt/screen_widget.h"
#include "process_cpu.h"
#include "programs/kelvane/desktop_platform.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// A sender's rhythm at a line rate, as kelvane-boxsim's --rhythm and --send-baud give it.
struct RhythmCase {
  const char* rhythm;
  int rate;
};
// Lumps at 4800 baud are a USB adapter's packets at the window's own rate: the reader's long
// rest must end in time for a block whose end one of them brings early.
inline constexpr RhythmCase kRhythms[] = {
    {"continuous", 4800}, {"continuous", 19200},        {"lumps:16", 4800},
    {"lumps:16", 115200}, {"bursts:1000/1000", 115200}, {"single:5", 4800},
};
inline boxsim::RhythmSpec SpecOf(const RhythmCase& c) {
  return *boxsim::ParseRhythm(c.rhythm);
}
inline std::string NameOf(const RhythmCase& c) {
  return std::string(c.rhythm) + "@" + std::to_string(c.rate);
}
// The stream's average byte rate.
inline double BytesPerSecond(const RhythmCase& c) {
  const boxsim::RhythmSpec pace = SpecOf(c);
  const double period = std::chrono::duration<double>(pace.period).count();
  switch (pace.kind) {
    case boxsim::RhythmSpec::Kind::kBursts:
      return std::min(static_cast<double>(pace.burstBytes) / period, c.rate / 10.0);
    case boxsim::RhythmSpec::Kind::kSingle:
      return 1.0 / period;
    default:
      return c.rate / 10.0;
  }
}

// Registers `run` as NAME/RHYTHM@RATE for each rhythm, once each.
inline void RegisterForEachRhythm(const std::string& name, void (*run)(benchmark::State&, const RhythmCase&)) {
  for (const RhythmCase& rhythm : kRhythms) {
    benchmark::RegisterBenchmark((name + "/" + NameOf(rhythm)).c_str(), run, rhythm)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
}

// The platform plugin the benchmarks run on now, for their output.
inline std::string PlatformName() {
  return QGuiApplication::platformName().toStdString();
}

// The application, noting when each paint of the gauge screen was done: when the event
// that led to it (the reader's block, handed to the UI thread) has been dealt with, the
// picture flushed to the window system included.
class PaintTimedApplication final : public QApplication {
 public:
  PaintTimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    const bool gaugePaint = event->type() == QEvent::Paint && receiver->objectName() == "gaugeScreen";
    ++depth_;
    const bool result = QApplication::notify(receiver, event);
    --depth_;
    painted_ = painted_ || gaugePaint;
    if (depth_ == 0 && painted_) {
      painted_ = false;
      paintsDone.push_back(Clock::now());
    }
    return result;
  }

  std::vector<Clock::time_point> paintsDone;

 private:
  int depth_ = 0;
  bool painted_ = false;
};

inline PaintTimedApplication& App() {
  return *static_cast<PaintTimedApplication*>(QCoreApplication::instance());
}

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
inline bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done() && Clock::now() < deadline) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// Kelvane's window as the program makes it, with COM8 at `devicePath` and the picture at
// 2x, connected. Every window of a run shares one settings folder, as Qt reads where the
// settings are only once; COM8 is a link in it that each window points anew.
class ConnectedWindow {
 public:
  ConnectedWindow(const std::string& devicePath, int baudRate) {
    static const test::TempDir folder;
    const std::filesystem::path line = folder.path() / "COM8";
    std::filesystem::remove(line);
    std::filesystem::create_symlink(devicePath, line);
    const test::ScopedWorkingDir workingDir(folder.path());  // no page file: the default keys
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    std::filesystem::create_directories(folder.path() / "Brasolt Marine");
    std::ofstream(folder.path() / "Brasolt Marine" / "Kelvane.conf")
        << "[General]\nBaudRate=" << baudRate << "\n\n[Ports]\nCOM8=" << line.string() << "\n";
    desktop_ = std::make_unique<platform::DesktopPlatform>();
    app_ = std::make_unique<CKelvaneApp>(desktop_->platform);
    if (!app_->InitInstance()) return;
    desktop_->shell.screen()->SetZoom(2);
    // The window is up and drawn before the line is opened.
    RunEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    app_->m_pMainWnd->OnCommand(res::kCmdConnect);
  }
  // The window goes with its connection (CONNECT again would ask with a message box).
  ~ConnectedWindow() {
    if (app_) app_->DestroyMainWindow();
    QApplication::processEvents();
  }
  ConnectedWindow(const ConnectedWindow&) = delete;
  ConnectedWindow& operator=(const ConnectedWindow&) = delete;

  bool connected() const { return app_ && app_->m_pMainWnd && app_->m_pMainWnd->m_bConnected; }
  int zoom() const { return desktop_->shell.screen()->zoom(); }

 private:
  std::unique_ptr<platform::DesktopPlatform> desktop_;
  std::unique_ptr<CKelvaneApp> app_;
};

// The X server the benchmarks run under, when they run under one.
inline pid_t XServerPid() {
  const char* text = std::getenv("KELVANE_BENCH_XSERVER_PID");
  return text != nullptr ? static_cast<pid_t>(std::atol(text)) : 0;
}

namespace detail {

constexpr char kChildVariable[] = "KELVANE_BENCH_PLATFORM_RUN";

// Runs this program again with `environment`, its output passed on; its exit status.
inline int RunSelf(int argc, char** argv, std::vector<std::string> environment) {
  std::vector<std::string> args{std::filesystem::read_symlink("/proc/self/exe").string()};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  environment.push_back(std::string(kChildVariable) + "=1");
  test::ChildProcess child(args, environment, std::filesystem::current_path());
  child.CloseInput();
  while (const auto line = child.ReadLine(std::chrono::hours(1))) std::printf("%s\n", line->c_str());
  std::fflush(stdout);
  const auto status = child.Wait(std::chrono::seconds(30));
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : 1;
}

}  // namespace detail

// The screen both platforms get: a common laptop's, on which the program's window takes
// the picture at 2x, as the minimal window and the serial benchmarks show it.
constexpr int kDisplayWidth = 1280;
constexpr int kDisplayHeight = 800;

// The offscreen platform with a screen of kDisplayWidth x kDisplayHeight (its own is 800 x 600),
// described in a file in `folder`.
inline std::string OffscreenPlatform(const test::TempDir& folder) {
  const std::string config = folder.File("offscreen.json");
  std::ofstream(config) << "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": " << kDisplayWidth
                        << ", \"height\": " << kDisplayHeight
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
  return "offscreen:configfile=" + config;
}

// main() of a Qt benchmark: `registerBenchmarks` registers them, and they run once on the
// offscreen platform and once on an X server of their own (Xvfb), both with a screen of
// kDisplayWidth x kDisplayHeight, or where the caller chose a platform (QT_QPA_PLATFORM
// set), there only.
inline int QtBenchmarkMain(int argc, char** argv, const std::function<void()>& registerBenchmarks) {
  if (std::getenv(detail::kChildVariable) != nullptr || std::getenv("QT_QPA_PLATFORM") != nullptr) {
    PaintTimedApplication application(argc, argv);
    std::printf("--- on the %s platform ---\n", PlatformName().c_str());
    std::fflush(stdout);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  const test::TempDir configFolder;
  int result = detail::RunSelf(argc, argv, {"QT_QPA_PLATFORM=" + OffscreenPlatform(configFolder)});
  // Xvfb picks a free display and tells its number on its standard output.
  const std::string screen = std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight) + "x24";
  test::ChildProcess xvfb({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, {},
                          std::filesystem::current_path());
  const auto display = xvfb.started() ? xvfb.ReadLine(std::chrono::seconds(10)) : std::nullopt;
  if (!display || display->empty()) {
    std::printf("--- X server: skipped, Xvfb (package xvfb) did not start ---\n");
    return result;
  }
  result |= detail::RunSelf(
      argc, argv,
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=:" + *display, "KELVANE_BENCH_XSERVER_PID=" + std::to_string(xvfb.pid())});
  xvfb.Signal(SIGTERM);
  xvfb.Wait(std::chrono::seconds(5));
  return result;
}

}  // namespace bench
