// The native window's parts that need a top-level window, which Wine makes only on a
// display: the tray menu, a close under a box, the settings a log-off writes.
#include <gtest/gtest.h>
#include <windows.h>

#include "app_on_registry.h"
#include "platform/win32/shell/single_instance.h"
#include "platform/win32/shell/win32_shell.h"
#include "resources.h"

namespace {

using test::TakeWaitingMessages;

TEST(Win32ShellTray, AMenuReplacedWhileOpenStaysWholeUntilItCloses) {
  platform::Win32Shell shell;
  ASSERT_TRUE(shell.CreateFrameWindow("Kelvane", {}));
  TakeWaitingMessages();
  constexpr unsigned kId = 121;
  ASSERT_TRUE(shell.AddTrayIcon({kId, res::kTrayNotifyMessage, res::kIconTray, "Kelvane ", res::TrayMenu(false)}));
  bool sawMenu = false;
  bool openMenuWhole = false;
  // Runs inside the open menu's loop, as a block that stops the recording would.
  shell.PostToUiThread([&] {
    const HMENU open = reinterpret_cast<HMENU>(SendMessageW(FindWindowW(L"#32768", nullptr), MN_GETHMENU, 0, 0));
    sawMenu = open != nullptr;
    shell.SetTrayMenu(kId, res::TrayMenu(true));
    openMenuWhole = IsMenu(open) != FALSE;
    EndMenu();
  });
  SendMessageW(FindWindowW(platform::kFrameWindowClass, nullptr), res::kTrayNotifyMessage, kId, WM_RBUTTONUP);
  EXPECT_TRUE(sawMenu);
  EXPECT_TRUE(openMenuWhole);
}

TEST(Win32ShellClose, AWindowClosedUnderABoxEndsTheBoxWithItsEscapeAnswer) {
  platform::Win32Shell shell;
  bool gone = false;
  shell.SetOnWindowClosed([&] { gone = true; });
  ASSERT_TRUE(shell.CreateFrameWindow("Kelvane", {}));
  TakeWaitingMessages();
  // Runs in the box's own loop, as a tray menu's Exit would.
  shell.PostToUiThread([&] { shell.Close(); });
  EXPECT_EQ(shell.ShowMessage("Erase the flash?", "Status", platform::MessageButtons::YesNo),
            platform::MessageResult::No);
  EXPECT_TRUE(gone);
  // Later boxes are not shown at all.
  EXPECT_EQ(shell.ShowMessage("Done", "Status", platform::MessageButtons::OkCancel), platform::MessageResult::Cancel);
}

// The application in the native window, its settings in `key`.
struct AppInNativeWindow : test::AppOnRegistryWith<platform::Win32Shell> {
  explicit AppInNativeWindow(const test::TestKey& key) : AppOnRegistryWith(key) {
    shell.SetOnWindowClosed([this] {
      app.DestroyMainWindow();
      windowGone = true;
    });
  }
  bool windowGone = false;
};

TEST(WindowSettingsInTheRegistry, ALogOffWritesThemAsExitDoes) {
  const test::TestKey key;
  AppInNativeWindow window(key);
  ASSERT_TRUE(window.app.InitInstance());
  TakeWaitingMessages();
  const HWND frame = FindWindowW(platform::kFrameWindowClass, nullptr);
  ASSERT_NE(frame, nullptr);
  // The menu's item, as a click sends it.
  SendMessageW(frame, WM_COMMAND, res::kCmdBaud4800, 0);
  EXPECT_EQ(key.Dword(L"", L"BaudRate"), std::nullopt);
  // The session ends: Windows ends the process once the window has answered.
  EXPECT_EQ(SendMessageW(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(key.Dword(L"", L"BaudRate"), 4800u);
  EXPECT_TRUE(window.windowGone);
}

}  // namespace
