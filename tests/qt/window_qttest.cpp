#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QToolBar>
#include <QToolTip>
#include <atomic>
#include <optional>
#include <thread>

#include "platform/qt/screen_widget.h"
#include "qt_frame.h"

namespace {

using test::ProcessEventsUntil;

TEST(ZoomForScreenTest, WholeZoomThatFitsFourFifthsOfTheScreen) {
  struct Case {
    QSize available;
    qreal ratio;
    int zoom;
  };
  const Case cases[] = {
      {{1920, 1040}, 1.0, 2},  // a common desktop
      {{1366, 738}, 1.0, 2},  {{1280, 680}, 1.0, 1},  {{2560, 1400}, 1.0, 3},
      {{3840, 2100}, 1.0, 5}, {{1920, 1040}, 2.0, 5},  // device pixels count
      {{800, 600}, 1.0, 1},   {{200, 200}, 1.0, 1},    // never below 1
      {{600, 2000}, 1.0, 2},                           // the width limits too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ZoomForScreen(c.available, c.ratio), c.zoom)
        << c.available.width() << "x" << c.available.height() << " @" << c.ratio;
  }
}

class WindowTest : public test::QtFrameTest {};

// Each frame-buffer pixel shows as a zoom x zoom block of one colour.
void ExpectExactZoom(platform::ScreenWidget& screen, const platform::Bitmap& frameBuffer) {
  const int z = screen.zoom();
  const QImage shown = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.width(), 240 * z);
  ASSERT_EQ(shown.height(), 286 * z);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      ASSERT_EQ(shown.pixel(x, y), frameBuffer.pixel(x / z, y / z) | 0xFF000000u)
          << "zoom " << z << " at " << x << "," << y;
    }
  }
}

TEST_F(WindowTest, ThePictureIsShownPixelExactAtEveryZoom) {
  CMainFrame& f = Start();
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 11; ++c) f.m_nGrid[r][c] = ((r * 11 + c) % 66) * 20;
  }
  for (int zoom : {1, 2, 3}) {
    SCOPED_TRACE(zoom);
    shell.screen()->SetZoom(zoom);
    f.RepaintWindow();
    ExpectExactZoom(*shell.screen(), shell.screen()->frameBuffer());
  }
  // And the frame buffer is what the renderer painted: a cell cut from the strip.
  EXPECT_EQ(shell.screen()->frameBuffer().pixel(10 + 20 * 4 + 9, 5 + 30 * 1 + 12),
            f.m_hGlyphs->pixel(((1 * 11 + 4) % 66) * 20 + 9, 12));
  EXPECT_EQ(shell.screen()->frameBuffer().pixel(3, 3), f.m_hBackground->pixel(3, 3));
}

