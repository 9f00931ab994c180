// The command bar: menu 200 as drop-down menus, the buttons of toolbar 200, and the check
// marks that show the record.
#include <array>

#include "app/main_frame.h"
#include "resources.h"

namespace {

struct MarkedChoice {
  unsigned command;
  std::int32_t value;
};

// The Page items, in the order of the page flags.
constexpr std::array<unsigned, CMainFrame::kPages> kPageCommands = {
    res::kCmdPageXdr0to8, res::kCmdPageXdr9to15, res::kCmdPageMtwDbt, res::kCmdPageVlwVhw, res::kCmdPageGpgll};

constexpr std::array<MarkedChoice, 4> kBaudChoices = {{
    {res::kCmdBaud2400, 2400},
    {res::kCmdBaud4800, 4800},
    {res::kCmdBaud9600, 9600},
    {res::kCmdBaud19200, 19200},
}};

constexpr std::array<MarkedChoice, 10> kCaptureChoices = {{
    {res::kCmdCapture1Sec, 1},
    {res::kCmdCapture2Sec, 2},
    {res::kCmdCapture5Sec, 5},
    {res::kCmdCapture10Sec, 10},
    {res::kCmdCapture30Sec, 30},
    {res::kCmdCapture60Sec, 60},
    {res::kCmdCapture2Min, 120},
    {res::kCmdCapture5Min, 300},
    {res::kCmdCapture10Min, 600},
    {res::kCmdCapture30Min, 1800},
}};

constexpr std::int32_t kMenuComPorts = res::kCmdCom8 - res::kCmdCom1 + 1;

}  // namespace

void CMainFrame::RefreshCommandBar(bool reset) {
  platform::Shell& shell = platform_.shell;
  if (!m_wndCommandBar) {
    m_wndCommandBar = shell.CreateCommandBar();
    // Without a bar there is nowhere to put the menu or the buttons.
    if (!m_wndCommandBar) return;
  }
  if (reset) shell.ClearCommandBar();
  shell.InsertMenuBar(res::MainMenu());
  SetMenuChecks();
  shell.AddToolbarButtons(res::MainToolbar(), platform_.bitmaps.LoadResource(res::kBmpToolbar));
}

void CMainFrame::SetMenuChecks() {
  platform::Shell& shell = platform_.shell;
  for (int page = 0; page < kPages; ++page) shell.CheckMenuItem(kPageCommands[page], m_bPageChecked[page] != 0);

  // A value outside the menu's choices marks none of its items.
  for (std::int32_t port = 0; port < kMenuComPorts; ++port) {
    shell.CheckMenuItem(res::kCmdCom1 + port, port == m_nComPort);
  }
  for (const MarkedChoice& choice : kBaudChoices) shell.CheckMenuItem(choice.command, choice.value == m_nBaudRate);
  for (const MarkedChoice& choice : kCaptureChoices) {
    shell.CheckMenuItem(choice.command, choice.value == m_nCaptureInterval);
  }
  shell.CheckMenuItem(res::kCmdDisplayDay, m_nDisplayType == 0);
  shell.CheckMenuItem(res::kCmdDisplayNight, m_nDisplayType == 1);

  // CONNECT is marked only while its own command runs, never by a rebuild.
  shell.CheckMenuItem(res::kCmdConnect, false);
}
