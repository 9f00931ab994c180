// File > "View recording..." on the real window: the log chosen, the one still being
// written too, opens in a chart window in the window's colours; a log that cannot be read
// gets a message box with the reader's words and no window.
#include <gtest/gtest.h>

#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenuBar>
#include <QMessageBox>
#include <fstream>
#include <string>

#include "capture/capture_log.h"
#include "qt/qt_frame.h"

namespace {

// Three records as kelvane-boxsim's first page sends them, the last line still unfinished
// as while the recording runs.
constexpr char kLogBeingWritten[] =
    "20270103034525,00000000,$IIXDR,C,18.6,C,AIRTMP0*7C,$IIXDR,C,14.5,C,WATTMP1*6A\n"
    "20270103034526,00000001,$IIXDR,C,18.7,C,AIRTMP0*7D,$IIXDR,C,14.6,C,WATTMP1*69\n"
    "20270103034527,00000002,$IIXDR,C,18.8,C,AIRTMP0*72,$IIXDR,C,14.7,C,WATTMP1*68\n"
    "20270103034528,00000003,$IIXDR,C,18.9,C,AIR";

class ViewRecordingTest : public test::QtFrameTest {
 protected:
  std::string WriteLog(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Chooses `path` in the File dialog of "View recording...".
  void ViewThrough(CMainFrame& f, const std::string& path) {
    test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromStdString(path));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(f.OnCommand(res::kCmdViewRecording));
  }
};

TEST_F(ViewRecordingTest, TheFileMenuOffersItAndTheLogBeingWrittenOpensToItsLastWholeLine) {
  CMainFrame& f = Start();
  QStringList fileItems;
  for (QAction* item : shell.window()->menuBar()->actions().at(0)->menu()->actions()) fileItems << item->text();
  EXPECT_TRUE(fileItems.contains(QStringLiteral("View recording..."))) << fileItems.join(", ").toStdString();

  ViewThrough(f, WriteLog("trial.txt", kLogBeingWritten));
  const auto windows = shell.Recordings()->OpenWindows();
  ASSERT_EQ(windows.size(), 1u);
  platform::RecordingChart& chart = *windows.front();
  EXPECT_TRUE(chart.isVisible());
  EXPECT_EQ(chart.windowTitle(), QStringLiteral("trial.txt"));
  QStringList boxes;
  for (const QCheckBox* box : chart.findChildren<QCheckBox*>()) boxes << box->text();
  EXPECT_EQ(boxes, QStringList({QStringLiteral("AIRTMP0 (C)"), QStringLiteral("WATTMP1 (C)")}));
  // The unfinished fourth record is left for the next look.
  ASSERT_EQ(chart.series(0).count(), 3);
  EXPECT_DOUBLE_EQ(chart.series(0).at(2).y(), 18.8);
  EXPECT_DOUBLE_EQ(chart.series(1).at(0).x() + 2000, chart.series(1).at(2).x());
}

TEST_F(ViewRecordingTest, TheChartWindowTakesTheWindowsNightAndDayAndClosesWithIt) {
  CMainFrame& f = Start();
  ViewThrough(f, WriteLog("trial.txt", kLogBeingWritten));
  ASSERT_EQ(shell.Recordings()->OpenWindows().size(), 1u);
  const QPointer<platform::RecordingChart> chart = shell.Recordings()->OpenWindows().front();
  const auto corner = [&] { return chart->view().grab().toImage().pixelColor(2, 2); };
  EXPECT_EQ(corner(), QColor(Qt::white));
  shell.SetDarkPalette(true);
  EXPECT_EQ(corner(), QColor(0x0B, 0x0F, 0x0E));
  shell.SetDarkPalette(false);
  EXPECT_EQ(corner(), QColor(Qt::white));

  shell.Close();
  EXPECT_TRUE(chart.isNull());
}

struct BadLog {
  const char* name;
  std::string bytes;
};

class BadLogTest : public ViewRecordingTest, public ::testing::WithParamInterface<BadLog> {};

// Straight to the viewer: the File dialog would not let a missing file be chosen, but a
// log can go between the choice and the reading.
TEST_P(BadLogTest, GetsAMessageBoxWithTheReadersWordsAndNoWindow) {
  Start();
  const std::string name = std::string(GetParam().name) + ".txt";
  const std::string path =
      GetParam().name == std::string("missing") ? dir.File(name) : WriteLog(name, GetParam().bytes);
  const std::string readersWords = capture::ReadCaptureLog(path).error;
  ASSERT_FALSE(readersWords.empty());
  QString shown;
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  shell.Recordings()->ViewRecording(path);
  EXPECT_EQ(shown.toStdString(), readersWords);
  EXPECT_TRUE(shell.Recordings()->OpenWindows().empty());
}

std::string Binary() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 73 + 11) % 256);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Logs, BadLogTest,
                         ::testing::Values(BadLog{"empty", ""}, BadLog{"binary", Binary()},
                                           BadLog{"long_line", std::string(10 * 1024 * 1024, 'A') + "\n"},
                                           BadLog{"missing", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