// However the window is made larger or smaller (maximised, tiled), the picture shows at
// the largest whole zoom that fits, centred, each pixel a whole block on a black margin.
TEST_F(WindowTest, AResizedWindowShowsTheLargestWholeZoomThatFitsCentred) {
  CMainFrame& f = Start();
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 11; ++c) f.m_nGrid[r][c] = ((r * 7 + c) % 66) * 20;
  }
  platform::ScreenWidget& screen = *shell.screen();
  screen.SetZoom(2);
  // The window takes the picture at its zoom and the bars that arrived after it.
  ASSERT_TRUE(ProcessEventsUntil([&] {
    return screen.size() == QSize(480, 572) && shell.window()->height() > 572 &&
           shell.window()->size() == shell.window()->sizeHint();
  }));
  const QSize around = shell.window()->size() - screen.size();
  struct Case {
    QSize screen;
    int zoom;
  };
  for (const Case& c : {Case{{720, 858}, 3}, Case{{1000, 900}, 3}, Case{{1000, 1300}, 4}, Case{{719, 1000}, 2},
                        Case{{500, 300}, 1}, Case{{480, 572}, 2}}) {
    SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
    shell.window()->resize(c.screen + around);
    ASSERT_TRUE(ProcessEventsUntil([&] { return screen.size() == c.screen; })) << screen.size().width();
    EXPECT_EQ(screen.zoom(), c.zoom);
    f.RepaintWindow();
    const QImage shown = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), c.screen);
    const int z = screen.zoom();
    const QPoint origin((c.screen.width() - 240 * z) / 2, (c.screen.height() - 286 * z) / 2);
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const int px = x - origin.x();
        const int py = y - origin.y();
        const bool inside = px >= 0 && py >= 0 && px < 240 * z && py < 286 * z;
        const QRgb expected = inside ? screen.frameBuffer().pixel(px / z, py / z) | 0xFF000000u : 0xFF000000u;
        ASSERT_EQ(shown.pixel(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(WindowTest, ACellsOnlyPaintKeepsTheRestOfTheWindow) {
  CMainFrame& f = Start();
  shell.screen()->SetZoom(2);
  f.RepaintWindow();
  const QImage before = shell.screen()->grab().toImage();
  f.m_nGrid[0][0] = 1300;
  f.m_bRedrawBackground = false;
  f.RepaintWindow();
  const QImage after = shell.screen()->grab().toImage();
  int changed = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      ++changed;
      // Only the first cell: x 10..29, y 5..29 of the picture.
      ASSERT_TRUE(x / 2 >= 10 && x / 2 < 30 && y / 2 >= 5 && y / 2 < 30) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_TRUE(f.m_bRedrawBackground);
}

TEST_F(WindowTest, TheWindowIsShownWithItsTitleAndTheSizeOfItsZoom) {
  Start();
  ASSERT_NE(shell.window(), nullptr);
  EXPECT_TRUE(shell.window()->isVisible());
  EXPECT_EQ(shell.window()->windowTitle(), "Kelvane");
  shell.SetTitle("RECORDING:12");
  EXPECT_EQ(shell.window()->windowTitle(), "RECORDING:12");
  // Texts from the box are one character per byte.
  shell.SetTitle(
      std::string("Temp\xB0"
                  "C connected"));
  EXPECT_EQ(shell.window()->windowTitle(), QString::fromUtf8("Temp°C connected"));
  // Even where two bytes happen to form a UTF-8 character.
  shell.SetTitle(
      "\xC2\xB0"
      "C connected");
  EXPECT_EQ(shell.window()->windowTitle(), QString::fromUtf8("Â°C connected"));
  shell.screen()->SetZoom(2);
  EXPECT_EQ(shell.screen()->size(), QSize(480, 572));
}

TEST_F(WindowTest, TheFirstPaintShowsTheFinishedWindowWithThePictureAtTheScreensZoom) {
  struct FirstPaint final : QObject {
    std::optional<QSize> picture;
    QSize window;
    int zoom = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (!picture && event->type() == QEvent::Paint && watched->objectName() == "gaugeScreen") {
        const auto* screen = static_cast<platform::ScreenWidget*>(watched);
        picture = screen->size();
        window = screen->window()->size();
        zoom = screen->zoom();
      }
      return false;
    }
  } firstPaint;
  qApp->installEventFilter(&firstPaint);
  Start();
  ProcessEventsUntil([&] { return firstPaint.picture.has_value(); });
  ASSERT_TRUE(firstPaint.picture.has_value());
  const QScreen* display = shell.window()->screen();
  const int zoom = platform::ZoomForScreen(display->availableSize(), display->devicePixelRatio());
  EXPECT_EQ(firstPaint.zoom, zoom);
  EXPECT_EQ(*firstPaint.picture, QSize(240 * zoom, 286 * zoom));
  // The menu bar and the tool bar are in place: the window has the size of all three.
  EXPECT_EQ(firstPaint.window, shell.window()->sizeHint());
}

TEST_F(WindowTest, RepaintNowPaintsAtOnceEvenWhileHidden) {
  CMainFrame& f = Start();
  shell.window()->hide();
  f.m_nGrid[8][10] = 20;
  f.RepaintWindow();
  EXPECT_EQ(shell.screen()->frameBuffer().pixel(10 + 200 + 5, 5 + 240 + 5), f.m_hGlyphs->pixel(20 + 5, 5));
}

TEST_F(WindowTest, ClosingTheWindowDestroysTheMainWindowObject) {
  Start();
  shell.Close();
  EXPECT_EQ(frame, nullptr);
  EXPECT_FALSE(shell.window()->isVisible());
}

TEST_F(WindowTest, AClosedWindowKeepsTheMainWindowObjectUntilTheHandlerReturns) {
  Start();
  // A close from inside a handler (the Exit command's) must not pull the record away
  // from under that handler.
  bool aliveAfterClose = false;
  shell.PostToUiThread([&] {
    shell.Close();
    aliveAfterClose = frame != nullptr;
  });
  ASSERT_TRUE(ProcessEventsUntil([&] { return frame == nullptr; }));
  EXPECT_TRUE(aliveAfterClose);
  // Tasks posted after the close find no window to run against.
  bool ran = false;
  shell.PostToUiThread([&] { ran = true; });
  QApplication::processEvents();
  QApplication::sendPostedEvents();
  EXPECT_FALSE(ran);
}

TEST_F(WindowTest, TasksPostedFromAnotherThreadRunOnTheUiThread) {
  Start();
  QThread* uiThread = QThread::currentThread();
  std::atomic<int> ran{0};
  std::atomic<bool> onUiThread{true};
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) {
      shell.PostToUiThread([&] {
        if (QThread::currentThread() != uiThread) onUiThread = false;
        ++ran;
      });
    }
  });
  poster.join();
  EXPECT_EQ(ran.load(), 0);  // only once the event loop runs
  ASSERT_TRUE(ProcessEventsUntil([&] { return ran.load() == 50; }));
  EXPECT_TRUE(onUiThread.load());
}

}  // namespace

