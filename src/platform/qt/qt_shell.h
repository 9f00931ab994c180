// The Qt Widgets front-end: the main window with the gauge screen, the menus and tool bar
// of the command bar, message boxes, file dialogs, the tray icon and the About box.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/charts/recording_windows.h"
#include "platform/shell.h"
#include "platform/window_dispatch.h"

class QMenu;
class QAction;
class QDialog;
class QToolBar;
class QTimer;
class QSystemTrayIcon;

namespace platform {

class ScreenWidget;
class StatusLineWidget;
class QtShell;

// Room a title bar takes besides its caption: the window's icon, its buttons and margins,
// at the widest of the common desktops.
inline constexpr int kTitleBarFurniture = 160;
// The width a box needs for `caption` to show whole in its title bar.
int CaptionFittingWidth(const QString& caption);

class MainWindow final : public QMainWindow {
 public:
  explicit MainWindow(QtShell& shell) : shell_(shell) {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QtShell& shell_;
};

class QtShell final : public Shell {
 public:
  QtShell();
  ~QtShell() override;
  QtShell(const QtShell&) = delete;
  QtShell& operator=(const QtShell&) = delete;

  // Runs once the window has closed and no handler of the window is running any more:
  // the owner destroys the main window object there. After it the handlers are gone.
  void SetOnWindowClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

  MainWindow* window() const { return window_.get(); }
  ScreenWidget* screen() const { return screen_; }
  QToolBar* toolBar() const { return toolBar_; }
  QSystemTrayIcon* trayIcon() const { return tray_; }
  StatusLineWidget* statusLine() const { return statusLine_; }
  // The action that carries `command` in the menus, or null.
  QAction* MenuAction(unsigned command) const;

  // platform::Shell
  bool CreateFrameWindow(const std::string& title, WindowHandlers handlers) override;
  void SetTitle(const std::string& title) override;
  void RepaintNow() override;
  void BringToFront() override;
  void Close() override;
  void StartTimer(unsigned id, std::chrono::milliseconds period) override;
  void PostToUiThread(std::function<void()> task) override;
  MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons) override;
  FileDialogResult RunFileDialog(const FileDialogRequest& request) override;
  bool CreateCommandBar() override;
  void ClearCommandBar() override;
  void InsertMenuBar(const std::vector<res::MenuItem>& menu) override;
  void CheckMenuItem(unsigned command, bool checked) override;
  void AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons, const BitmapHandle& images) override;
  void SetDarkPalette(bool dark) override;
  bool AddTrayIcon(const TrayIconRequest& request) override;
  bool RemoveTrayIcon(unsigned id) override;
  int RunAboutBox() override;
  std::optional<int> RunChoiceDialog(const ChoiceRequest& request) override;
  // The chart windows of the logs opened.
  RecordingWindows* Recordings() override;
  void SetStatusText(const std::string& text) override;
  void SetTrayTip(unsigned id, const std::string& tip) override;
  void SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) override;

 private:
  friend class MainWindow;

  void OnWindowClosed();
  // The window has closed and no handler runs any more.
  void OnWindowGone();
  void AddMenuItems(QMenu* menu, const std::vector<res::MenuItem>& items);
  void AddShortcuts();
  // The icon of image `index` of `strip`, made once while the strip stays the same.
  const QIcon& ToolbarIconOf(const Bitmap& strip, int index);
  // Runs `dialog` modally and returns its result. Once the window has closed no box is
  // shown any more: it is rejected at once.
  int RunModal(QDialog& dialog);

  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<RecordingWindows> recordings_;  // the chart windows, in the window's colours
  ScreenWidget* screen_ = nullptr;                // owned by the window
  QToolBar* toolBar_ = nullptr;                   // owned by the window
  std::unique_ptr<QObject> poster_;               // lives on the UI thread; posted tasks run in its queue
  std::function<void()> onClosed_;
  // Every call into the window's handlers goes through here.
  WindowDispatch dispatch_{[this] { OnWindowGone(); }};

  std::vector<QPointer<QMenu>> menus_;  // the command bar's drop-downs
  std::map<unsigned, QAction*> menuActions_;
  std::vector<QPointer<QAction>> toolbarActions_;
  std::map<unsigned, QPointer<QTimer>> timers_;  // owned by the window
  // The tool bar's icons by image, made from `iconStrip_`. Every page change rebuilds the
  // command bar; icons made anew each time would each add their drawn pixmaps to Qt's pixmap
  // cache, and memory would grow with every rebuild until that cache is full.
  std::vector<std::uint32_t> iconStrip_;
  std::map<int, QIcon> toolbarIcons_;

  QSystemTrayIcon* tray_ = nullptr;  // owned by the window
  unsigned trayId_ = 0;
  std::unique_ptr<QMenu> trayMenu_;         // the icon's menu; the icon does not own it
  StatusLineWidget* statusLine_ = nullptr;  // owned by the window's status bar

  std::vector<QPointer<QDialog>> modals_;  // the boxes open now, innermost last
  // The application's palettes before the dark one replaced them; empty while not dark.
  std::optional<QPalette> desktopPalette_;
  std::optional<QPalette> desktopToolTipPalette_;
};

}  // namespace platform
