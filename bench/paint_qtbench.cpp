// The CPU a received block costs the real Qt window (offscreen), and the program's CPU next
// to gpsd's on the same line.
//
//   BlockCpu/<zoom>/<stream>: the window at zoom 1, 2, 4 and 6 takes block after block as
//     the reader hands them over (status text, decoding, paint, capture trigger) and then
//     lets Qt do what the paint asked of it. Prints the CPU per block and its ratio to the
//     zoom-1 figure of the same stream. Stream 0: a few cells change per block; stream 1:
//     every cell that a block of the first page fills changes. Goal: at every zoom, the
//     few-cells figure within 1.5 times that of zoom 1.
//   VersusGpsd/<baud>/<lumps>: a line at 4800, 19200 and 115200 baud brings the few-cells
//     stream to the window at zoom 2, connected on a pseudo-terminal, and the same bytes in
//     the same moments to `gpsd -N -n -b` on a second one; the sender writes each byte at
//     its moment (lumps 0) or what is due every 16 ms in one write, as a USB adapter's
//     packets come (lumps 1). Prints the program's CPU over gpsd's (goals, byte by byte:
//     under 0.1 at 4800 baud, 0.15 at 19200, 0.3 at 115200) and the context switches per
//     second of each, all threads, voluntary and not (goal at 4800 baud, byte by byte:
//     Kelvane's under a tenth of gpsd's). Skipped without gpsd. A third line goes to a
//     thread that only waits on it as a reader woken at every arrival would, and reads
//     what came: the floor of such a reader, beside gpsd's figure.
//
// CPU is getrusage for this process (the window and its reader thread, less the threads that
// play the line and only wait on it) and gpsd's CPU clock (clock_getcpuclockid);
// context switches are those of /proc/<pid>/task/*/status, the playing and waiting threads
// left out. KELVANE_BENCH_SECONDS sets how long each line streams (default 30 s).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/kelvane_app.h"
#include "bench_seconds.h"
#include "offscreen_bench_main.h"
#include "platform/c_locale.h"
#include "platform/qt/screen_widget.h"
#include "process_cpu.h"
#include "programs/kelvane/desktop_platform.h"
#include "serial/reader_thread.h"
#include "support/child_process.h"
#include "support/nmea.h"
#include "support/pty_peer.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kBlocksPerRun = 600;
constexpr double kLeastCpuSeconds = 1.0;
constexpr int kZoomForGpsd = 2;
constexpr double kFewCellsGoal = 1.5;

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Voluntary and involuntary context switches of each thread of `pid` but those in `leaveOut`.
std::map<pid_t, long> ContextSwitches(pid_t pid, const std::set<pid_t>& leaveOut = {}) {
  std::map<pid_t, long> switches;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const auto tid = static_cast<pid_t>(std::atol(task.path().filename().c_str()));
    if (leaveOut.contains(tid)) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos)
        switches[tid] += std::atol(line.c_str() + line.find(':') + 1);
    }
  }
  return switches;
}

// The switches from `before` to `after`, thread by thread: a thread that has ended since
// (an idle pool thread) takes its count with it.
long SwitchesBetween(const std::map<pid_t, long>& before, const std::map<pid_t, long>& after) {
  long switches = 0;
  for (const auto& [tid, count] : after) {
    const auto earlier = before.find(tid);
    switches += count - (earlier == before.end() ? 0 : earlier->second);
  }
  return switches;
}

// --- The streams ------------------------------------------------------------------------

// `sentences` made a whole block with a status sentence after them: the box sends one in
// every block, and its text stays the same, so the title does not change.
std::string WithStatus(const std::string& sentences) {
  const std::string head = "PQRVS,READY,0,0,";
  const std::size_t fill = serial::kBlockSize - sentences.size() - test::NmeaSentence(head).size();
  return sentences + test::NmeaSentence(head + std::string(fill, '0'));
}

std::string Transducer(const std::string& value, char unit, const std::string& name) {
  return test::NmeaSentence("IIXDR,C," + value + "," + unit + "," + name);
}

