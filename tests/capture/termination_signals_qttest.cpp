// SIGTERM and SIGINT while recording, on the real Qt window: the window closes, the main
// window object goes, and the log is closed with every record in it.
#include <QMessageBox>
#include <csignal>

#include "capture_log.h"
#include "platform/qt/termination_signals.h"
#include "qt/qt_frame.h"
#include "resources.h"

namespace {

using test::ProcessEventsUntil;

class TerminationSignalsQtTest : public test::QtFrameTest {
 protected:
  // Recording, connected by hand: no box is needed to write records.
  CMainFrame& StartRecordingInto(const std::string& path) {
    CMainFrame& f = Start();
    f.m_bConnected = true;
    f.m_strCapturePath = path;
    f.OnCommand(res::kCmdRecord);
    return f;
  }
  // A received block's part on the UI thread, posted as the reader posts it.
  void PostBlock() {
    shell.PostToUiThread([this] {
      clock.now += 1;
      frame->CaptureTrigger();
    });
  }
  std::string logPath = dir.File("log.txt");
};

TEST_F(TerminationSignalsQtTest, ASignalWhileRecordingClosesTheWindowAndTheLog) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    CMainFrame& f = StartRecordingInto(logPath);
    ASSERT_TRUE(f.m_bRecording);
    PostBlock();
    PostBlock();
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.m_nCaptureCount == 2; }));

    platform::TerminationSignals onSignal([this] { shell.CloseWindow(); });
    std::raise(signal);
    ASSERT_TRUE(ProcessEventsUntil([this] { return frame == nullptr; }));
    EXPECT_FALSE(test::FileIsOpen(logPath));
    EXPECT_EQ(test::LogLines(logPath).size(), 2u);
  }
}

// A signal while a message box is open closes the window once the box is dismissed, never
// from under the handler that shows it.
TEST_F(TerminationSignalsQtTest, ASignalDuringAWriteErrorWaitsForTheMessage) {
  StartRecordingInto("/dev/full");
  ASSERT_TRUE(frame->m_bRecording);
  platform::TerminationSignals onSignal([this] { shell.CloseWindow(); });
  bool frameLivedOn = false;
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    EXPECT_EQ(box->text().toStdString(), "Error Writing to file");
    std::raise(SIGTERM);
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    frameLivedOn = frame != nullptr;
    box->accept();
  });
  PostBlock();
  ASSERT_TRUE(ProcessEventsUntil([this] { return frame == nullptr; }, 10000));
  EXPECT_TRUE(frameLivedOn);
  EXPECT_FALSE(test::FileIsOpen("/dev/full"));
}

}  // namespace
