// Serial devices on Windows: \\.\COMn through CreateFileW, DCB and overlapped I/O, every wait
// bounded by deadlines of our own (the driver's time-outs stay off, see win32_serial.cpp).
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "platform/serial_device.h"
#include "platform/serial_device_parts.h"

namespace platform {

class Win32SerialDevice final : public SerialDevice {
 public:
  // Takes an open port `handle` (FILE_FLAG_OVERLAPPED) and the manual-reset event that wakes
  // its waits.
  Win32SerialDevice(HANDLE handle, HANDLE wakeEvent);
  ~Win32SerialDevice() override;
  Win32SerialDevice(const Win32SerialDevice&) = delete;
  Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;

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
  // Windows sets an adapter's latency timer in its driver's settings, not per opener.
  bool SetLowLatency(bool) override { return false; }

 private:
  enum class IoResult { Done, TimedOut, Woken, Failed };
  // One overlapped ReadFile or WriteFile of `size` bytes, waited for until `deadline` (and
  // the wake event when `wakeable`), cancelled when it has not ended by then. `moved` is
  // what it moved, also when it was cancelled.
  IoResult Transfer(bool write, void* data, DWORD size, Clock::time_point deadline, bool wakeable, DWORD& moved);
  // The driver's receive and transmit queues; false when the device fails.
  bool DriverQueues(DWORD& in, DWORD& out);
  // Moves what the driver holds (at most `limit` bytes) to the bytes taken aside.
  bool TakeAside(DWORD limit);
  std::size_t TakenAside();

  const HANDLE handle_;
  const HANDLE wakeEvent_;
  std::atomic<int> baudRate_{9600};
  std::atomic<bool> rtsRaised_{false};
  SharedTimeouts timeouts_;
  std::mutex stateMutex_;  // the read-modify-write of the DCB
  BytesAside aside_;
  std::mutex wakeMutex_;
  bool closing_ = false;  // Wake() was called: the event stays set
};

// \\.\COMn for "COMn" or "COMn:"; any other name as it is.
std::string Win32DevicePath(const std::string& name);

class Win32SerialPorts final : public SerialPorts {
 public:
  std::unique_ptr<SerialDevice> Open(const std::string& devicePath) override;
  // Windows names no other holder of a port.
  std::string HoldersOf(const std::string&) override { return {}; }
  std::string RefusalReason(const std::string& devicePath) override;
  // The COM ports the system knows, in the order of their numbers.
  std::vector<SerialDeviceName> ListDevices() override;
};

}  // namespace platform
