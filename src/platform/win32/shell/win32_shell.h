// The native Win32 front-end: the frame window with the gauge screen drawn by StretchDIBits
// at the whole zoom that fits, the menu bar, tool bar and status bar, message boxes, the
// common file dialogs, the port picker and the About box built in memory, and the
// notification-area icon with its menu.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/shell.h"
#include "platform/win32/shell/single_instance.h"
#include "platform/window_dispatch.h"

// <windows.h> types, declared here so that the header does not bring its macros along.
struct HWND__;
struct HMENU__;
struct HICON__;
struct HBRUSH__;
struct HACCEL__;
struct _IMAGELIST;

namespace platform {

class Win32Shell final : public Shell {
 public:
  Win32Shell();
  ~Win32Shell() override;
  Win32Shell(const Win32Shell&) = delete;
  Win32Shell& operator=(const Win32Shell&) = delete;

  // Runs once the window has been destroyed and no handler of the window is running any
  // more: the owner destroys the main window object there. After it the handlers are gone.
  void SetOnWindowClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
  // Takes the UI thread's messages until WM_QUIT and returns its exit code.
  int RunMessageLoop();

  // platform::Shell
  bool CreateFrameWindow(const std::string& title, WindowHandlers handlers) override;
  void SetTitle(const std::string& title) override;
  void RepaintNow() override;
  void BringToFront() override;
  void Close() override;
  void StartTimer(unsigned id, std::chrono::milliseconds period) override;
  void SetDarkPalette(bool dark) override;
  void PostToUiThread(std::function<void()> task) override;
  MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons) override;
  FileDialogResult RunFileDialog(const FileDialogRequest& request) override;
  int RunAboutBox() override;
  std::optional<int> RunChoiceDialog(const ChoiceRequest& request) override;
  // The chart window is the Qt front-end's alone: File has no "View recording..." here.
  RecordingViewer* Recordings() override { return nullptr; }
  bool CreateCommandBar() override;
  void ClearCommandBar() override;
  void InsertMenuBar(const std::vector<res::MenuItem>& menu) override;
  void CheckMenuItem(unsigned command, bool checked) override;
  void AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons, const BitmapHandle& images) override;
  bool AddTrayIcon(const TrayIconRequest& request) override;
  bool RemoveTrayIcon(unsigned id) override;
  void SetTrayTip(unsigned id, const std::string& tip) override;
  void SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) override;
  void SetStatusText(const std::string& text) override;

 private:
  static std::intptr_t __stdcall WindowProcedure(HWND__* window, unsigned message, std::uintptr_t wParam,
                                                 std::intptr_t lParam);
  std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  void OnDestroyed();
  void RunPostedTasks();

  // Sizes the window for the picture at the zoom that takes four fifths of its monitor,
  // then shows it.
  void ShowFirstTime();
  // Places the tool bar and the status bar and takes the zoom that fits between them.
  void Layout();
  struct PictureArea {
    int left, top, width, height;
  };
  PictureArea PictureRect() const;
  void Paint();
  void ShowTrayMenu();
  void PaintStatusLine(const void* drawItem);
  // The bar's height, or 0 without one.
  int ToolbarHeight() const;
  int StatusBarHeight() const;
  // The image list made from `strip`, kept while the strip stays the same.
  _IMAGELIST* ToolbarImages(const Bitmap& strip);
  // Shell_NotifyIconW with everything the icon has.
  void NotifyTray(unsigned long action);

  HWND__* poster_ = nullptr;  // message-only: the posted tasks, a later start's request
  HWND__* window_ = nullptr;
  HWND__* toolBar_ = nullptr;
  HWND__* statusBar_ = nullptr;
  HMENU__* menuBar_ = nullptr;
  HACCEL__* keys_ = nullptr;
  HICON__* bigIcon_ = nullptr;
  HICON__* smallIcon_ = nullptr;
  HICON__* trayIcon_ = nullptr;
  HBRUSH__* nightBrush_ = nullptr;
  unsigned comeForwardMessage_ = 0;
  unsigned taskbarCreatedMessage_ = 0;

  Bitmap frame_;
  BitmapCanvas canvas_;
  int zoom_ = 1;
  bool shown_ = false;

  std::function<void()> onClosed_;
  // Every call into the window's handlers goes through here.
  WindowDispatch dispatch_{[this] {
    if (onClosed_) onClosed_();
  }};

  std::mutex postedLock_;
  std::deque<std::function<void()>> posted_;

  std::map<unsigned, std::wstring> toolTips_;  // by command
  std::vector<std::uint32_t> imageStrip_;
  _IMAGELIST* images_ = nullptr;

  bool trayShown_ = false;
  unsigned trayId_ = 0;
  unsigned trayMessage_ = 0;
  HMENU__* trayMenu_ = nullptr;
  HMENU__* trayMenuOpen_ = nullptr;  // the menu on screen, while its loop runs
  std::wstring trayTip_;

  std::wstring statusText_;
  bool dark_ = false;
};

}  // namespace platform
