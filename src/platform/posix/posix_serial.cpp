#include "platform/posix/posix_serial.h"

#include <fcntl.h>
#ifdef __linux__
#include <linux/serial.h>
#endif
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/failure_reason.h"
#include "platform/posix/port_holders.h"
#include "platform/posix/serial_devices.h"

namespace platform {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = SerialDevice::Clock;

// The most queued bytes a terminal can be told to report as readable (VMIN is one byte).
constexpr std::size_t kMaxWakeCount = 255;

struct Rate {
  int bitsPerSecond;
  speed_t speed;
};

constexpr Rate kRates[] = {
    {50, B50},           {75, B75},     {110, B110},   {134, B134},     {150, B150},
    {200, B200},         {300, B300},   {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},       {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
#ifdef B57600
    {57600, B57600},
#endif
#ifdef B115200
    {115200, B115200},
#endif
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

const Rate* FindRate(int bitsPerSecond) {
  for (const Rate& rate : kRates) {
    if (rate.bitsPerSecond == bitsPerSecond) return &rate;
  }
  return nullptr;
}

// A pseudo-terminal has no modem control lines and refuses their ioctls; that is no
// failure of the device.
bool RefusedAsUnsupported(int error) {
  return error == ENOTTY || error == EINVAL;
}

bool SetModemLine(int fd, int line, bool raised) {
  if (ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line) == 0) return true;
  return RefusedAsUnsupported(errno);
}

#if defined(__linux__)
// Linux lets a poll's timer fire up to a thousandth of its time-out late, a two-hundredth
// for a thread below normal priority (the reader's), at most 100 ms: 2.9 ms of a block's
// rest at 4800 baud. A long wait asks for that much less, so that it ends at its deadline,
// not after it. Shorter ones stay within the 50 us any timer may be late.
Clock::duration KernelSlackOf(Clock::duration left) {
  if (left < milliseconds(10)) return Clock::duration::zero();
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  const int divisor = errno == 0 && nice > 0 ? 200 : 1000;
  return std::min<Clock::duration>(left / (divisor + 1), milliseconds(100));
}
#endif

int PollOnce(pollfd* fds, nfds_t count, Clock::duration left) {
#if defined(__linux__)
  left -= KernelSlackOf(left);
#endif
#if defined(__linux__) || defined(__FreeBSD__)
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const timespec timeout{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
  return ppoll(fds, count, &timeout, nullptr);
#else
  const auto ms = std::chrono::ceil<milliseconds>(left).count();
  return poll(fds, count, static_cast<int>(std::min<long long>(ms, INT_MAX)));
#endif
}

int PollUntil(pollfd* fds, nfds_t count, Clock::time_point until) {
  while (true) {
    const int ready = PollOnce(fds, count, std::max(Clock::duration::zero(), until - Clock::now()));
    // A timer that fired inside the slack asked away, before the deadline, leaves a short
    // wait, which no slack is taken from.
    if (ready != 0 || Clock::now() >= until) return ready;
  }
}

bool SetNonBlockingCloseOnExec(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

PosixSerialDevice::PosixSerialDevice(int fd, int wakeRead, int wakeWrite, UucpLock lock)
    : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite), lock_(std::move(lock)) {}

PosixSerialDevice::~PosixSerialDevice() {
  // The lock goes first: the moment the last descriptor of a pseudo-terminal closes, its name
  // may be handed to a new one, whose opener would find our lock still there.
  lock_.reset();
  // The exclusive flag belongs to the terminal, not to this descriptor: a terminal that
  // another process keeps open would refuse the next open.
  ioctl(fd_, TIOCNXCL);
  close(fd_);
  close(wakeRead_);
  close(wakeWrite_);
}

bool PosixSerialDevice::Configure(int baudRate) {
  const Rate* rate = FindRate(baudRate);
  std::lock_guard<std::mutex> lock(termiosMutex_);
  termios tio{};
  if (rate == nullptr || tcgetattr(fd_, &tio) != 0) return false;
  tio.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
#ifdef CRTSCTS
  tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  // Reads never block (the descriptor is non-blocking); VMIN only tells poll() how many
  // bytes a wait running now waits for.
  tio.c_cc[VMIN] = static_cast<cc_t>(wakeCount_);
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, rate->speed) != 0 || cfsetospeed(&tio, rate->speed) != 0) return false;
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
  // tcsetattr succeeds when any part of the change took: check the parts that matter.
  termios now{};
  if (tcgetattr(fd_, &now) != 0 || cfgetospeed(&now) != rate->speed || (now.c_cflag & CSIZE) != CS8 ||
      (now.c_cflag & PARENB) != 0) {
    return false;
  }
  if (!SetModemLine(fd_, TIOCM_DTR, false)) return false;
  baudRate_.store(baudRate);
  return true;
}

bool PosixSerialDevice::SetWakeCount(std::size_t count) {
  std::lock_guard<std::mutex> lock(termiosMutex_);
  if (count == wakeCount_) return true;
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return false;
  tio.c_cc[VMIN] = static_cast<cc_t>(count);
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
  wakeCount_ = count;
  return true;
}

bool PosixSerialDevice::SetTimeouts(const SerialTimeouts& timeouts) {
  // A device that has gone away refuses, as it refuses everything else.
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return false;
  return timeouts_.Set(timeouts);
}

bool PosixSerialDevice::SetRts(bool raised) {
  return SetModemLine(fd_, TIOCM_RTS, raised);
}

bool PosixSerialDevice::SetBreak(bool on) {
  if (ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0) return true;
  return RefusedAsUnsupported(errno);
}

int PosixSerialDevice::QueuedIn() {
  const int inTerminal = QueuedInTerminal();
  return inTerminal < 0 ? -1 : inTerminal + static_cast<int>(TakenAside());
}

int PosixSerialDevice::QueuedInTerminal() {
  int count = 0;
  return ioctl(fd_, FIONREAD, &count) == 0 ? count : -1;
}

int PosixSerialDevice::QueuedOut() {
  int count = 0;
  return ioctl(fd_, TIOCOUTQ, &count) == 0 ? count : -1;
}

PosixSerialDevice::PollResult PosixSerialDevice::PollDevice(short events, Clock::time_point until) {
  pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
  while (true) {
    const int ready = PollUntil(fds, 2, until);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return PollResult::Failed;
    }
    if (ready == 0) return PollResult::Elapsed;
    if (fds[1].revents != 0) return PollResult::Woken;
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return PollResult::Failed;
    if ((fds[0].revents & POLLIN) != 0) return PollResult::Readable;
    return PollResult::Writable;
  }
}