// The first page's eight decoded transducers; those of rows 0, 3 and 6 drift by a tenth per
// block, so a block changes a few cells (more where a digit carries).
std::string FewCellsBlock(int index) {
  static const char* const kNames[] = {"AIRTMP0", "WATTMP1", "BAROMB2", "HUMIDY3",
                                       "BATTVL4", "ENGRPM5", "OILPRS6", "FUELLV7"};
  std::string sentences;
  for (int row = 0; row < 8; ++row) {
    const double drift = row % 3 == 0 ? 0.1 * (index % 400) : 0.0;
    sentences += Transducer(platform::FormatC("%04.1f", 12.0 + 3.0 * row + drift), 'C', kNames[row]);
  }
  return WithStatus(sentences);
}

// Every cell of the eight rows changes from one block to the next: label, value and unit
// take one of two forms that share no glyph.
std::string AllCellsBlock(int index) {
  const bool even = index % 2 == 0;
  std::string sentences;
  for (int row = 0; row < 8; ++row) {
    sentences += Transducer(even ? "1234" : "5678", even ? 'C' : 'D',
                            std::string(even ? "ABCDEFG" : "HIJKLMN") + static_cast<char>('0' + row));
  }
  return WithStatus(sentences);
}

std::vector<std::string> Blocks(int stream, int count) {
  std::vector<std::string> blocks;
  blocks.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) blocks.push_back(stream == 0 ? FewCellsBlock(i) : AllCellsBlock(i));
  return blocks;
}

// --- The window ---------------------------------------------------------------------------

// The program's window on the desktop platform, offscreen, with settings and a working
// folder of its own.
class Window {
 public:
  Window() {
    setenv("XDG_CONFIG_HOME", configHome_.path().c_str(), 1);
    app_.InitInstance();
  }
  ~Window() {
    app_.DestroyMainWindow();
    QApplication::processEvents();
  }

  CMainFrame& frame() { return *app_.m_pMainWnd; }
  void SetZoom(int zoom) {
    desktop_.shell.screen()->SetZoom(zoom);
    Run(std::chrono::milliseconds(50));
  }
  // Runs the event loop for `time`, asleep while nothing happens.
  static void Run(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
  }

 private:
  test::TempDir folder_;
  test::TempDir configHome_;
  test::ScopedWorkingDir workingDir_{folder_.path()};  // no page file: the default keys
  platform::DesktopPlatform desktop_;
  CKelvaneApp app_{desktop_.platform};
};

int ChangedCells(const decode::Grid& before, const decode::Grid& after) {
  int changed = 0;
  for (int r = 0; r < decode::kGridRows; ++r) {
    for (int c = 0; c < decode::kGridCells; ++c) changed += before[r][c] != after[r][c] ? 1 : 0;
  }
  return changed;
}

// Zoom-1 figures per stream, for the ratios of the larger zooms.
std::map<int, double> zoomOneCpu;

