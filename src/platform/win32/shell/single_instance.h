// One Kelvane per user on Windows: the first start holds a named mutex whose name carries
// the user's SID; a later start finds the first one's frame window by its class and posts
// it the registered message that brings it to the front.
#pragma once

#include <string>

namespace platform {

// The frame window's class, by which a later start finds the first.
inline constexpr wchar_t kFrameWindowClass[] = L"KelvaneFrameWindow";

// The message a frame window comes forward on.
unsigned ComeForwardMessage();

class SingleInstance {
 public:
  // `name` tells this program's mutex from others'; `windowClass` is the first instance's
  // frame window class.
  explicit SingleInstance(std::wstring name = L"Kelvane", std::wstring windowClass = kFrameWindowClass);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role {
    First,      // this process is the one instance
    Forwarded,  // another instance runs and has been asked to come forward
    Failed,     // another instance holds the mutex but showed no window in time
  };
  Role Claim();

  // The mutex's name: Local\<name>-<the user's SID>, so that each user of a machine has one.
  static std::wstring MutexName(const std::wstring& name);

 private:
  std::wstring name_;
  std::wstring windowClass_;
  void* mutex_ = nullptr;  // HANDLE
};

}  // namespace platform
