// The settings the window keeps on Windows, in the registry:
// HKEY_CURRENT_USER\Software\Brasolt Marine\Kelvane, where QSettings keeps them, so that
// the console, the native window and a Qt build agree. The [Ports] group is its subkey
// Ports. The console only reads them; the window writes them too.
#pragma once

#include <string>

#include "platform/settings_store.h"

namespace platform {

// The key under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\Brasolt Marine\\Kelvane";

class RegistrySettings final : public SettingsStore {
 public:
  // ReadOnly never creates nor changes the key: its writes do nothing.
  enum class Access { ReadOnly, ReadWrite };

  // `keyPath` under HKEY_CURRENT_USER.
  explicit RegistrySettings(std::wstring keyPath = kSettingsKeyPath, Access access = Access::ReadOnly)
      : keyPath_(std::move(keyPath)), access_(access) {}
  ~RegistrySettings() override;
  RegistrySettings(const RegistrySettings&) = delete;
  RegistrySettings& operator=(const RegistrySettings&) = delete;

  // ReadWrite creates a missing key; ReadOnly does not open one.
  bool OpenKey() override;
  // A REG_DWORD, or a REG_SZ holding a whole 32-bit number as QSettings writes a text.
  std::optional<std::int32_t> ReadInt32(const std::string& name) override;
  void CloseKey() override;
  // The REG_SZ value COMn of the subkey Ports, or \\.\COMn.
  std::string PortDevicePath(const std::string& portName) override;
  // A REG_DWORD, as QSettings writes an int.
  void WriteInt32(const std::string& name, std::int32_t value) override;
  // The REG_SZ value COMn of the subkey Ports.
  bool WritePortDevicePath(const std::string& portName, const std::string& devicePath) override;

 private:
  std::wstring keyPath_;
  Access access_;
  void* key_ = nullptr;  // HKEY while open
};

}  // namespace platform
