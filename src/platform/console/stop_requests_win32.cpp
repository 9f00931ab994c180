#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/console/console_loop.h"
#include "platform/console/stop_requests.h"

namespace platform::stop_requests {
namespace {

// Windows ends the process about 5 s after a close, log-off or shut-down event; the
// handler holds it off for most of that, so that the work stops at its next exchange.
constexpr DWORD kCloseGraceMs = 4500;

std::atomic<HANDLE> wakeEvent{nullptr};
std::atomic<int> requestCount{0};
std::atomic<int> lastRequest{0};

void SetWake() {
  const HANDLE event = wakeEvent.load();
  if (event != nullptr) SetEvent(event);
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      lastRequest = SIGINT;
      ++requestCount;
      SetWake();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      lastRequest = kHangUpSignal;
      ++requestCount;
      SetWake();
      // Returning would end the process at once; it ends when main() returns, or when the
      // system's grace runs out.
      Sleep(kCloseGraceMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void Catch() {
  wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  requestCount = 0;
  lastRequest = 0;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void Release() {
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
  const HANDLE event = wakeEvent.exchange(nullptr);
  if (event != nullptr) CloseHandle(event);
}

int Count() {
  return requestCount;
}

int Last() {
  return lastRequest;
}

void Wake() {
  SetWake();
}

void WaitForWake(std::chrono::milliseconds bound) {
  const HANDLE event = wakeEvent.load();
  if (event != nullptr) WaitForSingleObject(event, static_cast<DWORD>(bound.count()) + 1);
}

}  // namespace platform::stop_requests
