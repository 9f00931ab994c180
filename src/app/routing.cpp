// The routing table: command and message numbers to their handlers.
#include <functional>
#include <map>

#include "app/main_frame.h"
#include "app/setting_menus.h"
#include "resources.h"

namespace {

using CommandHandler = std::function<void(CMainFrame&)>;

std::map<unsigned, CommandHandler> MakeCommandRoutes() {
  std::map<unsigned, CommandHandler> routes = {
      {res::kCmdExit, [](CMainFrame& f) { f.OnExit(); }},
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
      {res::kCmdPortDevice, [](CMainFrame& f) { f.OnPortDevice(); }},
      {res::kCmdViewRecording, [](CMainFrame& f) { f.OnViewRecording(); }},
  };
  for (const res::SettingMenu& menu : res::kSettingMenus) {
    for (const res::SettingChoice& choice : menu.choices) {
      routes.emplace(choice.command, [setting = menu.setting, value = choice.value](CMainFrame& f) {
        SelectSetting(f, setting, value);
      });
    }
  }
  return routes;
}

const std::map<unsigned, CommandHandler>& CommandRoutes() {
  // Built on the first call and kept from then on. Handlers take the frame as an argument, so the
  // table is tied to no particular window.
  static const std::map<unsigned, CommandHandler> routes = MakeCommandRoutes();
  return routes;
}

}  // namespace

bool CMainFrame::OnCommand(unsigned command) {
  const auto& routes = CommandRoutes();
  const auto it = routes.find(command);
  if (it == routes.end()) return false;
  // The Exit handler may destroy this object before it returns, so no member may be touched after
  // this call.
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
    case res::kWmTimer:
      OnStatusTick(wParam);
      return true;
    default:
      return false;
  }
}
