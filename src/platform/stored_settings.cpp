/*
 * Moves the four settings between a key and a struct, and turns port indexes into names, names
 * into numbers and numbers into paths. Reading and writing share the value names, so each finds
 * what the other stored. Stored indexes count from 0, port numbers from 1.
 */
#include "platform/stored_settings.h"

#include <array>

namespace platform {
namespace {

constexpr const char* kBaudRateValue = "BaudRate";
constexpr const char* kComPortValue = "ComPort";
constexpr const char* kCaptureIntervalValue = "CaptureInterval";
constexpr const char* kDisplayTypeValue = "DisplayType";

// The position is the stored index, so reordering the names would make saved settings select
// another port.
constexpr std::array<const char*, 11> kPortNames = {
    "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:", "COM10:", "COM11:"};

}  // namespace

StoredSettings ReadStoredSettings(SettingsSource& source) {
  StoredSettings settings;
  if (!source.OpenKey()) return settings;
  // A value that is missing or unreadable keeps its default; the others are still read.
  settings.baudRate = source.ReadInt32(kBaudRateValue).value_or(settings.baudRate);
  settings.comPort = source.ReadInt32(kComPortValue).value_or(settings.comPort);
  settings.captureInterval = source.ReadInt32(kCaptureIntervalValue).value_or(settings.captureInterval);
  settings.displayType = source.ReadInt32(kDisplayTypeValue).value_or(settings.displayType);
  source.CloseKey();
  return settings;
}

void WriteStoredSettings(SettingsStore& store, const StoredSettings& settings) {
  if (!store.OpenKey()) return;
  store.WriteInt32(kBaudRateValue, settings.baudRate);
  store.WriteInt32(kComPortValue, settings.comPort);
  store.WriteInt32(kCaptureIntervalValue, settings.captureInterval);
  store.WriteInt32(kDisplayTypeValue, settings.displayType);
  store.CloseKey();
}

std::string PortName(std::int32_t comPort) {
  // Compared as unsigned, so a negative index names no port either.
  const auto index = static_cast<std::uint32_t>(comPort);
  // -1 becomes 4294967295 and fails the bound as 11 does; 7 gives "COM8:".
  return index < kPortNames.size() ? std::string(kPortNames[index]) : std::string();
}

std::optional<int> PortNumber(const std::string& portName) {
  for (std::size_t i = 0; i < kPortNames.size(); ++i) {
    // The whole name must match, colon included: "COM8:" gives 8, "COM8" nothing.
    if (portName == kPortNames[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

std::string DefaultDevicePath(int portNumber) {
  // Expects a number counted from 1, unchecked here: 8 gives /dev/ttyS7.
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

}  // namespace platform
