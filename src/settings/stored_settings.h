// The stored settings: one row each, with the name it is stored under and its default.
#pragma once

#include <cstdint>

#include "platform/settings_store.h"

namespace settings {

struct StoredSettings {
  std::int32_t baudRate;         // bit/s
  std::int32_t comPort;          // 0 is COM1:
  std::int32_t captureInterval;  // seconds
  std::int32_t displayType;      // 0 Day, 1 Night
};

struct StoredValue {
  const char* name;  // the value's name in the settings key
  std::int32_t defaultValue;
  std::int32_t StoredSettings::*member;
};

// In the order they are read and written.
inline constexpr StoredValue kStoredValues[] = {
    {"BaudRate", 9600, &StoredSettings::baudRate},
    {"ComPort", 7, &StoredSettings::comPort},
    {"CaptureInterval", 1, &StoredSettings::captureInterval},
    {"DisplayType", 0, &StoredSettings::displayType},
};

// Every value at its default.
constexpr StoredSettings DefaultSettings() {
  StoredSettings settings{};
  for (const StoredValue& value : kStoredValues) settings.*value.member = value.defaultValue;
  return settings;
}
inline constexpr StoredSettings kDefaults = DefaultSettings();

// The stored values; a value that is missing or unreadable, or a key that cannot be
// opened, keeps its default.
StoredSettings ReadStoredSettings(platform::SettingsSource& source);
// Writes every value; nothing when the key cannot be opened.
void WriteStoredSettings(platform::SettingsStore& store, const StoredSettings& settings);

}  // namespace settings
