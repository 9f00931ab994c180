#include "platform/console/console_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> signalWakeFd{-1};
std::atomic<int> signalCount{0};
std::atomic<int> lastSignal{0};

extern "C" void OnTerminationSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGHUP) {
    // The terminal and whatever carried it are gone: a write to them must fail, not end
    // the program before it has finished with the box.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
  }
  lastSignal = signal;
  ++signalCount;
  const int fd = signalWakeFd.load();
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe is already awake.
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

ConsoleLoop::ConsoleLoop() {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
  signalCount = 0;
  lastSignal = 0;
  signalWakeFd = wakeWrite_;
  SetHandler(OnTerminationSignal);
}

ConsoleLoop::~ConsoleLoop() {
  SetHandler(SIG_DFL);
  signalWakeFd = -1;
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

void ConsoleLoop::PostToUiThread(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &byte, 1);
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
    task();
  }
}

bool ConsoleLoop::Interrupted() const {
  return signalCount > 0;
}

int ConsoleLoop::SignalCount() const {
  return signalCount;
}

int ConsoleLoop::LastSignal() const {
  return lastSignal;
}

ConsoleLoop::Result ConsoleLoop::RunUntil(const std::function<bool()>& done, Clock::time_point deadline,
                                          Clock::duration recheck) {
  while (true) {
    if (Interrupted()) return Result::Interrupted;
    RunPosted();
    if (done()) return Result::Done;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return Result::TimedOut;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline - now, recheck));
    pollfd wake{wakeRead_, POLLIN, 0};
    if (poll(&wake, 1, static_cast<int>(wait.count()) + 1) > 0) {
      char bytes[64];
      while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
      }
    }
  }
}

}  // namespace platform
