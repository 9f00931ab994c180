#include "settings/stored_settings.h"

namespace settings {

StoredSettings ReadStoredSettings(platform::SettingsSource& source) {
  StoredSettings settings = kDefaults;
  if (!source.OpenKey()) return settings;
  // A value that is missing or unreadable keeps its default; the others are still read.
  for (const StoredValue& value : kStoredValues) {
    settings.*value.member = source.ReadInt32(value.name).value_or(value.defaultValue);
  }
  source.CloseKey();
  return settings;
}

void WriteStoredSettings(platform::SettingsStore& store, const StoredSettings& settings) {
  if (!store.OpenKey()) return;
  for (const StoredValue& value : kStoredValues) store.WriteInt32(value.name, settings.*value.member);
  store.CloseKey();
}

}  // namespace settings
