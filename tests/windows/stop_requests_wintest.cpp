// The console's requests to stop on Windows: each console control event stops the loop, as
// its signal does on Linux, and wakes its wait at once. An event is delivered as Windows
// delivers it, on a thread of its own started at kernelbase's CtrlRoutine, which runs the
// process's handlers in turn (the default one ends the process).
//
// Under Wine a console's Ctrl+C and GenerateConsoleCtrlEvent(CTRL_C_EVENT) reach the process
// as a Unix SIGINT, which Wine turns into that same thread (tests/windows/cli_wine_test.sh
// stops kelvane-cli.exe so). Wine cannot produce the other events: GenerateConsoleCtrlEvent
// with CTRL_BREAK_EVENT fails with ERROR_INVALID_HANDLE on its Unix console, a hang-up of the
// terminal ends the process at once, and only wineconsole's window, which needs a display,
// sends CTRL_CLOSE_EVENT. Nor does a process without a console have one to raise events on.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <csignal>

#include "platform/console/console_loop.h"

namespace {

using namespace std::chrono_literals;
using platform::ConsoleLoop;

// Starts the delivery of `event`, as the system starts it; null where kernelbase has no
// CtrlRoutine.
HANDLE DeliverControlEvent(DWORD event) {
  void* routine = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine"));
  if (routine == nullptr) return nullptr;
  return CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(routine),
                      reinterpret_cast<void*>(static_cast<DWORD_PTR>(event)), 0, nullptr);
}

TEST(StopRequestsTest, EachControlEventStopsTheLoopAsItsSignal) {
  const struct {
    const char* name;
    DWORD event;
    int signal;
    bool holdsTheProcess;  // the system ends the process once the handler returns
  } cases[] = {
      {"Ctrl+C", CTRL_C_EVENT, SIGINT, false},
      {"Ctrl+Break", CTRL_BREAK_EVENT, SIGINT, false},
      {"a closed console", CTRL_CLOSE_EVENT, platform::kHangUpSignal, true},
      {"a log-off", CTRL_LOGOFF_EVENT, platform::kHangUpSignal, true},
      {"a shut-down", CTRL_SHUTDOWN_EVENT, platform::kHangUpSignal, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleLoop loop;
    const ConsoleLoop::Clock::time_point delivered = ConsoleLoop::Clock::now();
    const HANDLE delivery = DeliverControlEvent(c.event);
    ASSERT_NE(delivery, nullptr);
    // Only the event can end this run: nothing is done, the deadline and the recheck are far.
    const ConsoleLoop::Result result = loop.RunUntil([] { return false; }, ConsoleLoop::Clock::now() + 60s, 60s);
    EXPECT_EQ(result, ConsoleLoop::Result::Interrupted);
    // The request wakes the wait: without the wake the run would last its 60 s. 4 s is
    // ample for a thread's start and a wake on a loaded machine.
    EXPECT_LT(ConsoleLoop::Clock::now() - delivered, 4s);
    EXPECT_EQ(loop.SignalCount(), 1);
    EXPECT_EQ(loop.LastSignal(), c.signal);
    // After a close, a log-off or a shut-down the handler keeps the process for 4.5 s of the
    // system's 5 while the work stops at its next exchange: it still holds it a second after
    // the loop saw the request.
    if (c.holdsTheProcess) {
      EXPECT_EQ(WaitForSingleObject(delivery, 1000), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    // The handler took the event: the default handler, which ends the process, never ran.
    ASSERT_EQ(WaitForSingleObject(delivery, 10000), WAIT_OBJECT_0);
    CloseHandle(delivery);
  }
}

// A request that came while nothing ran is not lost: the next run ends at once.
TEST(StopRequestsTest, ARequestBeforeTheRunEndsItAtOnce) {
  ConsoleLoop loop;
  const HANDLE delivery = DeliverControlEvent(CTRL_BREAK_EVENT);
  ASSERT_NE(delivery, nullptr);
  ASSERT_EQ(WaitForSingleObject(delivery, 10000), WAIT_OBJECT_0);
  CloseHandle(delivery);
  bool ran = false;
  EXPECT_EQ(loop.RunUntil([&ran] { return ran = true; }, ConsoleLoop::Clock::now() + 60s),
            ConsoleLoop::Result::Interrupted);
  EXPECT_FALSE(ran);
}

}  // namespace
