// The settings key ("Software\Brasolt Marine\Kelvane") and its port map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Reading the key.
class SettingsSource {
 public:
  virtual ~SettingsSource() = default;
  // Opens the key. False when it cannot.
  virtual bool OpenKey() = 0;
  // A 32-bit integer value of the open key; nothing when it is missing or not one.
  virtual std::optional<std::int32_t> ReadInt32(const std::string& name) = 0;
  virtual void CloseKey() = 0;
  // The device path that the [Ports] group maps `portName` ("COM1:" to "COM11:") to,
  // or the default /dev/ttyS(n-1); empty for any other name.
  virtual std::string PortDevicePath(const std::string& portName) = 0;
};

// Reading and writing the key. OpenKey creates it when missing.
class SettingsStore : public SettingsSource {
 public:
  virtual void WriteInt32(const std::string& name, std::int32_t value) = 0;
  // Maps `portName` ("COM1:" to "COM11:") to `devicePath` in the [Ports] group at once,
  // whether the key is open or not. False for another name or when it cannot be written.
  virtual bool WritePortDevicePath(const std::string& portName, const std::string& devicePath) = 0;
};

}  // namespace platform
