#include "line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace boxsim {
namespace {

struct Rate {
  int bitsPerSecond;
  speed_t speed;
};

// Used in both directions: OpenDevice looks up the constant for a number, BaudRate the number for
// a constant.
constexpr Rate kRates[] = {{300, B300},   {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
                           {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

// Reads errno, so call it before close or anything else that may overwrite it.
std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<Line> Line::OpenPseudoTerminal(std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    error = SystemError("pseudo-terminal");
    if (master >= 0) close(master);
    return nullptr;
  }
  // Set from this side (the two sides share their settings): raw from the start, with
  // no echo of what the box sends before anyone opens the line. The terminal side is not
  // held open here: the line hangs up when its opener closes it, so the box can tell that
  // nobody listens.
  termios tio{};
  tcgetattr(master, &tio);
  cfmakeraw(&tio);
  tcsetattr(master, TCSANOW, &tio);
  // Opened and closed once, the line reads as hung up until the program opens it; a line
  // that was never opened does not.
  const int terminal = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (terminal < 0) {
    error = SystemError(name);
    close(master);
    return nullptr;
  }
  close(terminal);
  return std::unique_ptr<Line>(new Line(master, name));
}

std::unique_ptr<Line> Line::OpenDevice(const std::string& path, int baudRate, std::string& error) {
  const Rate* rate = nullptr;
  for (const Rate& r : kRates) {
    if (r.bitsPerSecond == baudRate) rate = &r;
  }
  if (rate == nullptr) {
    error = "no such baud rate: " + std::to_string(baudRate);
    return nullptr;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios tio{};
  if (fd < 0 || tcgetattr(fd, &tio) != 0) {
    error = SystemError(path);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&tio, rate->speed);
  cfsetospeed(&tio, rate->speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    error = SystemError(path);
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<Line>(new Line(fd, path));
}

Line::~Line() {
  close(fd_);
}

bool Line::HasOpener() const {
  pollfd line{fd_, 0, 0};
  return poll(&line, 1, 0) >= 0 && (line.revents & POLLHUP) == 0;
}

int Line::BaudRate() const {
  // On a pseudo-terminal this side reads the terminal side's settings.
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return 0;
  const speed_t speed = cfgetospeed(&tio);
  for (const Rate& r : kRates) {
    if (r.speed == speed) return r.bitsPerSecond;
  }
  return 0;
}

void Line::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part: of 100 bytes with room for 60, the other 40 are tried again and
    // dropped if that write finds no room.
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // full: the rest is lost
    }
  }
}

bool Line::SendAll(std::string_view bytes, int stallLimitMs) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd room{fd_, POLLOUT, 0};
    // The limit starts anew at each wait, so it bounds one stall and not the whole transfer, which
    // may take far longer.
    if (poll(&room, 1, stallLimitMs) <= 0 || (room.revents & POLLOUT) == 0) return false;
  }
  return true;
}

std::size_t Line::Receive(std::uint8_t* buffer, std::size_t size) {
  while (true) {
    const ssize_t n = read(fd_, buffer, size);
    // End of file gives 0 as well, so the caller cannot tell it from an empty line.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

}  // namespace boxsim
