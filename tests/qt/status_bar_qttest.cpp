#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <thread>

#include "platform/qt/screen_widget.h"
#include "platform/qt/status_line_widget.h"
#include "qt_frame.h"
#include "support/boxsim_process.h"

namespace {

using test::ProcessEventsUntil;
using test::WhenModal;

class StatusBarShellTest : public test::QtShellTest {
 protected:
  void SetUp() override { CreateMainWindow(); }
};

TEST_F(StatusBarShellTest, TheLineShowsUnderThePictureWithoutMovingIt) {
  ASSERT_NE(shell.statusLine(), nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return shell.window()->isVisible(); }));
  const QSize windowSize = shell.window()->size();
  const QRect picture = shell.screen()->geometry();
  const int zoom = shell.screen()->zoom();
  shell.SetStatusText("COM8: /dev/ttyUSB0 | 9600 baud | connected | 4 blocks/s | PAGE 1");
  EXPECT_EQ(shell.statusLine()->text(), "COM8: /dev/ttyUSB0 | 9600 baud | connected | 4 blocks/s | PAGE 1");
  EXPECT_TRUE(shell.statusLine()->isVisibleTo(shell.window()));
  EXPECT_GE(shell.window()->statusBar()->geometry().top(), picture.bottom());
  // A line far wider than the window is cut, and the whole of it is the label's tip.
  const std::string wide(400, 'W');
  shell.SetStatusText(wide);
  QApplication::processEvents();
  EXPECT_EQ(shell.statusLine()->toolTip(), QString::fromStdString(wide));
  EXPECT_EQ(shell.window()->size(), windowSize);
  EXPECT_EQ(shell.screen()->geometry(), picture);
  EXPECT_EQ(shell.screen()->zoom(), zoom);
}

