// The UI thread of a console program: the main thread runs the tasks that other threads
// post, until the work is done, a deadline passes, or SIGINT, SIGTERM or SIGHUP asks it to
// end. On Windows Ctrl+C and Ctrl+Break count as SIGINT, and a closed console, a log-off or
// a shut-down as SIGHUP.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/shell.h"

namespace platform {

// The number LastSignal() gives after a hang-up: SIGHUP's, also where the system has none.
inline constexpr int kHangUpSignal = 1;

class ConsoleLoop final : public UiQueue {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Result { Done, TimedOut, Interrupted };

  // Catches SIGINT, SIGTERM and SIGHUP for the lifetime of the loop (one loop at a time).
  // After SIGHUP a broken pipe is an error, no longer a signal that ends the program.
  // Windows ends a process 5 s after its console closed: until then the loop goes on.
  ConsoleLoop();
  ~ConsoleLoop() override;
  ConsoleLoop(const ConsoleLoop&) = delete;
  ConsoleLoop& operator=(const ConsoleLoop&) = delete;

  void PostToUiThread(std::function<void()> task) override;

  // Runs posted tasks on the calling thread until `done` holds, `deadline` passes or a
  // signal came (also one that came before). `done` is looked at after every task and
  // at least every `recheck`.
  Result RunUntil(const std::function<bool()>& done, Clock::time_point deadline,
                  Clock::duration recheck = std::chrono::milliseconds(200));
  bool Interrupted() const;
  // The signals caught so far, and the number of the last one (0 before any).
  int SignalCount() const;
  int LastSignal() const;

 private:
  void RunPosted();

  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace platform
