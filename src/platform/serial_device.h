// A serial device opened for exclusive use: the stand-in for the port handle.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// How long reads and writes may take.
struct SerialTimeouts {
  // Both zero: a read returns at once with what is buffered. Otherwise a read waits for
  // all the bytes it asks for, at most readConstant + readPerByte x their number.
  std::chrono::milliseconds readPerByte{0};
  std::chrono::milliseconds readConstant{0};
  // A write gives up after writeConstant + writePerByte x the number of bytes.
  std::chrono::milliseconds writePerByte{10};
  std::chrono::milliseconds writeConstant{1000};
};

// All operations may be called from any thread; the device serialises nothing but its
// own settings, so two threads reading at once share the bytes between them.
class SerialDevice {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SerialDevice() = default;

  // Raw 8N1 at `baudRate`, no flow control, DTR low. False when the rate cannot be set
  // or the device refuses. Called again, it changes the rate.
  virtual bool Configure(int baudRate) = 0;
  virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;
  // A line without modem control lines (a pseudo-terminal) takes these as done.
  virtual bool SetRts(bool raised) = 0;
  virtual bool SetBreak(bool on) = 0;

  // Bytes waiting in the receive queue and in the transmit queue; -1 on error.
  virtual int QueuedIn() = 0;
  virtual int QueuedOut() = 0;

  // Reads at most `size` bytes within the read time-outs: the number read, -1 on error.
  virtual long Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Writes `data` within the write time-outs. 0 on success (a write cut short by the
  // time-out counts as done), else the system error code.
  virtual int Write(const std::uint8_t* data, std::size_t size) = 0;

  enum class WaitResult { Ready, TimedOut, Woken, Failed };
  // Blocks (never spinning) until at least `count` bytes are queued for reading,
  // `deadline` passes, Wake() is called or the device fails (a hang-up included).
  virtual WaitResult WaitForInput(std::size_t count, Clock::time_point deadline) = 0;
  // Blocks until `until` without watching the received bytes, so that their arrivals do
  // not wake it: TimedOut then, Woken as WaitForInput is, Failed when the device fails or
  // hangs up.
  virtual WaitResult Rest(Clock::time_point until) = 0;
  // Blocks until the transmit queue holds at most `count` bytes: false when `deadline`
  // passes first or the device fails.
  virtual bool WaitForOutput(std::size_t count, Clock::time_point deadline) = 0;
  // The other end has hung up or the device has failed, as seen now without waiting.
  virtual bool HungUp() = 0;
  // Ends every WaitForInput of the device, running or to come, with Woken: the device
  // is about to be closed.
  virtual void Wake() = 0;
  // Ends every WaitForInput, running or to come, with Woken until ClearInterrupt(): one
  // thread takes another out of its wait without closing the device. Wake() stays.
  virtual void Interrupt() = 0;
  virtual void ClearInterrupt() = 0;

  // On: asks the driver to hand on each received byte at once (a USB adapter's latency
  // timer, 16 ms by default, at its least). Off: puts back the port's setting from before.
  // False where the port has no such setting (a pseudo-terminal), which changes nothing.
  virtual bool SetLowLatency(bool on) = 0;
};

// Low latency on a port, where it allows it, for the guard's lifetime: a short answer of
// the box then comes at once rather than with the adapter's next packet. Null: no port.
class [[nodiscard]] LowLatency {
 public:
  explicit LowLatency(SerialDevice* port) : port_(port != nullptr && port->SetLowLatency(true) ? port : nullptr) {}
  ~LowLatency() {
    if (port_ != nullptr) port_->SetLowLatency(false);
  }
  LowLatency(const LowLatency&) = delete;
  LowLatency& operator=(const LowLatency&) = delete;

 private:
  SerialDevice* const port_;
};

// A serial device as the port picker shows it.
struct SerialDeviceName {
  std::string path;         // "/dev/serial/by-id/usb-FTDI_...-if00-port0"
  std::string description;  // "FTDI FT232R USB UART A50285BI, ttyUSB0"; may be empty
  bool operator==(const SerialDeviceName&) const = default;
};

// Opens serial devices by path.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Null when the device does not exist, is no terminal, cannot be opened or is held by
  // another opener.
  virtual std::unique_ptr<SerialDevice> Open(const std::string& devicePath) = 0;
  // The other programs that hold the device, as "gpsd (pid 812)", joined with ", "; empty
  // when none can be named.
  virtual std::string HoldersOf(const std::string& devicePath) = 0;
  // Why `devicePath` cannot be opened now, in a few words ("no such device", ...); empty
  // when nothing can be named.
  virtual std::string RefusalReason(const std::string& devicePath) = 0;
  // The serial devices there are, in the order the port picker lists them.
  virtual std::vector<SerialDeviceName> ListDevices() = 0;
};

}  // namespace platform
