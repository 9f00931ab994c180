#include "platform/console/console_loop.h"

#include "platform/console/stop_requests.h"

namespace platform {

ConsoleLoop::ConsoleLoop() {
  stop_requests::Catch();
}

ConsoleLoop::~ConsoleLoop() {
  stop_requests::Release();
}

void ConsoleLoop::PostToUiThread(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  stop_requests::Wake();
}

void ConsoleLoop::RunPosted() {
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (posted_.empty()) return;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    // Runs unlocked, so a task may post another, which this same drain then runs.
    task();
  }
}

bool ConsoleLoop::Interrupted() const {
  return stop_requests::Count() > 0;
}

int ConsoleLoop::SignalCount() const {
  return stop_requests::Count();
}

int ConsoleLoop::LastSignal() const {
  return stop_requests::Last();
}

ConsoleLoop::Result ConsoleLoop::RunUntil(const std::function<bool()>& done, Clock::time_point deadline,
                                          Clock::duration recheck) {
  while (true) {
    if (Interrupted()) return Result::Interrupted;
    RunPosted();
    if (done()) return Result::Done;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return Result::TimedOut;
    stop_requests::WaitForWake(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline - now, recheck)));
  }
}

}  // namespace platform
