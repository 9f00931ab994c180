#include "platform/win32/shell/single_instance.h"

#include <windows.h>
// <windows.h> first: sddl.h needs its types.
#include <sddl.h>

#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The user's SID as text, or the user's name where the token cannot tell it.
std::wstring UserIdentity() {
  HANDLE token = nullptr;
  std::wstring identity;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* text = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      identity = text;
      LocalFree(text);
    }
    CloseHandle(token);
  }
  if (!identity.empty()) return identity;
  wchar_t name[257] = {};
  DWORD length = 257;
  if (GetUserNameW(name, &length)) return name;
  return L"unknown";
}

}  // namespace

unsigned ComeForwardMessage() {
  static const unsigned message = RegisterWindowMessageW(L"Kelvane.ComeForward");
  return message;
}

SingleInstance::SingleInstance(std::wstring name, std::wstring windowClass, std::chrono::milliseconds patience)
    : name_(std::move(name)), windowClass_(std::move(windowClass)), patience_(patience) {}

SingleInstance::~SingleInstance() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

std::wstring SingleInstance::MutexName(const std::wstring& name) {
  // A backslash is the one character a kernel object's name may not hold.
  std::wstring identity = UserIdentity();
  for (wchar_t& c : identity) {
    if (c == L'\\') c = L'_';
  }
  return L"Local\\" + name + L"-" + identity;
}

SingleInstance::Role SingleInstance::Claim() {
  mutex_ = CreateMutexW(nullptr, FALSE, MutexName(name_).c_str());
  if (mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) return Role::First;
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  for (;;) {
    if (HWND first = FindWindowExW(HWND_MESSAGE, nullptr, windowClass_.c_str(), nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(first, &process);
      // Only a process the user is working in may take the foreground; lend it that right.
      AllowSetForegroundWindow(process);
      if (PostMessageW(first, ComeForwardMessage(), 0, 0)) return Role::Forwarded;
    }
    if (std::chrono::steady_clock::now() >= deadline) return Role::Failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace platform