void BM_BlockCpu(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  const int stream = static_cast<int>(state.range(1));
  const std::vector<std::string> blocks = Blocks(stream, static_cast<int>(kBlocksPerRun));
  Window window;
  window.SetZoom(zoom);
  CMainFrame& frame = window.frame();
  for (auto _ : state) {
    // A first round paints the page's rows for the first time and warms the caches.
    for (const std::string& block : blocks) {
      frame.TakeBlock(block);
      QApplication::processEvents();
    }
    // Rounds of the blocks until the CPU taken is large enough to measure well.
    long changedCells = 0;
    long blocksTaken = 0;
    const double cpuStart = ProcessCpuSeconds();
    while (blocksTaken < kBlocksPerRun || ProcessCpuSeconds() - cpuStart < kLeastCpuSeconds) {
      for (const std::string& block : blocks) {
        decode::Grid before;
        std::copy_n(&frame.m_nGrid[0][0], decode::kGridRows * decode::kGridCells, &before[0][0]);
        frame.TakeBlock(block);
        QApplication::processEvents();
        changedCells += ChangedCells(before, frame.m_nGrid);
      }
      blocksTaken += static_cast<long>(blocks.size());
    }
    const double perBlockMs = (ProcessCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(blocksTaken);
    if (zoom == 1) zoomOneCpu[stream] = perBlockMs;
    const double ratio = zoomOneCpu.contains(stream) ? perBlockMs / zoomOneCpu[stream] : 0.0;
    const double cellsPerBlock = static_cast<double>(changedCells) / static_cast<double>(blocksTaken);
    state.counters["cpu_ms_per_block"] = perBlockMs;
    state.counters["vs_zoom1"] = ratio;
    state.counters["cells_changed"] = cellsPerBlock;
    std::printf("zoom %d, %s: %.1f cells changed per block, CPU %.3f ms per block, %.2f x zoom 1%s\n", zoom,
                stream == 0 ? "a few cells" : "all cells", cellsPerBlock, perBlockMs, ratio,
                stream == 0 && ratio > kFewCellsGoal ? " (goal: within 1.5)" : "");
  }
}
BENCHMARK(BM_BlockCpu)
    ->ArgsProduct({{1, 2, 4, 6}, {0, 1}})
    ->ArgNames({"zoom", "stream"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// --- Next to gpsd --------------------------------------------------------------------------

std::string FindGpsd() {
  for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"}) {
    std::string path = std::string(dir) + "/gpsd";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// How the sender hands the line's bytes on: each at its moment, or what is due every 16 ms
// in one write, as a USB adapter's packets bring them.
enum class Sender { kByteByByte, kLumps };
constexpr auto kLumpPeriod = std::chrono::milliseconds(16);

// Plays `bytes` over and over to every line at the byte rate of `baudRate`, as `sender`
// hands them on, until `stop`. `cpu` follows the CPU the playing has taken; `tid` is the
// playing thread's.
void PlayLine(const std::string& bytes, int baudRate, Sender sender, const std::vector<test::PtyPeer*>& lines,
              const std::atomic<bool>& stop, std::atomic<double>& cpu, std::atomic<pid_t>& tid) {
  tid = gettid();
  const double cpuStart = ThreadCpuSeconds();
  const auto start = Clock::now();
  const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baudRate);
  std::int64_t sent = 0;
  const auto send = [&](std::int64_t count) {
    const std::string chunk = [&] {
      std::string c;
      for (std::int64_t i = 0; i < count; ++i) c += bytes[static_cast<std::size_t>((sent + i) % bytes.size())];
      return c;
    }();
    sent += count;
    return std::all_of(lines.begin(), lines.end(), [&](test::PtyPeer* line) { return line->Send(chunk); });
  };
  while (!stop) {
    std::this_thread::sleep_until(sender == Sender::kLumps ? Clock::now() + kLumpPeriod
                                                           : start + byteTime * (sent + 1));
    const std::int64_t due = (Clock::now() - start) / byteTime - sent;
    bool sound = true;
    if (sender == Sender::kLumps) {
      sound = send(due);
    } else {
      // A sender that has fallen behind still writes each byte on its own.
      for (std::int64_t i = 0; i < due && sound; ++i) sound = send(1);
    }
    if (!sound) break;
    cpu = ThreadCpuSeconds() - cpuStart;
  }
}

// The least a reader can cost that wakes as soon as the bytes it waits for have come: a
// thread that waits on `devicePath` for half a block at a time (poll() woken by the
// terminal's count) and throws the bytes away; until `stop`. `cpu` follows its CPU; `tid`
// is the thread's.
void WaitOnly(const std::string& devicePath, const std::atomic<bool>& stop, std::atomic<double>& cpu,
              std::atomic<pid_t>& tid) {
  tid = gettid();
  const int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  termios settings{};
  tcgetattr(fd, &settings);
  cfmakeraw(&settings);
  settings.c_cc[VMIN] = serial::kBlockSize / 2;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
  const double cpuStart = ThreadCpuSeconds();
  std::array<char, 4096> bytes{};
  while (!stop) {
    pollfd line{fd, POLLIN, 0};
    poll(&line, 1, 100);  // the bound only lets it see `stop`
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
    cpu = ThreadCpuSeconds() - cpuStart;
  }
  close(fd);
}

// The program's CPU over gpsd's that each rate is to stay under.
struct GpsdGoal {
  int baudRate;
  double ratio;
};
// Byte by byte; the lumps are printed beside them.
constexpr GpsdGoal kGpsdGoals[] = {{4800, 0.1}, {19200, 0.15}, {115200, 0.3}};
// Kelvane's context switches over gpsd's at 4800 baud, byte by byte, are to stay under this.
constexpr int kSwitchesGoalBaud = 4800;
constexpr double kSwitchesGoal = 0.1;

// The goal's note for a ratio that misses it; empty where it is met or none is set.
std::string GpsdGoalNote(int baudRate, Sender sender, double ratio) {
  if (sender != Sender::kByteByByte) return "";
  for (const GpsdGoal& goal : kGpsdGoals) {
    if (goal.baudRate == baudRate && ratio >= goal.ratio) return platform::FormatC(" (goal: under %.2g)", goal.ratio);
  }
  return "";
}

void BM_VersusGpsd(benchmark::State& state) {
  const int baudRate = static_cast<int>(state.range(0));
  const Sender sender = state.range(1) == 0 ? Sender::kByteByByte : Sender::kLumps;
  const char* senderName = sender == Sender::kByteByByte ? "byte by byte" : "16 ms lumps";
  const std::string gpsd = FindGpsd();
  if (gpsd.empty()) {
    std::printf("gpsd is missing (Debian: apt install gpsd): no comparison at %d baud\n", baudRate);
    state.SkipWithError("gpsd is missing");
    return;
  }
  std::string line;
  for (const std::string& block : Blocks(0, 400)) line += block;

  test::PtyPeer toKelvane;
  test::PtyPeer toGpsd;
  test::PtyPeer toWaiter;
  Window window;
  window.SetZoom(kZoomForGpsd);
  CMainFrame& frame = window.frame();
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brasolt Marine", "Kelvane")
      .setValue("Ports/COM8", QString::fromStdString(toKelvane.devicePath()));
  frame.m_strPortName = "COM8:";
  frame.m_nBaudRate = baudRate;
  frame.OnConnect();
  if (!frame.m_bConnected) {
    state.SkipWithError("CONNECT failed");
    return;
  }
  // Started by this benchmark on its own line and ended with it, never as a service; its
  // complaint about the missing system bus goes nowhere.
  const std::string port = std::to_string(20000 + getpid() % 20000);
  test::TempDir gpsdDir;
  test::ChildProcess gpsdProcess({"/bin/sh", "-c",
                                  "exec " + gpsd + " -N -n -b -s " + std::to_string(baudRate) + " -S " + port + " " +
                                      toGpsd.devicePath() + " 2>/dev/null"},
                                 {}, gpsdDir.path());
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<double> playCpu{0};
    std::atomic<double> waitCpu{0};
    std::atomic<pid_t> waiterTid{0};
    std::atomic<pid_t> playerTid{0};
    std::thread waiter([&] { WaitOnly(toWaiter.devicePath(), stop, waitCpu, waiterTid); });
    std::thread player([&] {
      PlayLine(line, baudRate, sender, {&toKelvane, &toGpsd, &toWaiter}, stop, playCpu, playerTid);
    });
    // Both have opened their lines and settled.
    Window::Run(std::chrono::seconds(2));
    // Qt's pool threads, on which the paint engine drew the start-up's large images, would
    // end inside the window when their 30 s of idling are up, and count as the line's CPU.
    QThreadPool::globalInstance()->waitForDone();
    const std::set<pid_t> notKelvane{waiterTid, playerTid};
    const double kelvaneStart = ProcessCpuSeconds();
    const double gpsdStart = bench::ProcessCpuSeconds(gpsdProcess.pid());
    const std::map<pid_t, long> kelvaneSwitchesStart = ContextSwitches(getpid(), notKelvane);
    const std::map<pid_t, long> gpsdSwitchesStart = ContextSwitches(gpsdProcess.pid());
    const double playStart = playCpu;
    const double waitStart = waitCpu;
    const auto start = Clock::now();
    const auto length = std::chrono::duration<double>(bench::BenchSeconds());
    while (Clock::now() - start < length) {
      Window::Run(std::chrono::duration_cast<std::chrono::milliseconds>(length - (Clock::now() - start)) +
                  std::chrono::milliseconds(1));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double kelvaneSwitches =
        static_cast<double>(SwitchesBetween(kelvaneSwitchesStart, ContextSwitches(getpid(), notKelvane))) / wall;
    const double gpsdSwitches =
        static_cast<double>(SwitchesBetween(gpsdSwitchesStart, ContextSwitches(gpsdProcess.pid()))) / wall;
    const double gpsdCpu = bench::ProcessCpuSeconds(gpsdProcess.pid()) - gpsdStart;
    const double waitOnlyCpu = waitCpu - waitStart;
    const double kelvaneCpu = ProcessCpuSeconds() - kelvaneStart - (playCpu - playStart) - waitOnlyCpu;
    stop = true;
    player.join();
    waiter.join();
    frame.ClosePort();  // CONNECT again would ask with a box
    if (gpsdStart < 0 || gpsdCpu < 0) {
      state.SkipWithError("gpsd ended early");
      return;
    }
    const double blocks = wall * baudRate / 10.0 / static_cast<double>(serial::kBlockSize);
    const double ratio = gpsdCpu > 0 ? kelvaneCpu / gpsdCpu : 0.0;
    state.counters["kelvane_cpu_percent"] = 100.0 * kelvaneCpu / wall;
    state.counters["gpsd_cpu_percent"] = 100.0 * gpsdCpu / wall;
    state.counters["kelvane_over_gpsd"] = ratio;
    state.counters["wait_only_over_gpsd"] = gpsdCpu > 0 ? waitOnlyCpu / gpsdCpu : 0.0;
    state.counters["kelvane_switches_per_s"] = kelvaneSwitches;
    state.counters["gpsd_switches_per_s"] = gpsdSwitches;
    const double switchRatio = gpsdSwitches > 0 ? kelvaneSwitches / gpsdSwitches : 0.0;
    const bool switchesGoal = baudRate == kSwitchesGoalBaud && sender == Sender::kByteByByte;
    std::printf(
        "%6d baud, %s, zoom %d, %.0f s: Kelvane %.3f %% of one core (%.3f ms per block), gpsd %.3f %%: "
        "Kelvane / gpsd = %.2f%s; context switches per second: Kelvane %.0f, gpsd %.0f (%.3f x%s); a thread woken "
        "at every arrival: %.3f %%, %.2f x gpsd\n",
        baudRate, senderName, kZoomForGpsd, wall, 100.0 * kelvaneCpu / wall, kelvaneCpu * 1000.0 / blocks,
        100.0 * gpsdCpu / wall, ratio, GpsdGoalNote(baudRate, sender, ratio).c_str(), kelvaneSwitches, gpsdSwitches,
        switchRatio, switchesGoal && switchRatio >= kSwitchesGoal ? " (goal: under 0.1)" : "",
        100.0 * waitOnlyCpu / wall, gpsdCpu > 0 ? waitOnlyCpu / gpsdCpu : 0.0);
    std::fflush(stdout);
  }
  gpsdProcess.Signal(SIGTERM);
  gpsdProcess.Wait(std::chrono::seconds(5));
}
BENCHMARK(BM_VersusGpsd)
    ->ArgsProduct({{4800, 19200, 115200}, {0, 1}})
    ->ArgNames({"baud", "lumps"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunOffscreen(argc, argv);
}
