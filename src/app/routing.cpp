// The routing table: command and message numbers to their handlers.
#include <map>

#include "app/main_frame.h"
#include "resources.h"

namespace {

using CommandHandler = void (*)(CMainFrame&);

const std::map<unsigned, CommandHandler>& CommandRoutes() {
  static const std::map<unsigned, CommandHandler> routes = {
      {res::kCmdSave, [](CMainFrame& f) { f.OnSave(); }},
      {res::kCmdRecord, [](CMainFrame& f) { f.OnRecord(); }},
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

bool CMainFrame::OnMessage(unsigned message, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {
  switch (message) {
    default:
      return false;
  }
}
