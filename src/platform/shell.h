// The window system as the application sees it, one small interface per role: the main
// window, the UI thread's queue, message boxes, dialogs, the command bar and the tray
// icon and the status bar. The Qt front-end implements them all; a console front-end only those a console
// has. No name here is one that <windows.h> turns into a macro (MessageBox,
// SetWindowText, ...).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "resources.h"

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageResult { Ok, Cancel, Yes, No };
// Dialog results as the About box reports them.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// What the main window forwards to its owner.
struct WindowHandlers {
  std::function<void(Canvas&)> paint;             // WM_PAINT
  std::function<void(unsigned command)> command;  // WM_COMMAND
  std::function<void(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)> message;
};

struct FileDialogRequest {
  bool save = true;              // a save dialog (else an open dialog)
  std::string defaultExtension;  // appended to a name typed without one, e.g. "txt"
  std::string initialName;       // e.g. "Kelvane_LOG"
  std::string filter;            // "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||"
  bool overwritePrompt = false;  // OFN_OVERWRITEPROMPT
};

struct FileDialogResult {
  bool accepted = false;
  std::string path;  // the dialog's path name; the initial name after Cancel
};

struct TrayIconRequest {
  unsigned id = 0;                  // 121
  unsigned callbackMessage = 0;     // 33218
  int iconResource = 0;             // 121, shown at 16 x 16
  std::string tip;                  // "Kelvane "
  std::vector<res::MenuItem> menu;  // the icon's own menu; its items send their commands
};

// A choice among named items, as the port picker offers the serial devices.
struct ChoiceRequest {
  std::string caption;
  std::string label;               // the question above the list
  std::vector<std::string> items;  // as shown, in order
  int current = -1;                // the item chosen at first; -1: the first
};

// The frame window.
class Window {
 public:
  virtual ~Window() = default;
  // Created with `title`, and shown as soon as the UI thread takes its events, with what
  // its creator has added by then; paints and commands go to `handlers`.
  virtual bool CreateFrameWindow(const std::string& title, WindowHandlers handlers) = 0;
  // The title bar, which is the program's status line.
  virtual void SetTitle(const std::string& title) = 0;
  // InvalidateRect without erasing, then UpdateWindow: the paint handler has run when
  // this returns. UI thread only.
  virtual void RepaintNow() = 0;
  // Show the window, paint it at once (as RepaintNow), make it the foreground window.
  virtual void BringToFront() = 0;
  // WM_CLOSE, synchronously.
  virtual void Close() = 0;
  // SetTimer: res::kWmTimer with wParam `id` reaches the message handler every `period`
  // while the window lives. Started again, the timer `id` counts its period anew from now.
  virtual void StartTimer(unsigned id, std::chrono::milliseconds period) = 0;
  // The window around the picture (menu bar, tool bar, title where the desktop allows) and
  // its boxes in dark colours for the Night theme, or in the desktop's own.
  virtual void SetDarkPalette(bool dark) = 0;
};

// The UI thread's queue.
class UiQueue {
 public:
  virtual ~UiQueue() = default;
  // Runs `task` on the UI thread, after the current message; callable from any thread.
  virtual void PostToUiThread(std::function<void()> task) = 0;
};

// Notices, failures and questions: a modal message box owned by the main window.
class Messages {
 public:
  virtual ~Messages() = default;
  virtual MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons) = 0;
};

// The file dialog and the About box (dialog 201), both modal.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual FileDialogResult RunFileDialog(const FileDialogRequest& request) = 0;
  // Returns the dialog's result.
  virtual int RunAboutBox() = 0;
  // The index of the item chosen; nothing after Cancel or with no items.
  virtual std::optional<int> RunChoiceDialog(const ChoiceRequest& request) = 0;
};

// The status bar under the picture: one line of text.
class StatusBar {
 public:
  virtual ~StatusBar() = default;
  virtual void SetStatusText(const std::string& text) = 0;
};

// The command bar: the menu bar of menu 200 and the toolbar buttons of toolbar 200.
class CommandBar {
 public:
  virtual ~CommandBar() = default;
  virtual bool CreateCommandBar() = 0;
  virtual void ClearCommandBar() = 0;
  virtual void InsertMenuBar(const std::vector<res::MenuItem>& menu) = 0;
  virtual void CheckMenuItem(unsigned command, bool checked) = 0;
  virtual void AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons, const BitmapHandle& images) = 0;
};

// The notification-area icon.
class Tray {
 public:
  virtual ~Tray() = default;
  // False when the shell refuses.
  virtual bool AddTrayIcon(const TrayIconRequest& request) = 0;
  virtual bool RemoveTrayIcon(unsigned id) = 0;
  // The tip and the menu of a registered icon.
  virtual void SetTrayTip(unsigned id, const std::string& tip) = 0;
  virtual void SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) = 0;
};

// The chart window of a capture log, beside the main window and not modal.
class RecordingViewer {
 public:
  virtual ~RecordingViewer() = default;
  // Opens the log at `path` read-only, the one being written too; a log that cannot be
  // read gets a message box that says why.
  virtual void ViewRecording(const std::string& path) = 0;
};

// A desktop shell has every role.
class Shell : public Window,
              public UiQueue,
              public Messages,
              public Dialogs,
              public CommandBar,
              public Tray,
              public StatusBar {
 public:
  // The chart window's front-end; nullptr where there is none, and File has no
  // "View recording..." then.
  virtual RecordingViewer* Recordings() = 0;
};

}  // namespace platform
