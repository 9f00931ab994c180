// The four stored settings with their defaults, and the port names of the COM setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/settings_store.h"

namespace platform {

struct StoredSettings {
  std::int32_t baudRate = 9600;      // bit/s
  std::int32_t comPort = 7;          // 0 is COM1:
  std::int32_t captureInterval = 1;  // seconds
  std::int32_t displayType = 0;      // 0 Day, 1 Night
};

// The stored values; a value that is missing or unreadable, or a key that cannot be
// opened, keeps its default.
StoredSettings ReadStoredSettings(SettingsSource& source);
// Writes the four values; nothing when the key cannot be opened.
void WriteStoredSettings(SettingsStore& store, const StoredSettings& settings);

// The device name of port index `comPort` ("COM1:" to "COM11:"); empty outside 0 to 10.
std::string PortName(std::int32_t comPort);
// n of a port name "COMn:" (1 to 11, written plainly); nothing for any other name.
std::optional<int> PortNumber(const std::string& portName);
// The device of COMn: when the [Ports] group does not map it: /dev/ttyS(n-1).
std::string DefaultDevicePath(int portNumber);

}  // namespace platform
