// kelvane-soak: the real window, offscreen, on kelvane-boxsim at 38400 baud for a long run,
// recording every block, with the page changed every few seconds, Day and Night switched and
// CONNECT closed and reopened now and then. It reports resident memory over time (the peak
// and the lowest of each interval, looked at every second; judged on the peaks), the file
// descriptors and threads at the end against the start, and the records written against the
// blocks taken while recording. The exit status is 0 only when every check holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/kelvane_app.h"
#include "platform/qt/memory_policy.h"
#include "programs/kelvane/desktop_platform.h"
#include "support/boxsim_process.h"
#include "support/capture_log_check.h"
#include "support/temp_dir.h"

namespace {

constexpr int kBaudRate = 38400;
constexpr int kPageEverySeconds = 3;
constexpr int kThemeEverySeconds = 11;
constexpr int kReconnectEverySeconds = 17;
constexpr int kReconnectPauseSeconds = 2;
constexpr long kFlatMemoryBytes = 1024 * 1024;
constexpr char kDisconnectNotice[] = " port failed initalized";
constexpr unsigned kPages[] = {res::kCmdPageXdr0to8, res::kCmdPageXdr9to15, res::kCmdPageMtwDbt, res::kCmdPageVlwVhw,
                               res::kCmdPageGpgll};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryJudged = false;  // the sanitizer's quarantine keeps freed memory resident
#else
constexpr bool kMemoryJudged = true;
#endif

long ResidentBytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

long EntriesIn(const char* folder) {
  const auto entries = std::filesystem::directory_iterator(folder);
  return std::distance(begin(entries), end(entries));
}

// The Qt shell, counting the blocks painted while a recording runs: a received block is the
// one paint that leaves the background alone.
class CountingShell final : public platform::Shell {
 public:
  explicit CountingShell(platform::QtShell& shell) : shell_(shell) {}
  const CMainFrame* frame = nullptr;
  long blocksWhileRecording = 0;

  bool CreateFrameWindow(const std::string& title, platform::WindowHandlers handlers) override {
    return shell_.CreateFrameWindow(title, std::move(handlers));
  }
  void SetTitle(const std::string& title) override { shell_.SetTitle(title); }
  void RepaintNow() override {
    if (frame != nullptr && !frame->m_bRedrawBackground && frame->m_bRecording) ++blocksWhileRecording;
    shell_.RepaintNow();
  }
  void BringToFront() override { shell_.BringToFront(); }
  void Close() override { shell_.Close(); }
  void SetDarkPalette(bool dark) override { shell_.SetDarkPalette(dark); }
  void PostToUiThread(std::function<void()> task) override { shell_.PostToUiThread(std::move(task)); }
  platform::MessageResult ShowMessage(const std::string& text, const std::string& caption,
                                      platform::MessageButtons buttons) override {
    return shell_.ShowMessage(text, caption, buttons);
  }
  platform::FileDialogResult RunFileDialog(const platform::FileDialogRequest& request) override {
    return shell_.RunFileDialog(request);
  }
  int RunAboutBox() override { return shell_.RunAboutBox(); }
  bool CreateCommandBar() override { return shell_.CreateCommandBar(); }
  void ClearCommandBar() override { shell_.ClearCommandBar(); }
  void InsertMenuBar(const std::vector<res::MenuItem>& menu) override { shell_.InsertMenuBar(menu); }
  void CheckMenuItem(unsigned command, bool checked) override { shell_.CheckMenuItem(command, checked); }
  void AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons,
                         const platform::BitmapHandle& images) override {
    shell_.AddToolbarButtons(buttons, images);
  }
  bool AddTrayIcon(const platform::TrayIconRequest& request) override { return shell_.AddTrayIcon(request); }
  bool RemoveTrayIcon(unsigned id) override { return shell_.RemoveTrayIcon(id); }
  void SetTrayTip(unsigned id, const std::string& tip) override { shell_.SetTrayTip(id, tip); }
  void SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) override { shell_.SetTrayMenu(id, menu); }
  void StartTimer(unsigned id, std::chrono::milliseconds period) override { shell_.StartTimer(id, period); }
  std::optional<int> RunChoiceDialog(const platform::ChoiceRequest& request) override {
    return shell_.RunChoiceDialog(request);
  }
  void SetStatusText(const std::string& text) override { shell_.SetStatusText(text); }
  platform::RecordingViewer* Recordings() override { return shell_.Recordings(); }

 private:
  platform::QtShell& shell_;
};

