// The routing table: command and message numbers to their handlers.
#include <map>

#include "app/main_frame.h"
#include "resources.h"

namespace {

using CommandHandler = void (*)(CMainFrame&);

const std::map<unsigned, CommandHandler>& CommandRoutes() {
  static const std::map<unsigned, CommandHandler> routes = {
      {res::kCmdExit, [](CMainFrame& f) { f.OnExit(); }},
      {res::kCmdCom1, [](CMainFrame& f) { f.OnComPort(0); }},
      {res::kCmdCom1 + 1, [](CMainFrame& f) { f.OnComPort(1); }},
      {res::kCmdCom1 + 2, [](CMainFrame& f) { f.OnComPort(2); }},
      {res::kCmdCom1 + 3, [](CMainFrame& f) { f.OnComPort(3); }},
      {res::kCmdCom1 + 4, [](CMainFrame& f) { f.OnComPort(4); }},
      {res::kCmdCom1 + 5, [](CMainFrame& f) { f.OnComPort(5); }},
      {res::kCmdCom1 + 6, [](CMainFrame& f) { f.OnComPort(6); }},
      {res::kCmdCom8, [](CMainFrame& f) { f.OnComPort(7); }},
      {res::kCmdBaud2400, [](CMainFrame& f) { f.OnBaudRate(2400); }},
      {res::kCmdBaud4800, [](CMainFrame& f) { f.OnBaudRate(4800); }},
      {res::kCmdBaud9600, [](CMainFrame& f) { f.OnBaudRate(9600); }},
      {res::kCmdBaud19200, [](CMainFrame& f) { f.OnBaudRate(19200); }},
      {res::kCmdCapture1Sec, [](CMainFrame& f) { f.OnCaptureInterval(1); }},
      {res::kCmdCapture2Sec, [](CMainFrame& f) { f.OnCaptureInterval(2); }},
      {res::kCmdCapture5Sec, [](CMainFrame& f) { f.OnCaptureInterval(5); }},
      {res::kCmdCapture10Sec, [](CMainFrame& f) { f.OnCaptureInterval(10); }},
      {res::kCmdCapture30Sec, [](CMainFrame& f) { f.OnCaptureInterval(30); }},
      {res::kCmdCapture60Sec, [](CMainFrame& f) { f.OnCaptureInterval(60); }},
      {res::kCmdCapture2Min, [](CMainFrame& f) { f.OnCaptureInterval(120); }},
      {res::kCmdCapture5Min, [](CMainFrame& f) { f.OnCaptureInterval(300); }},
      {res::kCmdCapture10Min, [](CMainFrame& f) { f.OnCaptureInterval(600); }},
      {res::kCmdCapture30Min, [](CMainFrame& f) { f.OnCaptureInterval(1800); }},
      {res::kCmdPageXdr0to8, [](CMainFrame& f) { f.SelectPage(0); }},
      {res::kCmdPageXdr9to15, [](CMainFrame& f) { f.SelectPage(1); }},
      {res::kCmdPageMtwDbt, [](CMainFrame& f) { f.SelectPage(2); }},
      {res::kCmdPageVlwVhw, [](CMainFrame& f) { f.SelectPage(3); }},
      {res::kCmdPageGpgll, [](CMainFrame& f) { f.SelectPage(4); }},
      {res::kCmdDisplayDay, [](CMainFrame& f) { f.OnDisplayDay(); }},
      {res::kCmdDisplayNight, [](CMainFrame& f) { f.OnDisplayNight(); }},
      {res::kCmdAbout, [](CMainFrame& f) { f.OnAppAbout(); }},
      {res::kCmdEditCopy, [](CMainFrame& f) { f.OnEditCopy(); }},
      {res::kCmdEditPaste, [](CMainFrame& f) { f.OnEditPaste(); }},
      {res::kCmdEditUndo, [](CMainFrame& f) { f.OnEditUndo(); }},
      {res::kIdOk, [](CMainFrame& f) { f.OnOK(); }},
      {res::kCmdSave, [](CMainFrame& f) { f.OnSave(); }},
      {res::kCmdFlash, [](CMainFrame& f) { f.OnFlash(); }},
      {res::kCmdRecord, [](CMainFrame& f) { f.OnRecord(); }},
      {res::kCmdConnect, [](CMainFrame& f) { f.OnConnect(); }},
      {res::kCmdBoxNextPage, [](CMainFrame& f) { f.OnBoxCommandN(); }},
      {res::kCmdBoxSetDisplay, [](CMainFrame& f) { f.OnBoxCommandS(); }},
  };
  return routes;
}

}  // namespace

bool CMainFrame::OnCommand(unsigned command) {
  const auto& routes = CommandRoutes();
  const auto it = routes.find(command);
  if (it == routes.end()) return false;
  it->second(*this);
  return true;
}

bool CMainFrame::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case res::kTrayNotifyMessage:
      OnTrayNotify(wParam, lParam);
      return true;
    case res::kWmHelp:
      OnHelp();
      return true;
    default:
      return false;
  }
}
