/*
 * Converts text between the program's byte strings and the UTF-16 that Win32 calls take, and maps
 * Win32 error codes to errno values. Each UTF-8 direction asks the system twice, first for the
 * length and then for the text. A refused conversion comes back as an empty string, which
 * WideFromBytes uses to choose its fallback.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cerrno>

namespace platform {

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The null buffer makes this call only count. The explicit size keeps embedded nulls and adds no
  // terminator.
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), needed);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With flags 0 an unpaired surrogate becomes U+FFFD instead of failing the conversion.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::wstring WideFromLatin1(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  // Through unsigned char first, or a signed byte 0xE9 would widen to 0xFFE9 instead of 0x00E9.
  for (const char byte : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  return wide;
}

std::wstring WideFromBytes(const std::string& text) {
  std::wstring wide = WideFromUtf8(text);
  if (wide.empty() && !text.empty()) return WideFromLatin1(text);
  return wide;
}

int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

}  // namespace platform
