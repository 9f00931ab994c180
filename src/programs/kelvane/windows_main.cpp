// kelvane.exe: the native Win32 window program.
#include <windows.h>

#include <optional>
#include <string_view>

#include "app/kelvane_app.h"
#include "platform/win32/shell/desktop_features.h"
#include "platform/win32/shell/single_instance.h"
#include "programs/kelvane/desktop_platform.h"
#include "programs/kelvane/information_request.h"

namespace {

constexpr char kUsage[] =
    "usage: kelvane [--help | --version]\r\n"
    "The display and service program for the Vantrelo marine instrument box.\r\n"
    "  --help      print this usage and exit\r\n"
    "  --version   print the version and exit\r\n"
    "Settings: HKEY_CURRENT_USER\\Software\\Brasolt Marine\\Kelvane.\r\n";

// A window program has no console of its own: the text goes to standard output where it is
// redirected, else to the console of the command prompt that started the program.
void Print(std::string_view text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A window program may have a null standard handle, and a stale one reports an unknown type;
  // both count as not redirected.
  const bool redirected = out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
  if (!redirected) {
    // Fails when the parent has no console, as when started from Explorer; the text is then
    // dropped.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    out =
        CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
  }
  DWORD written = 0;
  WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  // Only the console handle opened above is closed; the standard one belongs to the process.
  if (!redirected) CloseHandle(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Tests whether there is an answer, not its value, so an exit code of 0 also returns here,
  // before any instance is claimed.
  if (const std::optional<int> answered = programs::AnswerInformationRequest(argc, argv, kUsage, "\r\n", Print)) {
    return *answered;
  }
  // Must come before the first window, which may be the message box below.
  platform::DeclareDpiAwareness();

  platform::SingleInstance instance;
  switch (instance.Claim()) {
    case platform::SingleInstance::Role::First:
      break;
    case platform::SingleInstance::Role::Forwarded:
      return 0;
    case platform::SingleInstance::Role::Failed:
      MessageBoxW(nullptr, L"Another Kelvane is running but does not answer.", L"Kelvane", MB_OK | MB_ICONERROR);
      return 1;
  }

  // Declared before the app, so it is destroyed after it.
  platform::DesktopPlatform desktop;
  platform::Win32Shell& shell = desktop.shell;
  CKelvaneApp app(desktop.platform);
  // PostQuitMessage queues WM_QUIT, whose code 0 is meant for the message loop below.
  shell.SetOnWindowClosed([&app] {
    app.DestroyMainWindow();
    PostQuitMessage(0);
  });
  if (!app.InitInstance()) return 1;
  const int result = shell.RunMessageLoop();
  // After a window close the callback has already made this call, so it can run twice.
  app.DestroyMainWindow();
  return result;
}
