// The real serial devices, with a hook that lets a test act before any operation of an
// opened device: pull the cable between two steps of an open, say.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/posix_serial.h"

namespace test {

class TestSerialPorts final : public platform::SerialPorts {
 public:
  // Called with the operation's name ("Configure", "SetTimeouts", "Read", ...) on the
  // thread that calls it; set it before the device is opened.
  std::function<void(const std::string& operation)> beforeOperation;
  // Where the ports' lock files are.
  std::string lockDir = "/var/lock";
  // The root of the /dev tree the devices are listed from.
  std::string deviceRoot = "/";

  std::unique_ptr<platform::SerialDevice> Open(const std::string& devicePath) override;
  std::string HoldersOf(const std::string& devicePath) override;
  std::string RefusalReason(const std::string& devicePath) override;
  std::vector<platform::SerialDeviceName> ListDevices() override;
};

// Waits until `device` holds at least `count` bytes unread; false after `timeout`. The far
// end's bytes reach the terminal side through a kernel worker, which a loaded machine can
// leave waiting a while: set-up waits on this rather than sleeping.
bool WaitUntilQueued(platform::SerialDevice& device, int count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace test
