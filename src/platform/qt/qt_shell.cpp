#include "platform/qt/qt_shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSpacerItem>
#include <QStatusBar>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <span>

#include "platform/qt/about_dialog.h"
#include "platform/qt/file_filter.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/screen_widget.h"
#include "platform/qt/status_line_widget.h"

namespace platform {
namespace {

// Mouse messages the tray icon reports in lParam.
constexpr std::intptr_t kWmLButtonDblClk = 0x0203;
constexpr std::intptr_t kWmRButtonDown = 0x0204;
constexpr std::intptr_t kWmMButtonDown = 0x0207;

std::intptr_t TrayMouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return res::kWmLButtonDown;
    case QSystemTrayIcon::DoubleClick:
      return kWmLButtonDblClk;
    case QSystemTrayIcon::Context:
      return kWmRButtonDown;
    case QSystemTrayIcon::MiddleClick:
      return kWmMButtonDown;
    case QSystemTrayIcon::Unknown:
      break;
  }
  return 0;
}

// One 16 x 16 button image of the strip; its light grey ground becomes transparent, as
// the button face shows through a tool bar bitmap.
QIcon ToolbarIcon(const Bitmap& strip, int index) {
  constexpr int kSize = 16;
  QImage image = ToImage(strip).copy(index * kSize, 0, kSize, kSize).convertToFormat(QImage::Format_ARGB32);
  const QRgb ground = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == ground) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

// Night colours: the teal of the Night glyphs, dimmed, on near-black, so that nothing
// around the picture is brighter than the picture itself.
QPalette NightPalette() {
  const QColor text(0x3F, 0xB8, 0x9C);
  const QColor face(0x0B, 0x0F, 0x0E);
  const QColor faint(0x24, 0x54, 0x4A);
  QPalette night(face);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor& writing = group == QPalette::Disabled ? faint : text;
    night.setColor(group, QPalette::Window, face);
    night.setColor(group, QPalette::Button, face);
    night.setColor(group, QPalette::Base, QColor(0x07, 0x0A, 0x09));
    night.setColor(group, QPalette::AlternateBase, QColor(0x0F, 0x14, 0x13));
    night.setColor(group, QPalette::ToolTipBase, face);
    night.setColor(group, QPalette::WindowText, writing);
    night.setColor(group, QPalette::Text, writing);
    night.setColor(group, QPalette::ButtonText, writing);
    night.setColor(group, QPalette::ToolTipText, writing);
    night.setColor(group, QPalette::BrightText, QColor(0x5F, 0xD8, 0xBC));
    night.setColor(group, QPalette::PlaceholderText, faint);
    night.setColor(group, QPalette::Link, text);
    night.setColor(group, QPalette::LinkVisited, faint);
    night.setColor(group, QPalette::Highlight, QColor(0x17, 0x4A, 0x3F));
    night.setColor(group, QPalette::HighlightedText, QColor(0x7F, 0xE6, 0xCC));
    night.setColor(group, QPalette::Light, QColor(0x1C, 0x26, 0x24));
    night.setColor(group, QPalette::Midlight, QColor(0x14, 0x1C, 0x1A));
    night.setColor(group, QPalette::Mid, QColor(0x0F, 0x15, 0x14));
    night.setColor(group, QPalette::Dark, QColor(0x05, 0x08, 0x07));
    night.setColor(group, QPalette::Shadow, Qt::black);
  }
  return night;
}

}  // namespace

int CaptionFittingWidth(const QString& caption) {
  return QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(caption) +
         kTitleBarFurniture;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  shell_.OnWindowClosed();
}

QtShell::QtShell() : recordings_(std::make_unique<RecordingWindows>(*this)), poster_(std::make_unique<QObject>()) {}

QtShell::~QtShell() {
  // The application keeps no colours of this window.
  SetDarkPalette(false);
  // The tray icon and the menus go with the window.
  menuActions_.clear();
  poster_.reset();
  window_.reset();
}

QAction* QtShell::MenuAction(unsigned command) const {
  const auto it = menuActions_.find(command);
  return it == menuActions_.end() ? nullptr : it->second;
}

RecordingWindows* QtShell::Recordings() {
  return recordings_.get();
}

void QtShell::OnWindowClosed() {
  // However the program ends, the boxes still open go with the window, so that the
  // handlers that show them return and the main window object can go too; the chart
  // windows go too, or the program would live on in them.
  recordings_->CloseAll();
  for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
    if (*it) (*it)->reject();
  }
  dispatch_.Closed();
}

int QtShell::RunModal(QDialog& dialog) {
  if (dispatch_.closed()) return QDialog::Rejected;
  modals_.emplace_back(&dialog);
  const int result = dialog.exec();
  modals_.pop_back();
  return result;
}