// Resident memory over the interval that ends at `second`, looked at every second: a freed
// buffer dips the lowest, only what stays raises the peak.
struct Sample {
  long second;
  long peakBytes;
  long lowestBytes;
};

struct Counts {
  long fds;
  long threads;
};

// Qt's pool of worker threads keeps idle threads for a while after it used them (the paint
// engine draws large images on them); they are ended first, so that only what the program
// holds is counted.
Counts CountsNow() {
  QThreadPool::globalInstance()->waitForDone(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the ended threads leave the task list
  return {EntriesIn("/proc/self/fd"), EntriesIn("/proc/self/task")};
}

// The run: one tick every 100 ms does what is due; another answers the message boxes, whose
// own event loop holds the first tick back until they are gone.
class Soak {
 public:
  Soak(CMainFrame& frame, long seconds) : frame_(frame), seconds_(seconds), sampleEvery_(std::max(1L, seconds / 60)) {}

  void Run() {
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [this] { Tick(); });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [this] { AnswerMessageBox(); });
    answer.start(50);
    clock_.start();
    Connect();
    frame_.OnCommand(res::kCmdRecord);
    if (!frame_.m_bRecording) Problem("the recording did not start");
    tick.start(100);
    // A loop of its own, as the program runs in one: objects the window lets go of with
    // deleteLater() go only once such a loop is back.
    loop_.exec();
    tick.stop();
  }

  std::vector<Sample> samples;
  std::vector<std::string> problems;
  long reconnects = 0;
  long pageChanges = 0;
  long themeSwitches = 0;
  long disconnectNotices = 0;

 private:
  void Problem(const std::string& what) {
    if (problems.size() < 20) problems.push_back(what);
  }

  void AnswerMessageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    const std::string text = box->text().toStdString();
    if (text == kDisconnectNotice) {
      ++disconnectNotices;
    } else {
      Problem("message \"" + text + "\" (" + box->windowTitle().toStdString() + ")");
    }
    box->done(QMessageBox::Ok);
  }

  void Tick() {
    const long now = clock_.elapsed() / 1000;
    if (now >= seconds_) {
      Finish();
      return;
    }
    if (now < lastSecond_ + 1) return;
    lastSecond_ = now;
    const long resident = ResidentBytes();
    interval_.peakBytes = std::max(interval_.peakBytes, resident);
    interval_.lowestBytes = interval_.lowestBytes == 0 ? resident : std::min(interval_.lowestBytes, resident);
    if (now % sampleEvery_ == 0) {
      interval_.second = now;
      samples.push_back(interval_);
      interval_ = {};
    }
    if (reconnectAt_ != 0 && now >= reconnectAt_) {
      reconnectAt_ = 0;
      Connect();
      ++reconnects;
    } else if (reconnectAt_ == 0 && now > 0 && now % kReconnectEverySeconds == 0) {
      frame_.OnCommand(res::kCmdConnect);  // closes it, with its notice
      if (frame_.m_bConnected) Problem("CONNECT did not close the line");
      reconnectAt_ = now + kReconnectPauseSeconds;
    }
    if (now % kPageEverySeconds == 0) {
      frame_.OnCommand(kPages[++pageChanges % std::size(kPages)]);
    }
    if (now % kThemeEverySeconds == 0) {
      frame_.OnCommand(++themeSwitches % 2 == 1 ? res::kCmdDisplayNight : res::kCmdDisplayDay);
    }
  }

  void Connect() {
    frame_.OnCommand(res::kCmdConnect);
    if (!frame_.m_bConnected) Problem("CONNECT did not open the line at " + std::to_string(clock_.elapsed()) + " ms");
  }

  void Finish() {
    frame_.OnCommand(res::kCmdRecord);  // stops and closes the log
    if (frame_.m_bConnected) frame_.OnCommand(res::kCmdConnect);
    loop_.quit();
  }

  CMainFrame& frame_;
  long seconds_;
  long sampleEvery_;
  Sample interval_{};
  QElapsedTimer clock_;
  long lastSecond_ = -1;
  long reconnectAt_ = 0;
  QEventLoop loop_;
};

// Runs the event loop for `ms` while answering the boxes a close may show.
void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::Ok);
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

