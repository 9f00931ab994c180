// Serial devices through termios: USB serial adapters, on-board ports and
// pseudo-terminals alike.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/posix/uucp_lock.h"
#include "platform/serial_device.h"
#include "platform/serial_device_parts.h"

namespace platform {

class PosixSerialDevice final : public SerialDevice {
 public:
  // Takes an open, locked terminal `fd`, the pipe that wakes its waits and the port's lock
  // file.
  PosixSerialDevice(int fd, int wakeRead, int wakeWrite, UucpLock lock);
  ~PosixSerialDevice() override;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

  bool Configure(int baudRate) override;
  bool SetTimeouts(const SerialTimeouts& timeouts) override;
  bool SetRts(bool raised) override;
  bool SetBreak(bool on) override;
  int QueuedIn() override;
  int QueuedOut() override;
  long Read(std::uint8_t* buffer, std::size_t size) override;
  int Write(const std::uint8_t* data, std::size_t size) override;
  WaitResult WaitForInput(std::size_t count, Clock::time_point deadline) override;
  WaitResult Rest(Clock::time_point until) override;
  bool WaitForOutput(std::size_t count, Clock::time_point deadline) override;
  bool HungUp() override;
  void Wake() override;
  void Interrupt() override;
  void ClearInterrupt() override;
  bool SetLowLatency(bool on) override;

 private:
  enum class PollResult { Readable, Writable, Elapsed, Woken, Failed };
  // Waits for `events` on the device (none: only for a failure or a wake) until `until`.
  PollResult PollDevice(short events, Clock::time_point until);
  // Bytes in the terminal's receive queue; -1 on error.
  int QueuedInTerminal();
  // Bytes read from the terminal ahead of the callers, which they get first.
  std::size_t TakenAside();
  // Moves everything the terminal holds into those; false when the device fails.
  bool TakeAside();
  // Has poll() report the device readable only once `count` bytes are queued (VMIN, with
  // no VTIME). False when the terminal refuses.
  bool SetWakeCount(std::size_t count);

  const int fd_;
  const int wakeRead_;
  const int wakeWrite_;
  std::optional<UucpLock> lock_;  // until the destructor
  std::atomic<int> baudRate_{9600};
  SharedTimeouts timeouts_;
  std::mutex termiosMutex_;  // the read-modify-write of the terminal's settings
  std::size_t wakeCount_ = 0;
  std::optional<int> serialFlagsBefore_;  // while low latency is on
  BytesAside aside_;
  std::mutex wakeMutex_;
  bool closing_ = false;  // Wake() was called: the wake pipe stays full
};

// Why `devicePath` cannot be opened as a serial device now, in a few words ("the port is
// in use by another program", ...); empty when nothing is in the way.
std::string PortRefusalReason(const std::string& devicePath);

class PosixSerialPorts final : public SerialPorts {
 public:
  // `lockDir` holds the UUCP lock files of the ports.
  explicit PosixSerialPorts(std::string lockDir = "/var/lock") : lockDir_(std::move(lockDir)) {}

  std::unique_ptr<SerialDevice> Open(const std::string& devicePath) override;
  std::string HoldersOf(const std::string& devicePath) override;
  std::string RefusalReason(const std::string& devicePath) override { return PortRefusalReason(devicePath); }
  std::vector<SerialDeviceName> ListDevices() override;

 private:
  const std::string lockDir_;
};

}  // namespace platform