void QtShell::OnWindowGone() {
  if (tray_) tray_->hide();
  if (onClosed_) onClosed_();
}

bool QtShell::CreateFrameWindow(const std::string& title, WindowHandlers handlers) {
  // A new window starts with nothing of an earlier one.
  menus_.clear();
  menuActions_.clear();
  toolbarActions_.clear();
  toolBar_ = nullptr;
  tray_ = nullptr;
  trayMenu_.reset();
  statusLine_ = nullptr;
  dispatch_.Open(std::move(handlers));
  window_ = std::make_unique<MainWindow>(*this);
  window_->setObjectName("kelvaneMainWindow");
  window_->setWindowIcon(LoadIconResource(res::kIconAbout));
  screen_ = new ScreenWidget(window_.get());
  screen_->setObjectName("gaugeScreen");
  const auto fitTo = [this](const QScreen* display) {
    if (display && screen_) screen_->SetZoom(ZoomForScreen(display->availableSize(), display->devicePixelRatio()));
  };
  window_->setCentralWidget(screen_);
  // The status bar's line never widens the window: a long one is cut at its edge, so the
  // picture keeps its zoom.
  statusLine_ = new StatusLineWidget(window_.get());
  statusLine_->setObjectName("statusLine");
  window_->statusBar()->setSizeGripEnabled(false);
  window_->statusBar()->addWidget(statusLine_, 1);
  fitTo(window_->screen());
  window_->setWindowTitle(FromLatin1(title));
  AddShortcuts();
  // Shown once the UI thread takes its events again, after the creator has added the
  // command bar and applied the settings, at the size of all of it: a window shown before
  // them is mapped at the picture's size, paints the picture at the zoom the rest of its
  // space fits, and is then resized and painted again.
  QMetaObject::invokeMethod(
      window_.get(),
      [this, fitTo] {
        if (dispatch_.closed() || window_->isVisible()) return;
        screen_->FitWindow();
        window_->show();
        // Moved to another screen, the picture takes that screen's zoom.
        if (QWindow* handle = window_->windowHandle()) {
          QObject::connect(handle, &QWindow::screenChanged, poster_.get(), fitTo);
        }
      },
      Qt::QueuedConnection);
  return true;
}

void QtShell::AddShortcuts() {
  // The edit commands and the help request have no menu item; the desktop's usual keys
  // reach them.
  const auto addShortcut = [this](QKeySequence::StandardKey key, std::function<void()> send) {
    auto* action = new QAction(window_.get());
    action->setShortcuts(key);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window_.get(), [send = std::move(send)] { send(); });
    window_->addAction(action);
  };
  addShortcut(QKeySequence::Copy, [this] { dispatch_.SendCommand(res::kCmdEditCopy); });
  addShortcut(QKeySequence::Paste, [this] { dispatch_.SendCommand(res::kCmdEditPaste); });
  addShortcut(QKeySequence::Undo, [this] { dispatch_.SendCommand(res::kCmdEditUndo); });
  addShortcut(QKeySequence::HelpContents, [this] { dispatch_.SendWindowMessage(res::kWmHelp, 0, 0); });
}

void QtShell::SetTitle(const std::string& title) {
  if (window_) window_->setWindowTitle(FromLatin1(title));
}

void QtShell::RepaintNow() {
  if (!screen_) return;
  dispatch_.Paint(screen_->canvas());
  screen_->PresentNow();
}

void QtShell::BringToFront() {
  if (!window_ || dispatch_.closed()) return;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  RepaintNow();
  window_->raise();
  window_->activateWindow();
}

void QtShell::Close() {
  if (window_) window_->close();
}

void QtShell::StartTimer(unsigned id, std::chrono::milliseconds period) {
  if (!window_) return;
  QPointer<QTimer>& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(window_.get());
    QObject::connect(timer, &QTimer::timeout, poster_.get(),
                     [this, id] { dispatch_.SendWindowMessage(res::kWmTimer, id, 0); });
  }
  timer->start(period);
}

void QtShell::SetStatusText(const std::string& text) {
  if (statusLine_) statusLine_->SetText(FromLatin1(text));
}

void QtShell::PostToUiThread(std::function<void()> task) {
  QMetaObject::invokeMethod(
      poster_.get(), [this, task = std::move(task)] { dispatch_.Dispatch(task); }, Qt::QueuedConnection);
}

