// kelvane-regress-capture STREAM PAGE LOG: the capture log the window writes for a
// recorded stream shown on page PAGE (1 to 5). Each whole 280-byte block of STREAM goes to
// the window as the reader hands it over; the rest of the stream, as on the line, never
// shows. The window records at an interval of one second on a clock that stands at
// 2007-03-15 08:30:05 UTC and moves one second before each block, so every block gives a
// record and the log is the same on every machine. The page file is the working folder's, as the
// window's. Every message box goes to standard error and makes the run fail.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/kelvane_app.h"
#include "resources.h"
#include "serial/reader_thread.h"
#include "support/headless_platform.h"

int main(int argc, char** argv) {
  const int page = argc == 4 ? std::atoi(argv[2]) : 0;
  if (page < 1 || page > static_cast<int>(std::size(res::kPageChoices))) {
    std::fputs("usage: kelvane-regress-capture STREAM PAGE(1-5) LOG\n", stderr);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream bytes;
  if (file) bytes << file.rdbuf();
  const std::string stream = bytes.str();
  if (!file || file.bad()) {
    std::fprintf(stderr, "kelvane-regress-capture: cannot read %s\n", argv[1]);
    return 1;
  }

  test::HeadlessPlatform headless;
  CKelvaneApp app(headless.platform);
  if (!app.InitInstance()) return 1;
  CMainFrame& frame = *app.m_pMainWnd;
  headless.shell.SendCommand(res::kPageChoices[page - 1].command);
  frame.m_strCapturePath = argv[3];
  frame.m_nCaptureInterval = 1;
  // The blocks come straight from the stream, not from a line: the reader's side has tests
  // of its own, and a line would bring its timing into the records.
  frame.m_bConnected = true;
  headless.shell.SendCommand(res::kCmdRecord);
  for (std::size_t at = 0; at + serial::kBlockSize <= stream.size(); at += serial::kBlockSize) {
    ++headless.clock.now;
    frame.TakeBlock(serial::BlockText(reinterpret_cast<const std::uint8_t*>(stream.data() + at), serial::kBlockSize));
  }
  headless.shell.SendCommand(res::kCmdRecord);
  app.DestroyMainWindow();

  for (const test::MessageRecord& message : headless.shell.messages) {
    std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
  }
  return headless.shell.messages.empty() ? 0 : 1;
}
