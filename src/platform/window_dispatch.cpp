/*
 * Counts the handler calls in progress and delays the end of the window until none is left.
 * Commands, messages and paints all pass through Dispatch. A close inside a handler finds depth_
 * at 1 or more, so the outermost Dispatch finishes it.
 */
#include "platform/window_dispatch.h"

namespace platform {

void WindowDispatch::Open(WindowHandlers handlers) {
  handlers_ = std::move(handlers);
  closed_ = false;
  gone_ = false;
}

void WindowDispatch::Dispatch(const std::function<void()>& call) {
  if (gone_) return;
  ++depth_;
  call();
  --depth_;
  FinishCloseIfDue();
}

void WindowDispatch::SendCommand(unsigned command) {
  Dispatch([&] {
    if (handlers_.command) handlers_.command(command);
  });
}

void WindowDispatch::SendWindowMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  Dispatch([&] {
    if (handlers_.message) handlers_.message(message, wParam, lParam);
  });
}

void WindowDispatch::Paint(Canvas& canvas) {
  Dispatch([&] {
    if (handlers_.paint) handlers_.paint(canvas);
  });
}

void WindowDispatch::Closed() {
  closed_ = true;
  FinishCloseIfDue();
}

void WindowDispatch::FinishCloseIfDue() {
  if (!closed_ || gone_ || depth_ > 0) return;
  // Set first, so that a Closed or Dispatch made from onGone_ returns early.
  gone_ = true;
  handlers_ = {};
  if (onGone_) onGone_();
}

}  // namespace platform