// Counts the events of `type` that reach `receiver` (any object without one) while it lives,
// and shows each to `seen`.
class EventCount final : public QObject {
 public:
  explicit EventCount(QEvent::Type type, const QObject* receiver = nullptr, std::function<void(QEvent*)> seen = {})
      : type_(type), receiver_(receiver), seen_(std::move(seen)) {
    QApplication::instance()->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_ && (receiver_ == nullptr || watched == receiver_)) {
      ++count;
      if (seen_) seen_(event);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
  const QObject* receiver_;
  std::function<void(QEvent*)> seen_;
};

TEST_F(StatusBarShellTest, ANewLineRepaintsOnlyTheLineAndLaysNothingOutAgain) {
  ASSERT_TRUE(ProcessEventsUntil([&] { return shell.window()->isVisible(); }));
  shell.SetStatusText("COM8: | 4800 baud | connected | 1 blocks/s");
  QApplication::processEvents();
  // Each block sets the line; at 4800 baud its rate changes between 1 and 2 blocks a second.
  const EventCount layouts(QEvent::LayoutRequest);
  const EventCount paints(QEvent::Paint, shell.statusLine());
  for (const char* rate : {"2", "1", "2"}) {
    shell.SetStatusText(std::string("COM8: | 4800 baud | connected | ") + rate + " blocks/s");
    QApplication::processEvents();
    EXPECT_EQ(shell.statusLine()->text(), QString("COM8: | 4800 baud | connected | ") + rate + " blocks/s");
  }
  EXPECT_EQ(layouts.count, 0);
  EXPECT_EQ(paints.count, 3);
  // The same text again paints nothing.
  const int before = paints.count;
  shell.SetStatusText("COM8: | 4800 baud | connected | 2 blocks/s");
  QApplication::processEvents();
  EXPECT_EQ(paints.count, before);
}

// What `line` paints itself, on a ground of its own.
QImage DrawnAlone(platform::StatusLineWidget& line) {
  QImage image(line.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST_F(StatusBarShellTest, ANewLineRepaintsWhatChangedAndShowsWhatAFullRepaintShows) {
  ASSERT_TRUE(ProcessEventsUntil([&] { return shell.window()->isVisible(); }));
  platform::StatusLineWidget& line = *shell.statusLine();
  QRect painted;
  const EventCount paints(QEvent::Paint, &line,
                          [&](QEvent* event) { painted = painted.united(static_cast<QPaintEvent*>(event)->rect()); });
  const std::string head = "COM8: /dev/ttyUSB0 | 4800 baud | connected | ";
  const std::string steps[] = {
      head + "1 blocks/s | READY",
      head + "2 blocks/s | READY",
      head + "1 blocks/s | READY",
      head + "12 blocks/s | READY",
      head + "2 blocks/s | READY",
      head + "2 blocks/s",
      head + "2 blocks/s | READY | " + std::string(300, 'W'),
      "COM8: | 9600 baud | disconnected",
      "",
      "COM8: | 9600 baud | disconnected",
  };
  for (const std::string& text : steps) {
    // A larger font on the way back to the text before: nothing laid out in the old one may
    // show.
    if (&text == &steps[std::size(steps) - 1]) {
      QFont larger = line.font();
      larger.setPointSizeF(larger.pointSizeF() * 1.5);
      line.setFont(larger);
    }
    painted = QRect();
    shell.SetStatusText(text);
    QApplication::processEvents();
    ASSERT_EQ(line.text().toStdString(), text);
    const QImage shown = test::ShownOf(line);
    const QRect repainted = painted;
    line.repaint();
    EXPECT_EQ(shown, test::ShownOf(line)) << "after \"" << text << "\"";
    // And a line that never showed another text draws the same.
    platform::StatusLineWidget fresh;
    fresh.setFont(line.font());
    fresh.resize(line.size());
    fresh.SetText(QString::fromStdString(text));
    EXPECT_EQ(DrawnAlone(line), DrawnAlone(fresh)) << "after \"" << text << "\"";
    if (&text == &steps[1]) {
      // One digit for another of the same width: the rest of the line stays as it was.
      EXPECT_TRUE(repainted.isValid());
      EXPECT_LT(repainted.width(), line.width() / 4);
    }
  }
}

TEST_F(StatusBarShellTest, TheTrayMenuSendsTheCommandsOfTheMenus) {
  ASSERT_TRUE(shell.AddTrayIcon({121, 33218, 121, "Kelvane ", res::TrayMenu(false)}));
  const QMenu* menu = shell.trayIcon()->contextMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts.push_back(action->text());
  EXPECT_EQ(texts, (QStringList{"CONNECT", "Start Recording Now", "E&xit"}));
  for (QAction* action : menu->actions()) action->trigger();
  ASSERT_TRUE(ProcessEventsUntil([&] { return commands.size() == 3; }));
  EXPECT_EQ(commands, (std::vector<unsigned>{res::kCmdConnect, res::kCmdRecord, res::kCmdExit}));

  shell.SetTrayMenu(121, res::TrayMenu(true));
  shell.SetTrayTip(121, "Kelvane \nCOM8: | 9600 baud | disconnected");
  ASSERT_NE(shell.trayIcon()->contextMenu(), nullptr);
  EXPECT_EQ(shell.trayIcon()->contextMenu()->actions().at(1)->text(), "Stop Recording");
  EXPECT_EQ(shell.trayIcon()->toolTip(), "Kelvane \nCOM8: | 9600 baud | disconnected");
  EXPECT_TRUE(shell.RemoveTrayIcon(121));
}

TEST_F(StatusBarShellTest, TheTimerSendsItsMessageEachPeriod) {
  shell.StartTimer(1, std::chrono::milliseconds(20));
  ASSERT_TRUE(ProcessEventsUntil([&] { return messages.size() >= 2; }));
  EXPECT_EQ(messages[0].message, res::kWmTimer);
  EXPECT_EQ(messages[0].wParam, 1u);
}

TEST_F(StatusBarShellTest, ATimerStartedAgainCountsItsPeriodAnewAndStaysOne) {
  const auto timers = [&] { return shell.window()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly); };
  const QList<QTimer*> before = timers();
  constexpr std::chrono::milliseconds kPeriod(2000);
  shell.StartTimer(7, kPeriod);
  shell.StartTimer(7, kPeriod);
  const QList<QTimer*> after = timers();
  ASSERT_EQ(after.size(), before.size() + 1) << "one timer, not one for each start";
  QTimer* timer = *std::find_if(after.begin(), after.end(), [&](QTimer* t) { return !before.contains(t); });
  // A coarse timer may come due up to a twentieth of its period early or late (100 ms here);
  // the event loop's clock, which timers count from, moves on as the loop runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  QApplication::processEvents();
  const int left = timer->remainingTime();
  EXPECT_LT(left, 2000 - 200);
  shell.StartTimer(7, kPeriod);
  EXPECT_GT(timer->remainingTime(), left + 150) << "the period counted anew";
  EXPECT_EQ(timers().size(), after.size());
}

TEST_F(StatusBarShellTest, TheChoiceDialogGivesTheIndexChosenOrNothing) {
  const platform::ChoiceRequest request{"Port device", "The device for COM8:", {"/dev/ttyUSB0", "/dev/ttyS0"}, 1};
  QString shownFirst;
  WhenModal<QInputDialog>([&](QInputDialog* dialog) {
    shownFirst = dialog->textValue();
    dialog->findChild<QComboBox*>()->setCurrentIndex(0);
    dialog->accept();
  });
  EXPECT_EQ(shell.RunChoiceDialog(request), 0);
  EXPECT_EQ(shownFirst, "/dev/ttyS0");
  WhenModal<QInputDialog>([&](QInputDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(shell.RunChoiceDialog(request), std::nullopt);
}

class FrameStatusBarTest : public test::QtFrameTest {};

TEST_F(FrameStatusBarTest, TheWindowShowsTheLineAndExitFromTheTrayMenuEndsTheProgram) {
  Start();
  EXPECT_EQ(shell.statusLine()->text().toStdString(),
            "COM8: " + settings.PortDevicePath("COM8:") + " | 9600 baud | disconnected");
  QAction* exit = shell.trayIcon()->contextMenu()->actions().at(2);
  ASSERT_EQ(exit->data().toUInt(), res::kCmdExit);
  exit->trigger();
  ASSERT_TRUE(ProcessEventsUntil([&] { return frame == nullptr; }));
  EXPECT_FALSE(shell.window()->isVisible());
  EXPECT_EQ(StoredSetting("BaudRate"), 9600) << "Exit wrote the settings back";
}

TEST_F(FrameStatusBarTest, ABoxAtTheWrongRateIsToldWithinFifteenSeconds) {
  // Every byte garbled, as a line at the wrong rate gives them; the box's own rate.
  test::BoxsimProcess box(std::string(KELVANE_BIN_DIR) + "/kelvane-boxsim", {"--noise", "100"}, dir.path());
  ASSERT_TRUE(box.started());
  WriteSettingsFile("[Ports]\nCOM8=" + box.devicePath() + "\n");
  CMainFrame& f = Start();
  f.m_nBaudRate = 4800;
  f.OnCommand(res::kCmdConnect);
  ASSERT_TRUE(f.m_bConnected);
  // The window's clock is the wall clock here: ten seconds of noise, with room for a
  // loaded machine and the box's first block.
  const QString warning = "No sentences recognised: check the baud rate";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(ProcessEventsUntil(
      [&] {
        clock.now = std::time(nullptr);
        return shell.statusLine()->text().endsWith(warning);
      },
      15000))
      << shell.statusLine()->text().toStdString();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
  EXPECT_EQ(shell.window()->windowTitle(), "connected") << "the title keeps its own text";
}

}  // namespace
