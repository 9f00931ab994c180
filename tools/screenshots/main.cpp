// kelvane-screenshots: the README's pictures of the real window, drawn offscreen with live
// readings. Starts kelvane-boxsim (beside this program) on a pseudo-terminal, maps COM8 to
// it in a throwaway settings folder, starts Kelvane's main window on the Qt shell,
// connects, and saves the window in each theme once fresh readings have been painted.
// Given a capture log as well (one recorded from kelvane-boxsim by kelvane-cli record),
// it saves the chart window of that log too, as chart.png.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/kelvane_app.h"
#include "platform/qt/screen_widget.h"
#include "programs/kelvane/desktop_platform.h"
#include "support/temp_dir.h"

namespace {

constexpr int kWaitMs = 15000;

void Fail(const QString& why) {
  std::fprintf(stderr, "kelvane-screenshots: %s\n", qPrintable(why));
}

// Runs the event loop until the reader has delivered `blocks` more blocks (seen as
// repaints of cells only) or the wait runs out.
bool WaitForBlocks(CMainFrame& frame, int blocks) {
  QElapsedTimer timer;
  timer.start();
  int seen = 0;
  std::int32_t last[CMainFrame::kGridCells] = {};
  while (seen < blocks && timer.elapsed() < kWaitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!std::equal(std::begin(last), std::end(last), frame.m_nGrid[0])) {
      std::copy(std::begin(frame.m_nGrid[0]), std::end(frame.m_nGrid[0]), last);
      ++seen;
    }
  }
  return seen >= blocks;
}

// Answers every message box the program shows meanwhile, and tells what it said.
void AnswerMessageBoxes(QObject* owner) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Fail("the program said \"" + box->text() + "\" (" + box->windowTitle() + ")");
      box->done(QMessageBox::Ok);
    }
  });
  timer->start(50);
}

// The chart window of `log` in the Day colours, with the first four readings shown.
bool SaveChart(platform::QtShell& shell, const std::string& log, const QString& path) {
  shell.SetDarkPalette(false);
  shell.Recordings()->ViewRecording(log);
  const auto windows = shell.Recordings()->OpenWindows();
  if (windows.empty()) {
    Fail("cannot chart " + QString::fromStdString(log));
    return false;
  }
  platform::RecordingChart& chart = *windows.back();
  for (int reading = 4; reading < static_cast<int>(chart.findChildren<QCheckBox*>().size()); ++reading)
    chart.ShowReading(reading, false);
  chart.resize(960, 480);
  QApplication::processEvents();
  if (chart.grab().save(path, "PNG")) return true;
  Fail("cannot write " + path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc < 2 || argc > 3 || !QDir(argv[1]).exists()) {
    std::fprintf(stderr, "usage: kelvane-screenshots OUTPUT-FOLDER [CAPTURE-LOG.txt]\n");
    return 2;
  }
  const QDir folder(QDir(argv[1]).absolutePath());
  const std::string log = argc == 3 ? std::filesystem::absolute(argv[2]).string() : std::string();
  test::TempDir scratch;
  test::ScopedWorkingDir workingDir(scratch.path());
  setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);

  const std::string link = (scratch.path() / "box").string();
  QProcess box;
  box.start(QCoreApplication::applicationDirPath() + "/kelvane-boxsim", {"--link", QString::fromStdString(link)});
  if (!box.waitForReadyRead(kWaitMs)) {
    Fail("kelvane-boxsim did not start");
    return 1;
  }
  std::filesystem::create_directories(scratch.path() / "Brasolt Marine");
  std::ofstream(scratch.path() / "Brasolt Marine" / "Kelvane.conf")
      << "[General]\nBaudRate=4800\n\n[Ports]\nCOM8=" << link << "\n";

  AnswerMessageBoxes(&application);
  platform::DesktopPlatform desktop;
  platform::QtShell& shell = desktop.shell;
  CKelvaneApp app(desktop.platform);
  if (!app.InitInstance()) return 1;
  CMainFrame& frame = *app.m_pMainWnd;
  shell.screen()->SetZoom(2);
  frame.OnCommand(res::kCmdConnect);
  if (!frame.m_bConnected) {
    Fail("cannot connect to kelvane-boxsim at " + QString::fromStdString(link));
    return 1;
  }

  bool saved = true;
  for (const auto& [command, name] :
       {std::pair{res::kCmdDisplayDay, "day.png"}, std::pair{res::kCmdDisplayNight, "night.png"}}) {
    frame.OnCommand(command);
    if (!WaitForBlocks(frame, 3)) {
      Fail("no readings from kelvane-boxsim");
      saved = false;
      break;
    }
    const QString path = folder.filePath(name);
    if (!shell.window()->grab().save(path, "PNG")) {
      Fail("cannot write " + path);
      saved = false;
    }
  }
  if (saved && !log.empty()) saved = SaveChart(shell, log, folder.filePath("chart.png"));
  app.DestroyMainWindow();
  box.terminate();
  box.waitForFinished(5000);
  return saved ? 0 : 1;
}
