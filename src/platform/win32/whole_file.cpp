#include "platform/whole_file.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwctype>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The names Windows gives its devices in every folder, with any extension ("NUL.txt",
// "C:\data\com3.hex"): opening one opens the device, and a serial port's lines would move.
bool IsReservedDeviceName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/:");
  std::wstring stem = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && (stem.back() == L' ')) stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](wchar_t c) { return std::towupper(c); });
  static const std::array<const wchar_t*, 6> kNames = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find_if(kNames.begin(), kNames.end(), [&](const wchar_t* name) { return stem == name; }) != kNames.end()) {
    return true;
  }
  // COM1 to COM9 and LPT1 to LPT9 (with the superscript digits ¹ ² ³ too).
  return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
         ((stem[3] >= L'1' && stem[3] <= L'9') || stem[3] == L'\u00B9' || stem[3] == L'\u00B2' || stem[3] == L'\u00B3');
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

WholeFile ReadWholeRegularFile(const std::string& path, std::size_t maxBytes) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) return RefusedWholeFile(WholeFileStatus::CannotOpen, ENOENT);
  // A device name is refused by its name, before anything opens it.
  if (IsReservedDeviceName(wide) || wide.rfind(L"\\\\.\\", 0) == 0)
    return RefusedWholeFile(WholeFileStatus::NotRegular);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return RefusedWholeFile(WholeFileStatus::CannotOpen, ErrnoFromWin32(GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RefusedWholeFile(WholeFileStatus::NotRegular);

  const Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE)
    return RefusedWholeFile(WholeFileStatus::CannotOpen, ErrnoFromWin32(GetLastError()));
  // A named pipe or a device reached under another name is no file on a disk.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return RefusedWholeFile(WholeFileStatus::NotRegular);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) {
    return RefusedWholeFile(WholeFileStatus::CannotOpen, ErrnoFromWin32(GetLastError()));
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RefusedWholeFile(WholeFileStatus::NotRegular);
  const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > maxBytes) return RefusedWholeFile(WholeFileStatus::TooLarge, 0, size);

  WholeFile whole;
  whole.status = WholeFileStatus::Read;
  // One byte more than the bound tells a file that grew past it.
  whole.text.resize(static_cast<std::size_t>(size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == whole.text.size()) {
      if (whole.text.size() > maxBytes) return RefusedWholeFile(WholeFileStatus::TooLarge);
      whole.text.resize(std::min(maxBytes + 1, whole.text.size() * 2));
    }
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(whole.text.size() - filled, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(file.get(), whole.text.data() + filled, wanted, &read, nullptr)) {
      return RefusedWholeFile(WholeFileStatus::ReadFailed, ErrnoFromWin32(GetLastError()));
    }
    if (read == 0) break;
    filled += read;
  }
  whole.text.resize(filled);
  return whole;
}

}  // namespace platform
