/*
 * Carries SIGTERM and SIGINT out of signal context, where few functions may be called, into the Qt
 * event loop. The handler's byte makes the pipe readable, and the notifier then runs the callback.
 * Pipe and notifier exist before the handler is installed.
 */
#include "platform/qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace platform {
namespace {

volatile std::sig_atomic_t g_wakeWrite = -1;

void OnTerminationSignal(int) {
  // The signal may land between a failed call and its errno check, and write can change errno.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_wakeWrite, &byte, 1);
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

  notifier_ = std::make_unique<QSocketNotifier>(wakeRead_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    char bytes[16];
    // The read end is non-blocking, so an empty pipe ends this loop with -1.
    while (read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
    notifier_->setEnabled(false);
    if (onTerminate_) onTerminate_();
  });

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // The handler is used once: a second signal finds the default action again.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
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