namespace {

class ThemeWindowTest : public test::QtFrameTest {};

TEST_F(ThemeWindowTest, TheDayAndNightCommandsRepaintTheWindowInTheirColours) {
  CMainFrame& f = Start();
  shell.screen()->SetZoom(2);
  platform::ResourceBitmapSource resources;
  struct Case {
    unsigned command;
    int background;
    int glyphs;
  };
  for (const Case& c : {Case{res::kCmdDisplayNight, 122, 123}, Case{res::kCmdDisplayDay, 132, 134}}) {
    SCOPED_TRACE(c.command);
    f.OnCommand(c.command);
    const QImage shown = shell.screen()->grab().toImage();
    const platform::BitmapHandle background = resources.LoadResource(c.background);
    const platform::BitmapHandle glyphs = resources.LoadResource(c.glyphs);
    // The frame, and a "-" cell of the blank grid (a page change clears it to blanks).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{239, 285}, std::pair{5, 140}, std::pair{120, 32}}) {
      EXPECT_EQ(shown.pixel(2 * x + 1, 2 * y), background->pixel(x, y)) << x << "," << y;
    }
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 20; ++x) {
        ASSERT_EQ(shown.pixel(2 * (10 + 20 * 3 + x), 2 * (5 + 30 * 2 + y)), glyphs->pixel(f.m_nGrid[2][3] + x, y));
      }
    }
  }
}

// The brightest and the mean lightness (0 to 255) of what `widget` shows.
std::pair<int, double> LightnessOf(QWidget& widget) {
  const QImage shown = widget.grab().toImage();
  int brightest = 0;
  double sum = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const int lightness = QColor(shown.pixel(x, y)).lightness();
      brightest = std::max(brightest, lightness);
      sum += lightness;
    }
  }
  return {brightest, sum / (shown.width() * shown.height())};
}

// Night darkens everything around the picture: the menu bar, its menus, the tool bar, the
// message boxes and the tool tips. Day gives them the desktop's colours back.
TEST_F(ThemeWindowTest, NightDarkensTheWindowAndItsBoxesAndDayRestoresTheDesktopColours) {
  const QPalette desktop = QApplication::palette();
  CMainFrame& f = Start();
  QMenuBar& menuBar = *shell.window()->menuBar();
  QToolBar& toolBar = *shell.toolBar();
  const QImage dayMenuBar = menuBar.grab().toImage();
  const QImage dayToolBar = toolBar.grab().toImage();
  // The palettes of everything around the picture, a message box's included.
  const auto palettes = [&] {
    QPalette box;
    test::WhenModal<QMessageBox>([&](QMessageBox* shown) {
      box = shown->palette();
      shown->accept();
    });
    f.OnCommand(res::kIdOk);
    QMenu& settingsMenu = *menuBar.actions().at(1)->menu();
    return std::vector<QPalette>{menuBar.palette(), settingsMenu.palette(), toolBar.palette(), box,
                                 QToolTip::palette()};
  };

  f.OnCommand(res::kCmdDisplayNight);
  for (const QPalette& night : palettes()) {
    for (const QPalette::ColorRole ground :
         {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::ToolTipBase}) {
      EXPECT_LT(night.color(ground).lightness(), 40) << ground;
    }
    // Readable, and no brighter than the Night glyphs.
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
      EXPECT_GT(night.color(text).lightness(), 80) << text;
      EXPECT_LT(night.color(text).lightness(), 160) << text;
    }
  }
  // As drawn: the tool bar's own buttons keep their colours, the ground around them is dark.
  EXPECT_LT(LightnessOf(menuBar).first, 160);
  EXPECT_LT(LightnessOf(menuBar).second, 40);
  EXPECT_LT(LightnessOf(toolBar).second, 40);

  f.OnCommand(res::kCmdDisplayDay);
  for (const QPalette& day : palettes()) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = static_cast<QPalette::ColorRole>(role);
      EXPECT_EQ(day.color(r), desktop.color(r)) << role;
    }
  }
  EXPECT_EQ(menuBar.grab().toImage(), dayMenuBar);
  EXPECT_EQ(toolBar.grab().toImage(), dayToolBar);
}

TEST_F(ThemeWindowTest, TheAboutCommandRunsTheAboutBoxOverTheWindow) {
  CMainFrame& f = Start();
  QWidget* owner = nullptr;
  test::WhenModal<QDialog>([&](QDialog* about) {
    owner = about->parentWidget();
    about->findChild<QPushButton*>()->click();
  });
  EXPECT_TRUE(f.OnCommand(res::kCmdAbout));
  EXPECT_EQ(owner, shell.window());
  EXPECT_TRUE(shell.window()->isVisible());
}

}  // namespace
