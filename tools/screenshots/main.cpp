// kelvane-screenshots: the README's pictures of the real window, drawn offscreen. Starts
// Kelvane's main window on the Qt shell in a throwaway settings folder, decodes one
// received block of sample readings and saves the window as day.png and night.png.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "app/kelvane_app.h"
#include "platform/qt/desktop_platform.h"
#include "platform/qt/screen_widget.h"
#include "support/temp_dir.h"

namespace {

// "$" body "*" and the checksum of the body.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char checksum[4];
  std::snprintf(checksum, sizeof checksum, "%02X", sum);
  return "$" + body + "*" + checksum + "\r\n";
}

// One block as the box sends it: the transducer readings of the first page, the status
// sentence and filler up to the block's 280 bytes.
std::string SampleBlock() {
  std::string block =
      Sentence("IIXDR,C,14.5,C,WATER  0") + Sentence("IIXDR,C,21.3,C,AIR    1") + Sentence("IIXDR,P,1.013,B,BARO   2") +
      Sentence("IIXDR,U,12.6,V,BATT   3") + Sentence("IIXDR,A,-4.5,D,HEEL   4") + Sentence("IIXDR,A,1.2,D,TRIM   5") +
      Sentence("IIXDR,H,68.0,P,HUMID  6") + Sentence("IIXDR,N,3.20,K,WIND   7") + Sentence("IIXDR,G,0.32,M,TIDE   8");
  block.resize(280 > block.size() ? 280 : block.size() + 40, ' ');
  return block;
}

bool Save(platform::QtShell& shell, const QDir& folder, const char* name) {
  const QString path = folder.filePath(name);
  if (!shell.window()->grab().save(path, "PNG")) {
    std::fprintf(stderr, "kelvane-screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 2 || !QDir(argv[1]).exists()) {
    std::fprintf(stderr, "usage: kelvane-screenshots OUTPUT-FOLDER\n");
    return 2;
  }
  const QDir folder(QDir(argv[1]).absolutePath());
  test::TempDir scratch;
  test::ScopedWorkingDir workingDir(scratch.path());
  setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);

  platform::DesktopPlatform desktop;
  platform::QtShell& shell = desktop.shell;
  CKelvaneApp app(desktop.platform);
  if (!app.InitInstance()) return 1;
  CMainFrame& frame = *app.m_pMainWnd;
  shell.screen()->SetZoom(2);

  bool saved = true;
  for (const auto& [command, name] :
       {std::pair{res::kCmdDisplayDay, "day.png"}, std::pair{res::kCmdDisplayNight, "night.png"}}) {
    frame.OnCommand(command);
    frame.DecodeBlock(SampleBlock());
    frame.m_bRedrawBackground = false;
    frame.RepaintWindow();
    QApplication::processEvents();
    saved = Save(shell, folder, name) && saved;
  }
  app.DestroyMainWindow();
  return saved ? 0 : 1;
}
