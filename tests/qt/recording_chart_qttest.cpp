// The chart window of a capture log, drawn offscreen: each reading's line in its colour
// along its path, a reading unchecked not drawn, the Night colours, the picture as PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QImage>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>

#include "platform/qt/charts/recording_chart.h"

namespace {

constexpr qreal kStart = 1'767'225'600'000;  // 2026-01-01 00:00 UTC, in milliseconds
// The first record lies at kStart itself, so the last one is 599 seconds later, not 600.
constexpr int kRecords = 600;                // ten minutes at a record a second

// Two readings that never cross, so that each one's line is its own along its whole path.
std::vector<platform::ChartReading> TwoReadings() {
  platform::ChartReading depth{QStringLiteral("DEPTH m"), {}};
  platform::ChartReading water{QStringLiteral("WATER C"), {}};
  for (int i = 0; i < kRecords; ++i) {
    const qreal t = kStart + i * 1000.0;
    // The sine keeps this reading between 9 and 11, and the cosine keeps the other between 19 and
    // 21, so at least 8 units always part them.
    depth.points.append({t, 10 + std::sin(i / 40.0)});
    water.points.append({t, 20 + std::cos(i / 60.0)});
  }
  return {depth, water};
}

struct ShownChart {
  // Declared before the chart because members are built in this order and the chart's initialiser
  // takes the readings. PixelOf later looks up its points here too.
  std::vector<platform::ChartReading> readings = TwoReadings();
  platform::RecordingChart chart{QStringLiteral("trial.txt"), readings};
  ShownChart() {
    chart.resize(900, 500);
    chart.show();
    // Lets the pending show, layout and paint events run, so that positions and pictures are taken
    // at the final size.
    QApplication::processEvents();
  }
  // RGB32 has no alpha channel, so every pixel reads as opaque and can be compared directly with
  // an opaque pen colour.
  QImage Picture() const { return chart.view().grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Where point `index` of reading `reading` is drawn, in the view's pixels.
  QPoint PixelOf(int reading, int index) const {
    QLineSeries& series = chart.series(reading);
    // The mapping uses the axes as they stand at the time of the call, so a point must be looked
    // up while the chart is in the state the picture shows. The result is then passed on as a
    // scene position, which holds while the chart item sits at the scene's origin.
    const QPointF onChart = chart.view().chart()->mapToPosition(readings[reading].points.at(index), &series);
    return chart.view().mapFromScene(onChart);
  }
  // How many of the sampled points of `reading` have a pixel of `colour` within two pixels.
  int PointsDrawnIn(const QImage& picture, int reading, QColor colour) const {
    int drawn = 0;
    // The step is 600 / 20 = 30, giving indexes 0, 30 and so on to 570, which is 20 points.
    for (int index = 0; index < kRecords; index += kRecords / 20) {
      const QPoint at = PixelOf(reading, index);
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy) {
        for (int dx = -2; dx <= 2 && !found; ++dx) {
          const QPoint p = at + QPoint(dx, dy);
          // The bounds test comes first because a point near the border can have neighbours
          // outside the picture. The match is exact: a pixel blended with the background by
          // antialiasing does not count.
          found = picture.rect().contains(p) && picture.pixelColor(p) == colour;
        }
      }
      drawn += found ? 1 : 0;
    }
    return drawn;
  }
};

// Counts exact matches only, so a result of 0 rules out the pure colour but not blended shades of
// it.
int PixelsOf(const QImage& picture, QColor colour) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += picture.pixelColor(x, y) == colour ? 1 : 0;
  }
  return count;
}

// Must stay equal to the number of points PointsDrawnIn visits; changing the divisor there means
// changing this as well.
constexpr int kSampled = 20;

class RecordingChartColours : public ::testing::TestWithParam<bool> {};

TEST_P(RecordingChartColours, EachReadingIsDrawnInItsColourAlongItsPath) {
  ShownChart shown;
  shown.chart.SetNight(GetParam());
  QApplication::processEvents();
  const QImage picture = shown.Picture();
  // With equal pens, finding a reading's colour would not show that the reading got its own.
  ASSERT_NE(shown.chart.ReadingColour(0), shown.chart.ReadingColour(1));
  for (int reading = 0; reading < 2; ++reading) {
    EXPECT_EQ(shown.PointsDrawnIn(picture, reading, shown.chart.ReadingColour(reading)), kSampled)
        << "reading " << reading;
  }
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, RecordingChartColours, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Night" : "Day"; });

TEST(RecordingChart, NightDrawsOnTheMainWindowsDarkFaceWithItsOwnPens) {
  ShownChart shown;
  // Read before the switch, since ReadingColour answers for the theme in force and the Day pen is
  // needed afterwards.
  const QColor dayPen = shown.chart.ReadingColour(0);
  shown.chart.SetNight(true);
  QApplication::processEvents();
  const QImage picture = shown.Picture();
  // A pixel this close to the corner stands for the background, away from the lines.
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(0x0B, 0x0F, 0x0E));
  EXPECT_NE(shown.chart.ReadingColour(0), dayPen);
  EXPECT_EQ(PixelsOf(picture, dayPen), 0);
  // Back to Day, the face is white again.
  shown.chart.SetNight(false);
  QApplication::processEvents();
  EXPECT_EQ(shown.Picture().pixelColor(2, 2), QColor(Qt::white));
}