long PosixSerialDevice::Read(std::uint8_t* buffer, std::size_t size) {
  // Whatever came within the bound is read; the caller sees how much.
  if (const auto deadline = ReadDeadline(timeouts_.Get(), size)) WaitForInput(size, *deadline);
  std::size_t done = aside_.Take(buffer, size);
  // One read may bring only a part of what is queued (the line discipline's buffer is a
  // ring): read on until `size` bytes or none are left.
  while (done < size) {
    const ssize_t n = ::read(fd_, buffer + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && done == 0) return -1;
    break;
  }
  return static_cast<long>(done);
}

int PosixSerialDevice::Write(const std::uint8_t* data, std::size_t size) {
  const auto deadline = WriteDeadline(timeouts_.Get(), size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // The driver's buffer is full: wait for room, within the bound.
    pollfd fds[1] = {{fd_, POLLOUT, 0}};
    const int ready = PollUntil(fds, 1, deadline);
    if (ready == 0) return 0;
    if (ready < 0 && errno != EINTR) return errno;
    if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return EIO;
  }
  return 0;
}

SerialDevice::WaitResult PosixSerialDevice::WaitForInput(std::size_t count, Clock::time_point deadline) {
  // The terminal wakes the wait when the bytes have come (VMIN). Where it wakes it sooner
  // (more bytes than it counts, or a poll() that does not honour VMIN), the bytes queued
  // are taken aside, so that the next poll() waits for the next arrival: no wait sleeps
  // past its bytes, and none spins.
  while (true) {
    const int inTerminal = QueuedInTerminal();
    if (inTerminal < 0) return WaitResult::Failed;
    const std::size_t queued = static_cast<std::size_t>(inTerminal) + TakenAside();
    if (queued >= count) return WaitResult::Ready;
    if (Clock::now() >= deadline) return WaitResult::TimedOut;
    // VMIN counts only the bytes in the terminal.
    const std::size_t wakeCount = std::min(static_cast<std::size_t>(inTerminal) + count - queued, kMaxWakeCount);
    if (!SetWakeCount(wakeCount)) return WaitResult::Failed;
    switch (PollDevice(POLLIN, deadline)) {
      case PollResult::Readable:
        if (QueuedIn() < static_cast<int>(count) && !TakeAside()) return WaitResult::Failed;
        break;
      case PollResult::Woken:
        return WaitResult::Woken;
      case PollResult::Failed:
        return WaitResult::Failed;
      case PollResult::Writable:
      case PollResult::Elapsed:
        break;
    }
  }
}

SerialDevice::WaitResult PosixSerialDevice::Rest(Clock::time_point until) {
  // Without events poll() still reports a hang-up, but the terminal's wakes for arrivals
  // pass it by.
  switch (PollDevice(0, until)) {
    case PollResult::Woken:
      return WaitResult::Woken;
    case PollResult::Failed:
      return WaitResult::Failed;
    default:
      return WaitResult::TimedOut;
  }
}

std::size_t PosixSerialDevice::TakenAside() {
  return aside_.Size();
}

