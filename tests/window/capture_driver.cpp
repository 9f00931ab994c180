// kelvane-capture-driver DEVICE LOG INTERVAL [BAUD]: the program's core on the scripted
// shell and the real serial devices. It connects "COM8:" (mapped to DEVICE), records into
// LOG every INTERVAL seconds, and reports every title and message box on standard output,
// until its standard input ends (then it shuts down as closing the window does) or it is
// killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/kelvane_app.h"
#include "platform/file_size_signal.h"
#include "support/headless_platform.h"

namespace {

class ReportingShell final : public test::ScriptedShell {
 public:
  void SetTitle(const std::string& newTitle) override {
    ScriptedShell::SetTitle(newTitle);
    Report("TITLE " + newTitle);
  }
  platform::MessageResult ShowMessage(const std::string& text, const std::string& caption,
                                      platform::MessageButtons buttons) override {
    Report("MESSAGE " + caption + ": " + text);
    return ScriptedShell::ShowMessage(text, caption, buttons);
  }

 private:
  static void Report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fputs("usage: kelvane-capture-driver DEVICE LOG INTERVAL [BAUD]\n", stderr);
    return 2;
  }
  platform::IgnoreFileSizeSignal();  // as the program does
  ReportingShell shell;
  platform::SystemClock clock;
  platform::ResourceBitmapSource bitmaps;
  test::MemorySettingsStore settings;
  platform::PosixSerialPorts serialPorts;
  platform::PosixThreadPriority threadPriority;
  platform::Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
  settings.values = {{"ComPort", 7}, {"CaptureInterval", std::atoi(argv[3])}};
  if (argc == 5) settings.values["BaudRate"] = std::atoi(argv[4]);
  settings.portPaths["COM8:"] = argv[1];

  CKelvaneApp app(platform);
  if (!app.InitInstance()) return 1;
  app.m_pMainWnd->m_strCapturePath = argv[2];
  shell.SendCommand(res::kCmdConnect);
  shell.SendCommand(res::kCmdRecord);

  bool done = false;
  std::thread input([&shell, &done] {
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    shell.PostToUiThread([&done] { done = true; });
  });
  while (!done) shell.RunUntil([&done] { return done; }, std::chrono::hours(1));
  input.join();
  app.DestroyMainWindow();
  return 0;
}
