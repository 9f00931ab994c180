// The settings file that the desktop program keeps through QSettings, read without Qt and
// never written: ~/.config/Brasolt Marine/Kelvane.conf ($XDG_CONFIG_HOME moves it).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace platform {

// Where the desktop program keeps its settings for this user.
std::string DefaultSettingsPath();

class SettingsFile final : public SettingsSource {
 public:
  explicit SettingsFile(std::string path = DefaultSettingsPath());

  // Reads the file; false when it is missing or cannot be read.
  bool OpenKey() override;
  std::optional<std::int32_t> ReadInt32(const std::string& name) override;
  void CloseKey() override;
  std::string PortDevicePath(const std::string& portName) override;

  // "Group/key" (top-level keys without a group) to the value's items: one for a plain
  // value, more for a list (unquoted commas). Nothing for a missing or unreadable file.
  using Values = std::map<std::string, std::vector<std::string>>;
  static Values Parse(const std::string& text);

 private:
  bool Load(Values& values) const;

  std::string path_;
  Values values_;
  bool open_ = false;
};

}  // namespace platform
