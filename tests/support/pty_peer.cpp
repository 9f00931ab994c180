/*
 * Plays the far end of a serial line on the master side of a pseudo-terminal. The descriptor does
 * not block, so Send and Receive try the transfer first and poll only when nothing moved. After
 * HangUp, sending bytes fails, Receive runs out its time and Settings returns zeros.
 */
#include "support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace test {

PtyPeer::PtyPeer() {
  // O_CLOEXEC keeps a started program from inheriting the master, which would hold the line open
  // after HangUp.
  fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[128] = {};
  if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0 || ptsname_r(fd_, name, sizeof name) != 0) {
    std::perror("pseudo-terminal");
    std::abort();
  }
  devicePath_ = name;
}

PtyPeer::~PtyPeer() {
  HangUp();
}

bool PtyPeer::Send(std::string_view bytes, std::chrono::milliseconds stallLimit) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd pfd{fd_, POLLOUT, 0};
    // The limit starts afresh at each wait, so a slow reader that keeps taking bytes can hold Send
    // longer than stallLimit.
    if (poll(&pfd, 1, static_cast<int>(stallLimit.count())) <= 0) return false;
  }
  return true;
}

std::string PtyPeer::Receive(std::size_t count, std::chrono::milliseconds timeout) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (out.size() < count) {
    char buffer[512];
    // Never reads past count: for 600 bytes, at most 512 and then the rest, leaving later bytes
    // for the next call.
    const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // With the terminal side closed the master reports a hang-up: wait in small steps.
    pollfd pfd{fd_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 10))) > 0 && (pfd.revents & POLLIN) == 0) {
      usleep(1000);
    }
  }
  return out;
}

termios PtyPeer::Settings() const {
  termios tio{};
  tcgetattr(fd_, &tio);
  return tio;
}

void PtyPeer::HangUp() {
  if (fd_ >= 0) close(fd_);
  // Makes a second call, such as the destructor's, do nothing.
  fd_ = -1;
}

}  // namespace test