bool PosixSerialDevice::TakeAside() {
  return aside_.Append([this](std::deque<std::uint8_t>& aside) {
    std::uint8_t chunk[4096];
    while (true) {
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        aside.insert(aside.end(), chunk, chunk + n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  });
}

bool PosixSerialDevice::WaitForOutput(std::size_t count, Clock::time_point deadline) {
  while (true) {
    const int queued = QueuedOut();
    if (queued < 0) return false;
    if (static_cast<std::size_t>(queued) <= count) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // The queue empties at the line's rate.
    const microseconds pause = DrainPause(static_cast<std::size_t>(queued), count, baudRate_.load());
    pollfd fds[1] = {{fd_, 0, 0}};
    const int ready = PollUntil(fds, 1, std::min<Clock::time_point>(now + pause, deadline));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) return false;  // only a failure or a hang-up is reported without events
  }
}

bool PosixSerialDevice::SetLowLatency(bool on) {
#if defined(__linux__) && defined(ASYNC_LOW_LATENCY)
  constexpr int kLowLatency = static_cast<int>(ASYNC_LOW_LATENCY);
  std::lock_guard<std::mutex> lock(termiosMutex_);
  serial_struct line{};
  if (ioctl(fd_, TIOCGSERIAL, &line) != 0) return false;
  if (on) {
    const int before = line.flags;
    line.flags |= kLowLatency;
    if (ioctl(fd_, TIOCSSERIAL, &line) != 0) return false;
    if (!serialFlagsBefore_) serialFlagsBefore_ = before;
    return true;
  }
  if (!serialFlagsBefore_) return true;
  line.flags = (line.flags & ~kLowLatency) | (*serialFlagsBefore_ & kLowLatency);
  serialFlagsBefore_.reset();
  return ioctl(fd_, TIOCSSERIAL, &line) == 0;
#else
  (void)on;
  return false;
#endif
}

bool PosixSerialDevice::HungUp() {
  pollfd fds[1] = {{fd_, 0, 0}};
  return ::poll(fds, 1, 0) > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

void PosixSerialDevice::Wake() {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  closing_ = true;
  Interrupt();
}

void PosixSerialDevice::Interrupt() {
  const char byte = 1;
  // A full pipe is already awake.
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &byte, 1);
}

void PosixSerialDevice::ClearInterrupt() {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  if (closing_) return;
  char bytes[64];
  while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

std::unique_ptr<SerialDevice> PosixSerialPorts::Open(const std::string& devicePath) {
  if (devicePath.empty()) return nullptr;
  // Locked before it is opened: opening a port raises its modem lines under its holder.
  std::optional<UucpLock> lock = UucpLock::Take(lockDir_, devicePath);
  if (!lock) return nullptr;
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Not shared: TIOCEXCL makes the terminal refuse further opens (root's excepted), the
  // flock refuses every other opener that asks for it, root included, and a program that
  // asks for neither (gpsd) is found by its open descriptor.
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 ||
      !OtherHoldersOf(devicePath).empty()) {
    ioctl(fd, TIOCNXCL);
    close(fd);
    return nullptr;
  }
  int wake[2] = {-1, -1};
  if (pipe(wake) != 0 || !SetNonBlockingCloseOnExec(wake[0]) || !SetNonBlockingCloseOnExec(wake[1])) {
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
    ioctl(fd, TIOCNXCL);
    close(fd);
    return nullptr;
  }
  // Bytes that arrived while nobody listened are stale.
  tcflush(fd, TCIOFLUSH);
  return std::make_unique<PosixSerialDevice>(fd, wake[0], wake[1], std::move(*lock));
}

std::string PosixSerialPorts::HoldersOf(const std::string& devicePath) {
  if (devicePath.empty()) return {};
  std::vector<PortHolder> holders = OtherHoldersOf(devicePath);
  if (const std::optional<pid_t> owner = UucpLock::Holder(lockDir_, devicePath)) {
    const bool listed =
        std::any_of(holders.begin(), holders.end(), [&](const PortHolder& h) { return h.pid == *owner; });
    if (!listed) holders.insert(holders.begin(), {*owner, ProgramName(*owner)});
  }
  return DescribeHolders(holders);
}

std::vector<SerialDeviceName> PosixSerialPorts::ListDevices() {
  return ListSerialDevices("/");
}

std::string PortRefusalReason(const std::string& devicePath) {
  if (devicePath.empty()) return "no device is set for the port";
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    switch (errno) {
      case ENOENT:
      case ENXIO:
      case ENODEV:
        return "no such device";
      case EACCES:
        return "permission denied (your user needs the dialout group)";
      case EBUSY:
        return "the port is in use by another program";
      default:
        return SystemErrorText(errno);
    }
  }
  std::string reason;
  if (!isatty(fd)) {
    reason = "not a serial port";
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    reason = "the port is in use by another program";
  }
  close(fd);
  return reason;
}

}  // namespace platform
