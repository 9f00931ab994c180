// The frame window's handlers as a shell calls them, and the end of the window: a close
// that happens inside a handler (Exit, or a modal box's own loop) lets the owner destroy
// the main window object only after that handler has returned.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/bitmap.h"
#include "platform/shell.h"

namespace platform {

class WindowDispatch {
 public:
  // Runs once the window has closed and no handler of the window is running any more.
  explicit WindowDispatch(std::function<void()> onGone) : onGone_(std::move(onGone)) {}

  // A new window, open, with its handlers.
  void Open(WindowHandlers handlers);
  // Runs `call`, a call into the handlers; nothing once the window is gone.
  void Dispatch(const std::function<void()>& call);
  void SendCommand(unsigned command);
  void SendWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  void Paint(Canvas& canvas);
  // The window has closed; the handlers go once none of them runs.
  void Closed();

  bool closed() const { return closed_; }

 private:
  void FinishCloseIfDue();

  std::function<void()> onGone_;
  WindowHandlers handlers_;
  int depth_ = 0;
  bool closed_ = false;  // the window has closed
  bool gone_ = false;    // onGone has run; the handlers are cleared
};

}  // namespace platform
