/*
 * Opens the host's real serial devices for tests and, when a test has set a hook, wraps the opened
 * device so that the hook runs ahead of each operation. Open and HoldersOf build a short-lived
 * PosixSerialPorts on the current lockDir, so a test may change that folder between calls. The
 * wrapper owns the real device and hands its results back unchanged. It keeps its own copy of the
 * hook, so a hook set after Open does not reach that device.
 */
#include "support/test_serial_ports.h"

#include <thread>

#include "platform/posix/serial_devices.h"

namespace test {
namespace {

class HookedDevice final : public platform::SerialDevice {
 public:
  HookedDevice(std::unique_ptr<platform::SerialDevice> real, std::function<void(const std::string&)> hook)
      : real_(std::move(real)), hook_(std::move(hook)) {}

  bool Configure(int baudRate) override { return Before("Configure").Configure(baudRate); }
  bool SetTimeouts(const platform::SerialTimeouts& timeouts) override {
    return Before("SetTimeouts").SetTimeouts(timeouts);
  }
  bool SetRts(bool raised) override { return Before("SetRts").SetRts(raised); }
  bool SetBreak(bool on) override { return Before("SetBreak").SetBreak(on); }
  int QueuedIn() override { return Before("QueuedIn").QueuedIn(); }
  int QueuedOut() override { return Before("QueuedOut").QueuedOut(); }
  long Read(std::uint8_t* buffer, std::size_t size) override { return Before("Read").Read(buffer, size); }
  int Write(const std::uint8_t* data, std::size_t size) override { return Before("Write").Write(data, size); }
  WaitResult WaitForInput(std::size_t count, Clock::time_point deadline) override {
    return Before("WaitForInput").WaitForInput(count, deadline);
  }
  WaitResult Rest(Clock::time_point until) override { return Before("Rest").Rest(until); }
  bool WaitForOutput(std::size_t count, Clock::time_point deadline) override {
    return Before("WaitForOutput").WaitForOutput(count, deadline);
  }
  bool HungUp() override { return Before("HungUp").HungUp(); }
  void Wake() override { Before("Wake").Wake(); }
  void Interrupt() override { Before("Interrupt").Interrupt(); }
  void ClearInterrupt() override { Before("ClearInterrupt").ClearInterrupt(); }
  bool SetLowLatency(bool on) override {
    // The direction is part of the name, so a hook can act on switching on and leave switching off
    // alone.
    return Before(on ? "SetLowLatency(on)" : "SetLowLatency(off)").SetLowLatency(on);
  }

 private:
  // The operation is called on the returned reference, so the hook has finished by then; if it
  // throws, the device is not touched.
  platform::SerialDevice& Before(const std::string& operation) {
    hook_(operation);
    return *real_;
  }

  std::unique_ptr<platform::SerialDevice> real_;
  const std::function<void(const std::string&)> hook_;
};

}  // namespace

std::unique_ptr<platform::SerialDevice> TestSerialPorts::Open(const std::string& devicePath) {
  auto device = platform::PosixSerialPorts(lockDir).Open(devicePath);
  // A failed open stays null for the caller to see. Without a hook the bare device is handed out,
  // since calling an empty std::function would throw.
  if (!device || !beforeOperation) return device;
  return std::make_unique<HookedDevice>(std::move(device), beforeOperation);
}

std::string TestSerialPorts::HoldersOf(const std::string& devicePath) {
  return platform::PosixSerialPorts(lockDir).HoldersOf(devicePath);
}

std::string TestSerialPorts::RefusalReason(const std::string& devicePath) {
  return platform::PortRefusalReason(devicePath);
}

std::vector<platform::SerialDeviceName> TestSerialPorts::ListDevices() {
  return platform::ListSerialDevices(deviceRoot);
}

// A count of queued bytes, not a wait on the device: a reader of the same device may end
// its waits on purpose.
bool WaitUntilQueued(platform::SerialDevice& device, int count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The count is looked at before the clock, so bytes already there give true even with a zero
  // timeout. On a hooked device each poll runs the hook with "QueuedIn".
  while (device.QueuedIn() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test
