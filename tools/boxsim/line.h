// The box's end of the serial line: a new pseudo-terminal whose terminal side the program
// under test opens, or a serial device cabled to the program's port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace boxsim {

class Line {
 public:
  // Null with `error` set when the system gives none.
  static std::unique_ptr<Line> OpenPseudoTerminal(std::string& error);
  // Raw 8N1 at `baudRate`, no flow control.
  static std::unique_ptr<Line> OpenDevice(const std::string& path, int baudRate, std::string& error);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // What the program under test opens.
  const std::string& path() const { return path_; }
  // For poll: readable when bytes have arrived; POLLHUP while nobody has the line open.
  int fd() const { return fd_; }
  // Whether the program (or anyone) has the terminal side open; a serial device always is.
  bool HasOpener() const;
  // The rate the line runs at now: for a pseudo-terminal, what its opener set. 0 when
  // the line is held in hang-up (B0) or the rate is not a standard one.
  int BaudRate() const;
  // Puts `bytes` on the line. What the line cannot take now (nobody reads the other end)
  // is lost, as on a wire.
  void Send(std::string_view bytes);
  // Puts all of `bytes` on the line as fast as the far end takes them, as a blocking
  // writer (cat) does; false when it takes nothing for `stallLimitMs`.
  bool SendAll(std::string_view bytes, int stallLimitMs);
  // What has arrived, at most `size` bytes; 0 when nothing has.
  std::size_t Receive(std::uint8_t* buffer, std::size_t size);

 private:
  Line(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
};

}  // namespace boxsim