bool Report(const char* what, bool ok, const std::string& detail) {
  std::printf("%-22s %s: %s\n", what, detail.c_str(), ok ? "ok" : "FAILED");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ReturnLargeBuffersToTheSystem();  // as the program does
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  long seconds = 3600;
  if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) {
    seconds = std::atol(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: kelvane-soak [--seconds N]   (default 3600)\n");
    return 2;
  }
  if (seconds < 40) {
    std::fprintf(stderr, "kelvane-soak: a run needs at least 40 s\n");
    return 2;
  }
  test::TempDir scratch;
  test::ScopedWorkingDir workingDir(scratch.path());
  setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
  test::BoxsimProcess box(QCoreApplication::applicationDirPath().toStdString() + "/kelvane-boxsim", {}, scratch.path());
  if (!box.started()) {
    std::fprintf(stderr, "kelvane-soak: kelvane-boxsim did not start\n");
    return 1;
  }
  std::filesystem::create_directories(scratch.path() / "Brasolt Marine");
  std::ofstream(scratch.path() / "Brasolt Marine" / "Kelvane.conf")
      << "[General]\nBaudRate=" << kBaudRate << "\nCaptureInterval=0\n\n[Ports]\nCOM8=" << box.devicePath() << "\n";

  platform::DesktopPlatform desktop;
  CountingShell shell(desktop.shell);
  platform::Platform platform{
      shell, desktop.clock, desktop.bitmaps, desktop.settings, desktop.serialPorts, desktop.threadPriority};
  CKelvaneApp app(platform);
  if (!app.InitInstance()) return 1;
  CMainFrame& frame = *app.m_pMainWnd;
  shell.frame = &frame;
  frame.m_strCapturePath = scratch.File("soak.txt");
  Settle(500);
  const Counts start = CountsNow();

  std::printf(
      "kelvane soak: %ld s at %d baud, a record per block, page every %d s, theme every %d s, "
      "CONNECT closed for %d s every %d s\n",
      seconds, kBaudRate, kPageEverySeconds, kThemeEverySeconds, kReconnectPauseSeconds, kReconnectEverySeconds);
  Soak soak(frame, seconds);
  soak.Run();
  Settle(500);
  const Counts end = CountsNow();

  std::printf("%8s %12s %12s\n", "second", "peak KB", "lowest KB");
  for (const Sample& s : soak.samples) {
    std::printf("%8ld %12ld %12ld\n", s.second, s.peakBytes / 1024, s.lowestBytes / 1024);
  }

  bool ok = true;
  // The first of each action (a message box above all) sets up what it keeps for good.
  const long warmUp = std::clamp(seconds / 4, kReconnectEverySeconds + kReconnectPauseSeconds + 1L, 300L);
  long low = 0;
  long high = 0;
  for (const Sample& s : soak.samples) {
    if (s.second < warmUp) continue;
    low = low == 0 ? s.peakBytes : std::min(low, s.peakBytes);
    high = std::max(high, s.peakBytes);
  }
  const std::string spread = "peaks after " + std::to_string(warmUp) + " s " + std::to_string(low / 1024) + " to " +
                             std::to_string(high / 1024) + " KB, spread " + std::to_string((high - low) / 1024) +
                             " KB (limit 1024 KB)";
  if (kMemoryJudged) {
    ok &= Report("resident memory", high - low <= kFlatMemoryBytes, spread);
  } else {
    std::printf("%-22s %s: not judged under AddressSanitizer\n", "resident memory", spread.c_str());
  }
  ok &= Report("file descriptors", end.fds == start.fds,
               "start " + std::to_string(start.fds) + ", end " + std::to_string(end.fds));
  ok &= Report("threads", end.threads == start.threads,
               "start " + std::to_string(start.threads) + ", end " + std::to_string(end.threads));

  const test::CaptureLogCheck log = test::CheckCaptureLog(frame.m_strCapturePath);
  ok &= Report("records", log.wellFormed && log.records == shell.blocksWhileRecording && log.records > 0,
               "written " + std::to_string(log.records) + ", expected " + std::to_string(shell.blocksWhileRecording) +
                   " (blocks taken while recording)" +
                   (log.wellFormed ? ", numbered from 0 without a gap, every line whole" : ", " + log.firstFault));
  std::printf("%-22s closed and reopened %ld times, %ld notices \"%s\"; %ld page changes; %ld theme switches\n",
              "commands", soak.reconnects, soak.disconnectNotices, kDisconnectNotice, soak.pageChanges,
              soak.themeSwitches);
  ok &= Report("unexpected events", soak.problems.empty(), std::to_string(soak.problems.size()));
  for (const std::string& problem : soak.problems) std::printf("  %s\n", problem.c_str());

  shell.frame = nullptr;
  app.DestroyMainWindow();
  box.Stop();
  std::printf("result: %s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
