// Every number of the routing table reaches its handler: each one, sent to a started (and,
// where the command needs it, connected) window, shows the effect its handler has.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "serial_frame_fixture.h"

namespace {

using platform::MessageButtons;
using test::MessageRecord;
using namespace std::chrono_literals;

class RoutingTest : public test::SerialFrameTest {};

// One row of the routing table below. The loop starts a window, connects it if connected is set,
// and only then runs before, so before can override whatever starting and connecting left behind.
// The effect is checked after the command has returned.
struct Route {
  unsigned command;
  bool connected;
  std::function<void(CMainFrame&)> before;  // a state the handler visibly changes
  std::function<bool(const CMainFrame&)> effect;
};

TEST_F(RoutingTest, EveryRoutedCommandReachesItsHandler) {
  const auto none = [](CMainFrame&) {};
  // The whole message list is compared, so a second message fails the row as much as a wrong one.
  // The inner lambda copies text and caption because it is called long after the references passed
  // in here have ended.
  const auto onlyMessage = [this](const std::string& text, const std::string& caption) {
    return [this, text, caption](const CMainFrame&) {
      return shell.messages == std::vector<MessageRecord>{{text, caption, MessageButtons::Ok}};
    };
  };
  // The index counts from 0 and the port name from 1, and both must fit: command 146 gives index 0
  // with "COM1:", command 153 gives index 7 with "COM8:".
  const auto port = [](int index) {
    return [index](const CMainFrame& f) {
      return f.m_nComPort == index && f.m_strPortName == "COM" + std::to_string(index + 1) + ":";
    };
  };
  const auto baud = [](int rate) { return [rate](const CMainFrame& f) { return f.m_nBaudRate == rate; }; };
  const auto interval = [](int seconds) {
    return [seconds](const CMainFrame& f) { return f.m_nCaptureInterval == seconds; };
  };
  const auto awayFromPage = [](CMainFrame& f) { f.m_nPage = f.m_nPage == 0 ? 4 : 0; };
  const auto page = [](int number) { return [number](const CMainFrame& f) { return f.m_nPage == number; }; };
  // The theme rows expect 0 or 1. Starting from 2 means a handler that does nothing fails both of
  // them.
  const auto noTheme = [](CMainFrame& f) { f.m_nDisplayType = 2; };
  const auto theme = [](int type) { return [type](const CMainFrame& f) { return f.m_nDisplayType == type; }; };
  // Both sentences expected here are eight characters long, hence the 8. A sentence still waiting
  // from the connection would be compared in their place, so it has to be taken off the line
  // first.
  const auto sent = [this](const std::string& sentence) {
    return [this, sentence](const CMainFrame&) { return box->Receive(8, 2s) == sentence; };
  };

  // Where before sets a value, it differs from the one expected: command 185 starts from 9600 to
  // reach 19200, and 154 from interval 0 to reach 1. Command 164 sets the m_bConnected flag
  // directly instead of connecting, as its message concerns the missing capture path.
  const Route routes[] = {
      {101, false, none, [this](const CMainFrame&) { return shell.windowClosed && !shell.trayIconShown; }},
      {143, false, none, [this](const CMainFrame& f) { return f.m_bConnected && shell.checks.at(143); }},
      {144, false, none, [this](const CMainFrame&) { return shell.fileDialogs.size() == 1; }},
      {145, true, none, [this](const CMainFrame&) { return shell.fileDialogs.size() == 1; }},
      {146, false, none, port(0)},
      {147, false, none, port(1)},
      {148, false, none, port(2)},
      {149, false, none, port(3)},
      {150, false, none, port(4)},
      {151, false, none, port(5)},
      {152, false, none, port(6)},
      {153, false, [](CMainFrame& f) { f.m_nComPort = 0; }, port(7)},
      {182, false, none, baud(2400)},
      {183, false, none, baud(4800)},
      {184, false, none, baud(9600)},
      {185, false, [](CMainFrame& f) { f.m_nBaudRate = 9600; }, baud(19200)},
      {154, false, [](CMainFrame& f) { f.m_nCaptureInterval = 0; }, interval(1)},
      {155, false, none, interval(2)},
      {158, false, none, interval(5)},
      {157, false, none, interval(10)},
      {165, false, none, interval(30)},
      {160, false, none, interval(60)},
      {159, false, none, interval(120)},
      {161, false, none, interval(300)},
      {162, false, none, interval(600)},
      {163, false, none, interval(1800)},
      {119, false, awayFromPage, page(0)},
      {118, false, awayFromPage, page(1)},
      {166, false, awayFromPage, page(2)},
      {181, false, awayFromPage, page(3)},
      {187, false, awayFromPage, page(4)},
      {179, false, noTheme, theme(0)},
      {180, false, noTheme, theme(1)},
      {57664, false, none, [this](const CMainFrame&) { return shell.aboutBoxCount == 1; }},
      {120, true, none, sent("$PQRVC,N")},
      {176, true, none, sent("$PQRVC,S")},
      {164, false, [](CMainFrame& f) { f.m_bConnected = true; },
       onlyMessage("No Capture file path specified", "Error")},
      {57634, false, none, onlyMessage("Copies the current selection to the clipboard", "Toolbar")},
      {57637, false, none, onlyMessage("Pastes the clipboard to the document", "Toolbar")},
      {57643, false, none, onlyMessage("Undoes the last edit command", "Toolbar")},
      {1, false, none, onlyMessage("OK adornment", "Toolbar")},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.command);
    CMainFrame& f = StartOn();
    if (route.connected) ConnectAndTakeG();
    route.before(f);
    // The shell outlives each window, so its records are emptied after connecting and after
    // before. The rows that expect exactly one dialog, message or about box then count only what
    // the command itself caused.
    shell.messages.clear();
    shell.fileDialogs.clear();
    shell.aboutBoxCount = 0;
    shell.windowClosed = false;
    EXPECT_TRUE(f.OnCommand(route.command));
    EXPECT_TRUE(route.effect(f));
    // The next window starts from a box with nothing left on its line.
    frame.reset();
    ReplaceBox();
  }
}

}  // namespace
