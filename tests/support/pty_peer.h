// The far end of a pseudo-terminal: what a box at the other end of the cable would do.
// The program under test opens devicePath() as its serial port.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

namespace test {

class PtyPeer {
 public:
  PtyPeer();  // aborts the test program when the system has no pseudo-terminals
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // The terminal side, e.g. /dev/pts/7.
  const std::string& devicePath() const { return devicePath_; }

  // Writes all of `bytes`, as a blocking writer (cat) does; false when the terminal side
  // is gone or takes nothing for `stallLimit`.
  bool Send(std::string_view bytes, std::chrono::milliseconds stallLimit = std::chrono::seconds(1));
  // What arrives until `count` bytes came or `timeout` passed.
  std::string Receive(std::size_t count, std::chrono::milliseconds timeout);
  // The terminal side's settings, as its opener made them.
  termios Settings() const;
  // Hangs up: the terminal side sees the far end gone.
  void HangUp();

 private:
  int fd_ = -1;
  std::string devicePath_;
};

}  // namespace test