MessageResult QtShell::ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons) {
  QMessageBox::StandardButtons standard = QMessageBox::Ok;
  if (buttons == MessageButtons::OkCancel) standard = QMessageBox::Ok | QMessageBox::Cancel;
  if (buttons == MessageButtons::YesNo) standard = QMessageBox::Yes | QMessageBox::No;
  QMessageBox box(QMessageBox::NoIcon, FromLatin1(caption), FromLatin1(text), standard, window_.get());
  box.setTextFormat(Qt::PlainText);
  // A box sizes itself to its text and fixes that size when shown, so a short text under
  // a longer caption left the title bar too narrow ("S...us"). A strut in its grid keeps
  // it as wide as the caption needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionFittingWidth(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  switch (RunModal(box)) {
    case QMessageBox::Ok:
      return MessageResult::Ok;
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    default:
      break;
  }
  // Closed without a button: the box's escape answer.
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
}

FileDialogResult QtShell::RunFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(window_.get(), request.save ? "Save As" : "Open");
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = TranslateFileFilter(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(FromBytes(request.defaultExtension));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  if (!request.initialName.empty()) dialog.selectFile(FromBytes(request.initialName));
  if (RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    return {true, dialog.selectedFiles().constFirst().toStdString()};
  }
  return {false, request.initialName};
}

