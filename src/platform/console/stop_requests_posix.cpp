#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/console/console_loop.h"
#include "platform/console/stop_requests.h"

static_assert(SIGHUP == platform::kHangUpSignal);

namespace platform::stop_requests {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

int wakeRead = -1;
std::atomic<int> wakeWrite{-1};
std::atomic<int> signalCount{0};
std::atomic<int> lastSignal{0};

void WriteWake() {
  const int fd = wakeWrite.load();
  if (fd < 0) return;
  const char byte = 1;
  // A full pipe is already awake.
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
}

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
  WriteWake();
  errno = savedErrno;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

void Catch() {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  signalCount = 0;
  lastSignal = 0;
  SetHandler(OnTerminationSignal);
}

void Release() {
  SetHandler(SIG_DFL);
  const int fd = wakeWrite.exchange(-1);
  if (fd >= 0) close(fd);
  if (wakeRead >= 0) close(wakeRead);
  wakeRead = -1;
}

int Count() {
  return signalCount;
}

int Last() {
  return lastSignal;
}

void Wake() {
  WriteWake();
}

void WaitForWake(std::chrono::milliseconds bound) {
  pollfd wake{wakeRead, POLLIN, 0};
  if (poll(&wake, 1, static_cast<int>(bound.count()) + 1) > 0) {
    char bytes[64];
    while (::read(wakeRead, bytes, sizeof bytes) > 0) {
    }
  }
}

}  // namespace platform::stop_requests
