// SIGTERM and SIGINT end the program the way closing its window does, so that the normal
// shutdown runs (a running capture log is closed with every record in it). The handler
// only writes a byte to a pipe; the UI thread does the rest.
#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

class TerminationSignals {
 public:
  // `onTerminate` runs on the UI thread at the first signal; a second one ends the
  // program at once, unless a TerminationHold is held: then it waits as the first does.
  // One object at a time.
  explicit TerminationSignals(std::function<void()> onTerminate);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  std::function<void()> onTerminate_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
};

}  // namespace platform
