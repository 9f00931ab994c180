// A serial device opened for exclusive use: the stand-in for the port handle.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SerialDevice {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SerialDevice() = default;

  // Raw 8N1, no flow control, DTR low, at `baudRate`; false when the rate cannot be set.
  virtual bool Configure(int baudRate) = 0;
  virtual bool SetRts(bool raised) = 0;
  virtual bool SetBreak(bool on) = 0;

  // Bytes waiting in the receive queue and in the transmit queue; -1 on error.
  virtual int QueuedIn() = 0;
  virtual int QueuedOut() = 0;

  // Reads what is buffered, at most `size` bytes, without waiting; -1 on error.
  virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Writes all of `data` within 10 ms per byte plus 1 s. 0 on success (a write cut short
  // by that bound counts as done), else the system error code.
  virtual int Write(const std::uint8_t* data, std::size_t size) = 0;

  enum class WaitResult { Ready, TimedOut, Woken, Failed };
  // Blocks (in poll, never spinning) until at least `count` bytes are queued for reading,
  // `deadline` passes, Wake() is called or the device fails (a hang-up included).
  virtual WaitResult WaitForInput(std::size_t count, Clock::time_point deadline) = 0;
  // Blocks until the transmit queue holds at most `count` bytes, or `deadline` passes.
  virtual bool WaitForOutput(std::size_t count, Clock::time_point deadline) = 0;
  // Wakes a WaitForInput on another thread; stays set until ClearWake().
  virtual void Wake() = 0;
  virtual void ClearWake() = 0;
};

// Opens serial devices by path.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Null when the device does not exist, cannot be opened or is held by another opener.
  virtual std::unique_ptr<SerialDevice> Open(const std::string& devicePath) = 0;
};

}  // namespace platform