TEST(RecordingChart, AReadingUncheckedIsNotDrawnAndCheckedAgainIs) {
  ShownChart shown;
  // Picks the second check box by position; the text check below stops the test if that is not the
  // box of reading 1.
  auto* box = shown.chart.findChildren<QCheckBox*>().at(1);
  ASSERT_EQ(box->text(), QStringLiteral("WATER C"));
  box->click();
  QApplication::processEvents();
  const QImage without = shown.Picture();
  EXPECT_EQ(PixelsOf(without, shown.chart.ReadingColour(1)), 0);
  // Hiding one reading must leave the other fully drawn.
  EXPECT_EQ(shown.PointsDrawnIn(without, 0, shown.chart.ReadingColour(0)), kSampled);

  box->click();
  QApplication::processEvents();
  EXPECT_EQ(shown.PointsDrawnIn(shown.Picture(), 1, shown.chart.ReadingColour(1)), kSampled);
}

void SendMouse(QWidget* viewport, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
  // A move event names no button of its own; the button being dragged with is given only in
  // `held`. A release is the reverse: it names the left button while `held` is already empty.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(viewport, &event);
}

std::pair<qint64, qint64> TimeShown(const platform::RecordingChart& chart) {
  // The cast is unchecked, so the first horizontal axis has to be a QDateTimeAxis.
  const auto* axis = static_cast<const QDateTimeAxis*>(chart.view().chart()->axes(Qt::Horizontal).at(0));
  return {axis->min().toMSecsSinceEpoch(), axis->max().toMSecsSinceEpoch()};
}

TEST(RecordingChart, TheWheelZoomsTheTimeADragPansItADoubleClickShowsItAll) {
  ShownChart shown;
  QWidget* viewport = shown.chart.view().viewport();
  const auto [first, last] = TimeShown(shown.chart);
  ASSERT_EQ(first, static_cast<qint64>(kStart));
  ASSERT_EQ(last, static_cast<qint64>(kStart) + (kRecords - 1) * 1000);

  const QPointF middle = shown.chart.view().chart()->plotArea().center();
  // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user.
  QWheelEvent wheel(middle, viewport->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  const auto [zoomedFirst, zoomedLast] = TimeShown(shown.chart);
  EXPECT_GT(zoomedFirst, first);
  EXPECT_LT(zoomedLast, last);
  // One notch keeps 0.8 of the span: 599,000 ms becomes about 479,200 ms, with 2 seconds of
  // tolerance.
  EXPECT_NEAR(static_cast<double>(zoomedLast - zoomedFirst), 0.8 * static_cast<double>(last - first), 2000.0);

  // Dragged to the left, the chart shows later times, over the same span.
  const QPointF to = middle - QPointF(100, 0);
  // sendEvent delivers each event before it returns, so the axis can be read straight after the
  // release without running the event loop.
  SendMouse(viewport, QEvent::MouseButtonPress, middle, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
  const auto [pannedFirst, pannedLast] = TimeShown(shown.chart);
  EXPECT_GT(pannedFirst, zoomedFirst);
  EXPECT_NEAR(static_cast<double>(pannedLast - pannedFirst), static_cast<double>(zoomedLast - zoomedFirst), 1000.0);

  // The position does not matter for the result; the full range must come back exactly, to the
  // millisecond, after both the zoom and the pan.
  SendMouse(viewport, QEvent::MouseButtonDblClick, to, Qt::LeftButton);
  EXPECT_EQ(TimeShown(shown.chart), std::make_pair(first, last));
}

TEST(RecordingChart, ThePictureSavedAsPngLoadsAtTheChartsSize) {
  ShownChart shown;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("chart.png"));
  ASSERT_TRUE(shown.chart.SavePicture(path));
  QImage saved;
  ASSERT_TRUE(saved.load(path, "PNG"));
  EXPECT_EQ(saved.size(), shown.Picture().size());
  // The sample positions come from the view on screen, so the line is found in the file only if it
  // was saved at the same scale and layout.
  EXPECT_EQ(shown.PointsDrawnIn(saved.convertToFormat(QImage::Format_RGB32), 0, shown.chart.ReadingColour(0)),
            kSampled);
}

TEST(RecordingChart, APictureThatCannotBeWrittenIsReportedNotClaimed) {
  ShownChart shown;
  QTemporaryDir folder;
  // The temporary folder exists but the folders below it do not, so the file cannot be created
  // there and false is expected.
  EXPECT_FALSE(shown.chart.SavePicture(folder.filePath(QStringLiteral("no/such/folder/chart.png"))));
}

}  // namespace