bool QtShell::CreateCommandBar() {
  if (!window_) return false;
  if (!toolBar_) {
    toolBar_ = window_->addToolBar("Command bar");
    toolBar_->setObjectName("commandBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  }
  return true;
}

void QtShell::ClearCommandBar() {
  if (!window_) return;
  // A menu may still be on its way closing when a command rebuilds the bar: let it go
  // once the event loop is back.
  window_->menuBar()->clear();
  for (const QPointer<QMenu>& menu : menus_) {
    if (menu) menu->deleteLater();
  }
  menus_.clear();
  menuActions_.clear();
  if (toolBar_) toolBar_->clear();
  for (const QPointer<QAction>& action : toolbarActions_) {
    if (action) action->deleteLater();
  }
  toolbarActions_.clear();
}

void QtShell::InsertMenuBar(const std::vector<res::MenuItem>& menu) {
  if (!window_) return;
  QMenuBar* bar = window_->menuBar();
  for (const res::MenuItem& popup : menu) {
    QMenu* dropDown = bar->addMenu(FromBytes(popup.text));
    menus_.push_back(dropDown);
    AddMenuItems(dropDown, popup.children);
  }
}

void QtShell::AddMenuItems(QMenu* menu, const std::vector<res::MenuItem>& items) {
  for (const res::MenuItem& item : items) {
    if (!item.children.empty() || item.command == 0) {
      AddMenuItems(menu->addMenu(FromBytes(item.text)), item.children);
      continue;
    }
    QAction* action = menu->addAction(FromBytes(item.text));
    action->setData(item.command);
    const unsigned command = item.command;
    menuActions_[command] = action;
    QObject::connect(action, &QAction::triggered, poster_.get(), [this, action, command] {
      // The check mark is the program's to set, not the click's: only a marked item is
      // checkable, and the click that unchecked it puts its mark back.
      if (action->isCheckable()) action->setChecked(true);
      // Sent once the menu has closed, as the command may rebuild the menus.
      QMetaObject::invokeMethod(
          poster_.get(), [this, command] { dispatch_.SendCommand(command); }, Qt::QueuedConnection);
    });
  }
}

void QtShell::CheckMenuItem(unsigned command, bool checked) {
  QAction* action = MenuAction(command);
  if (!action) return;
  // An unmarked item shows no empty box beside it; a marked one shows its check.
  action->setCheckable(checked);
  action->setChecked(checked);
}

void QtShell::AddToolbarButtons(const std::vector<res::ToolbarButton>& buttons, const BitmapHandle& images) {
  if (!toolBar_) return;
  for (const res::ToolbarButton& button : buttons) {
    const QString tip = FromBytes(res::StringText(button.command));
    QAction* action = toolBar_->addAction(images ? ToolbarIconOf(*images, button.image) : QIcon(), tip);
    action->setToolTip(tip);
    action->setData(button.command);
    toolbarActions_.push_back(action);
    const unsigned command = button.command;
    QObject::connect(action, &QAction::triggered, poster_.get(), [this, command] {
      QMetaObject::invokeMethod(
          poster_.get(), [this, command] { dispatch_.SendCommand(command); }, Qt::QueuedConnection);
    });
  }
}

const QIcon& QtShell::ToolbarIconOf(const Bitmap& strip, int index) {
  const std::span<const std::uint32_t> pixels(strip.data(), static_cast<std::size_t>(strip.width()) * strip.height());
  if (!std::ranges::equal(iconStrip_, pixels)) {
    iconStrip_.assign(pixels.begin(), pixels.end());
    toolbarIcons_.clear();
  }
  const auto [icon, made] = toolbarIcons_.try_emplace(index);
  if (made) icon->second = ToolbarIcon(strip, index);
  return icon->second;
}

void QtShell::SetDarkPalette(bool dark) {
  recordings_->SetNight(dark);
  if (dark == desktopPalette_.has_value()) return;
  // The application's palette reaches every window: the menus' pop-ups, the boxes and
  // the dialogs are windows of their own and take nothing from the main window.
  if (dark) {
    desktopPalette_ = QApplication::palette();
    desktopToolTipPalette_ = QToolTip::palette();
    QApplication::setPalette(NightPalette());
    QToolTip::setPalette(NightPalette());
  } else {
    QApplication::setPalette(*desktopPalette_);
    QToolTip::setPalette(*desktopToolTipPalette_);
    desktopPalette_.reset();
    desktopToolTipPalette_.reset();
  }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // The title bar too, where the desktop draws it by the application's colour scheme.
  QGuiApplication::styleHints()->setColorScheme(dark ? Qt::ColorScheme::Dark : Qt::ColorScheme::Unknown);
#endif
}

bool QtShell::AddTrayIcon(const TrayIconRequest& request) {
  if (!window_ || tray_) return false;
  // Without a notification area the icon is still registered; it shows once one appears
  // and the window stays reachable through the task bar meanwhile.
  tray_ = new QSystemTrayIcon(LoadIconResource(request.iconResource), window_.get());
  tray_->setObjectName("trayIcon");
  tray_->setToolTip(FromBytes(request.tip));
  trayId_ = request.id;
  SetTrayMenu(request.id, request.menu);
  const unsigned message = request.callbackMessage;
  const unsigned id = request.id;
  QObject::connect(tray_, &QSystemTrayIcon::activated, poster_.get(),
                   [this, message, id](QSystemTrayIcon::ActivationReason reason) {
                     if (const std::intptr_t mouse = TrayMouseMessage(reason))
                       dispatch_.SendWindowMessage(message, id, mouse);
                   });
  tray_->show();
  return true;
}

bool QtShell::RemoveTrayIcon(unsigned id) {
  if (!tray_ || id != trayId_) return false;
  tray_->hide();
  tray_->setContextMenu(nullptr);
  tray_->deleteLater();
  tray_ = nullptr;
  // A menu still open lets go once the event loop is back.
  if (trayMenu_) trayMenu_.release()->deleteLater();
  return true;
}

void QtShell::SetTrayTip(unsigned id, const std::string& tip) {
  if (!tray_ || id != trayId_) return;
  // Each block sets it, mostly to what it was already.
  const QString text = FromBytes(tip);
  if (tray_->toolTip() != text) tray_->setToolTip(text);
}

void QtShell::SetTrayMenu(unsigned id, const std::vector<res::MenuItem>& menu) {
  if (!tray_ || id != trayId_) return;
  auto replacement = std::make_unique<QMenu>();
  replacement->setObjectName("trayMenu");
  for (const res::MenuItem& item : menu) {
    QAction* action = replacement->addAction(FromBytes(item.text));
    action->setData(item.command);
    const unsigned command = item.command;
    QObject::connect(action, &QAction::triggered, poster_.get(), [this, command] {
      // Sent once the menu has closed, as a menu item's command is.
      QMetaObject::invokeMethod(
          poster_.get(), [this, command] { dispatch_.SendCommand(command); }, Qt::QueuedConnection);
    });
  }
  tray_->setContextMenu(replacement.get());
  if (trayMenu_) trayMenu_.release()->deleteLater();
  trayMenu_ = std::move(replacement);
}

std::optional<int> QtShell::RunChoiceDialog(const ChoiceRequest& request) {
  if (request.items.empty()) return std::nullopt;
  QInputDialog dialog(window_.get());
  dialog.setWindowTitle(FromLatin1(request.caption));
  dialog.setLabelText(FromBytes(request.label));
  QStringList items;
  for (const std::string& item : request.items) items.push_back(FromBytes(item));
  dialog.setComboBoxItems(items);
  dialog.setComboBoxEditable(false);
  dialog.setTextValue(items.value(std::max(request.current, 0)));
  dialog.setMinimumWidth(CaptionFittingWidth(dialog.windowTitle()));
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  const qsizetype chosen = items.indexOf(dialog.textValue());
  if (chosen < 0) return std::nullopt;
  return static_cast<int>(chosen);
}

int QtShell::RunAboutBox() {
  CAboutDlg about(window_.get());
  return RunModal(about) == QDialog::Accepted ? kDialogOk : kDialogCancel;
}

}  // namespace platform
