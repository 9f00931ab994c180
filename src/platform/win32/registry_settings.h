// The settings the window keeps on Windows, read from the registry and never written:
// HKEY_CURRENT_USER\Software\Brasolt Marine\Kelvane, where QSettings keeps them, so that
// the console and the window agree. The [Ports] group is its subkey Ports.
#pragma once

#include <string>

#include "platform/settings_store.h"

namespace platform {

// The key under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\Brasolt Marine\\Kelvane";

class RegistrySettings final : public SettingsSource {
 public:
  // `keyPath` under HKEY_CURRENT_USER.
  explicit RegistrySettings(std::wstring keyPath = kSettingsKeyPath) : keyPath_(std::move(keyPath)) {}
  ~RegistrySettings() override;
  RegistrySettings(const RegistrySettings&) = delete;
  RegistrySettings& operator=(const RegistrySettings&) = delete;

  bool OpenKey() override;
  // A REG_DWORD, or a REG_SZ holding a whole 32-bit number as QSettings writes a text.
  std::optional<std::int32_t> ReadInt32(const std::string& name) override;
  void CloseKey() override;
  // The REG_SZ value COMn of the subkey Ports, or \\.\COMn.
  std::string PortDevicePath(const std::string& portName) override;

 private:
  std::wstring keyPath_;
  void* key_ = nullptr;  // HKEY while open
};

}  // namespace platform
