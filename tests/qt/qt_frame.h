// The Qt shell with its main window, for tests of the real widgets: a CMainFrame on the
// Qt shell in a throwaway working folder and settings folder, or the bare shell with
// handlers that record what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/main_frame.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/settings/qt_settings_store.h"
#include "support/frame_fixture.h"

namespace test {

struct MessageSeen {
  unsigned message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// What the window system was last given for `widget`: its window's backing store as
// flushed, not a fresh rendering of the widget.
inline QImage ShownOf(const QWidget& widget) {
  const QWidget& window = *widget.window();
  const QPoint at = widget.mapTo(&window, QPoint(0, 0));
  return window.screen()
      ->grabWindow(window.winId(), at.x(), at.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Pumps the event loop until `done` holds or `timeoutMs` passes.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Shows the window `shell` has created, as the UI thread does once it takes its events.
inline void ShowCreatedWindow(const platform::QtShell& shell) {
  QCoreApplication::sendPostedEvents(shell.window(), QEvent::MetaCall);
}

// Runs `act` on the modal widget of type W once it is up (from inside its own loop).
template <typename W>
void WhenModal(std::function<void(W*)> act) {
  auto* timer = new QTimer;
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), started] {
    if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(widget);
    } else if (started->elapsed() > 5000) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal " << W::staticMetaObject.className() << " appeared";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
    }
  });
  timer->start(10);
}

class QtShellTest : public ::testing::Test {
 protected:
  // A bare window whose handlers record what the shell sends.
  void CreateMainWindow() {
    shell.CreateFrameWindow("Kelvane", {[this](platform::Canvas& canvas) {
                                          ++paints;
                                          if (paint) paint(canvas);
                                        },
                                        [this](unsigned command) {
                                          commands.push_back(command);
                                          if (onCommand) onCommand(command);
                                        },
                                        [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
                                          messages.push_back({message, wParam, lParam});
                                        }});
    ShowCreatedWindow(shell);
  }

  platform::QtShell shell;
  std::function<void(platform::Canvas&)> paint;
  std::function<void(unsigned)> onCommand;
  int paints = 0;
  std::vector<unsigned> commands;
  std::vector<MessageSeen> messages;
};

// A CMainFrame on the Qt shell.
class QtFrameTest : public ::testing::Test, protected TestFolders {
 protected:
  ~QtFrameTest() override { frame.reset(); }

  // The main window object, its window shown as when the program's event loop starts.
  CMainFrame& Start() {
    shell.SetOnWindowClosed([this] { frame.reset(); });
    frame = std::make_unique<CMainFrame>(platform);
    ShowCreatedWindow(shell);
    return *frame;
  }

  platform::QtShell shell;
  TestClock clock;
  TestBitmapSource bitmaps;
  platform::QtSettingsStore settings;
  platform::PosixSerialPorts serialPorts;
  platform::PosixThreadPriority threadPriority;
  platform::Platform platform{shell, clock, bitmaps, settings, serialPorts, threadPriority};
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace test
