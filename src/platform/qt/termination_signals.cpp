#include "platform/qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

#include "platform/termination_hold.h"

namespace platform {
namespace {

volatile std::sig_atomic_t g_wakeWrite = -1;
std::atomic<int> g_signalsTaken{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal closes the window. A later one ends the program at once, as the
// signal's own action would, unless a load is under way: that closes the window once done.
void OnTerminationSignal(int signal) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_wakeWrite, &byte, 1);
  if (g_signalsTaken.fetch_add(1) > 0 && !TerminationHold::Held()) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Blocked while its handler runs: it acts as the handler returns.
    raise(signal);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onTerminate) : onTerminate_(std::move(onTerminate)) {
  int fds[2];
  // Without the pipe the signals keep their default action: the program still ends.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  g_wakeWrite = wakeWrite_;
  g_signalsTaken = 0;

  notifier_ = std::make_unique<QSocketNotifier>(wakeRead_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    char bytes[16];
    while (read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
    notifier_->setEnabled(false);
    if (onTerminate_) onTerminate_();
  });

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGINT, &action, &previousInt_);
}

TerminationSignals::~TerminationSignals() {
  if (wakeRead_ < 0) return;
  // The old actions return before the pipe closes, so a late signal cannot write to a closed or
  // reused descriptor.
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  g_wakeWrite = -1;
  notifier_.reset();
  close(wakeRead_);
  close(wakeWrite_);
}

}  // namespace platform
