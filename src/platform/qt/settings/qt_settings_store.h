// The settings key in QSettings: organisation "Brasolt Marine", application "Kelvane".
// On Linux that is ~/.config/Brasolt Marine/Kelvane.conf (XDG_CONFIG_HOME moves it).
#pragma once

#include <memory>

#include "platform/settings_store.h"

class QSettings;

namespace platform {

class QtSettingsStore final : public SettingsStore {
 public:
  QtSettingsStore();
  ~QtSettingsStore() override;

  bool OpenKey() override;
  std::optional<std::int32_t> ReadInt32(const std::string& name) override;
  void WriteInt32(const std::string& name, std::int32_t value) override;
  void CloseKey() override;
  std::string PortDevicePath(const std::string& portName) override;
  bool WritePortDevicePath(const std::string& portName, const std::string& devicePath) override;

 private:
  std::unique_ptr<QSettings> key_;
};

}  // namespace platform
