// One Kelvane per user on Windows: the first start holds a named mutex whose name carries
// the user's SID; a later start finds the first one's message-only window by its class and
// posts it the registered message that brings the frame window to the front.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// The frame window's class.
inline constexpr wchar_t kFrameWindowClass[] = L"KelvaneFrameWindow";
// The class of the message-only window by which a later start finds the first: it exists
// from the shell's start, before the frame is shown, and needs no desktop.
inline constexpr wchar_t kInstanceWindowClass[] = L"KelvaneInstance";

// The message a frame window comes forward on.
unsigned ComeForwardMessage();

class SingleInstance {
 public:
  // `name` tells this program's mutex from others'; `windowClass` is the class of the first
  // instance's message-only window, which a later start waits for up to `patience`: the first one may be
  // starting still, and its window appears within a start's time, on a loaded machine a few
  // seconds.
  explicit SingleInstance(std::wstring name = L"Kelvane", std::wstring windowClass = kInstanceWindowClass,
                          std::chrono::milliseconds patience = std::chrono::seconds(10));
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
  std::chrono::milliseconds patience_;
  void* mutex_ = nullptr;  // HANDLE
};

}  // namespace platform
