// A registry key of a test's own, under HKEY_CURRENT_USER\Software, removed with the test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

namespace test {

// One process has one path, so two of these alive together would share a key, and the end of
// either would remove it for both.
class TestKey {
 public:
  // The process id keeps test programs running side by side apart. The delete clears what an
  // earlier process with the same id left, and the key itself is not created, so Exists is false
  // until something is written.
  TestKey() : path_(L"Software\\Kelvane-test-" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  ~TestKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
  const std::wstring& path() const { return path_; }

  void SetDword(const std::wstring& subkey, const wchar_t* name, DWORD value) const {
    // This creates a missing key or subkey. A failed ASSERT leaves only this setter, and the test
    // goes on.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Full(subkey).c_str(), name, REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
  }
  void SetText(const std::wstring& subkey, const wchar_t* name, const std::wstring& text) const {
    // The size is in bytes and counts the ending null: "4" gives (1 + 1) * 2 = 4.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Full(subkey).c_str(), name, REG_SZ, text.c_str(), bytes),
              ERROR_SUCCESS);
  }

  // What the program wrote: a REG_DWORD, a REG_SZ; nothing when missing or of another type.
  std::optional<DWORD> Dword(const std::wstring& subkey, const wchar_t* name) const {
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type flag makes a value of another type fail, which becomes nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, Full(subkey).c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    return value;
  }
  std::optional<std::wstring> Text(const std::wstring& subkey, const wchar_t* name) const {
    // Holds 511 characters and the null; a longer text fails the read and gives nullopt.
    wchar_t text[512] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, Full(subkey).c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::wstring(text);
  }
  bool Exists() const {
    HKEY key = nullptr;
    // Opening, unlike creating, leaves a missing key missing.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

 private:
  std::wstring Full(const std::wstring& subkey) const { return subkey.empty() ? path_ : path_ + L"\\" + subkey; }
  std::wstring path_;
};

}  // namespace test
