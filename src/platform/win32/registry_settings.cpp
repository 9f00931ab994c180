/*
 * Keeps the program's settings in the registry under HKEY_CURRENT_USER. OpenKey holds one handle
 * in key_ that ReadInt32 and WriteInt32 share until CloseKey, and without it they find and write
 * nothing. The port paths go another way: PortDevicePath and WritePortDevicePath open the Ports
 * subkey for the length of one call, so they work whether or not OpenKey has run.
 */
#include "platform/win32/registry_settings.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/c_locale.h"
#include "platform/port_names.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// A REG_SZ value of `key`, nothing when missing or of another type.
std::optional<std::wstring> ReadText(HKEY key, const std::wstring& name) {
  // The first query asks only for type and size, the second fetches the data. A value that grows
  // between the two no longer fits and reads as missing.
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) {
    return std::nullopt;
  }
  // One more character than told, in case the stored text does not end in a null.
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
  DWORD size = bytes;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  // Built from the pointer, so the text ends at its first null and the stored terminator is not
  // part of it.
  return std::wstring(text.data());
}

}  // namespace

RegistrySettings::~RegistrySettings() {
  CloseKey();
}

bool RegistrySettings::OpenKey() {
  // Opening again would otherwise leak the earlier handle; it also leaves key_ null when the open
  // below fails.
  CloseKey();
  HKEY key = nullptr;
  const LONG status = access_ == Access::ReadWrite
                          ? RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                            nullptr, &key, nullptr)
                          : RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return false;
  key_ = key;
  return true;
}

std::optional<std::int32_t> RegistrySettings::ReadInt32(const std::string& name) {
  if (key_ == nullptr) return std::nullopt;
  const HKEY key = static_cast<HKEY>(key_);
  const std::wstring wideName = WideFromUtf8(name);
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG status = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  // The type has to be checked as well as the size: the text "5" with its null is also exactly
  // four bytes. A longer text fails the query for want of room, and both go on to ReadText.
  if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) return static_cast<std::int32_t>(value);
  const std::optional<std::wstring> text = ReadText(key, wideName);
  if (!text) return std::nullopt;
  return ParseInt32(Utf8FromWide(*text));
}

void RegistrySettings::CloseKey() {
  if (key_ != nullptr) RegCloseKey(static_cast<HKEY>(key_));
  // Cleared so that the destructor, or a second CloseKey, does not close the same handle twice.
  key_ = nullptr;
}

std::string RegistrySettings::PortDevicePath(const std::string& portName) {
  const std::optional<int> number = PortNumber(portName);
  if (!number) return {};
  HKEY ports = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (keyPath_ + L"\\Ports").c_str(), 0, KEY_READ, &ports) == ERROR_SUCCESS) {
    const std::optional<std::wstring> mapped = ReadText(ports, L"COM" + std::to_wstring(*number));
    RegCloseKey(ports);
    // An empty mapping counts as none and falls through to the default path.
    if (mapped && !mapped->empty()) return Utf8FromWide(*mapped);
  }
  return DefaultDevicePath(*number);
}

void RegistrySettings::WriteInt32(const std::string& name, std::int32_t value) {
  if (key_ == nullptr || access_ != Access::ReadWrite) return;
  // A negative number keeps its bit pattern: -1 is stored as 0xFFFFFFFF, and the cast in ReadInt32
  // turns it back.
  const DWORD dword = static_cast<DWORD>(value);
  RegSetValueExW(static_cast<HKEY>(key_), WideFromUtf8(name).c_str(), 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&dword), sizeof dword);
}

bool RegistrySettings::WritePortDevicePath(const std::string& portName, const std::string& devicePath) {
  const std::optional<int> number = PortNumber(portName);
  if (!number || access_ != Access::ReadWrite) return false;
  const std::wstring path = WideFromUtf8(devicePath);
  if (path.empty() != devicePath.empty()) return false;  // not UTF-8
  HKEY ports = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (keyPath_ + L"\\Ports").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &ports,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and includes the ending null: \\.\COM3 has 8 characters, so (8 + 1) * 2 =
  // 18.
  const DWORD bytes = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
  const LONG status = RegSetValueExW(ports, (L"COM" + std::to_wstring(*number)).c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(path.c_str()), bytes);
  RegCloseKey(ports);
  return status == ERROR_SUCCESS;
}

}  // namespace platform
