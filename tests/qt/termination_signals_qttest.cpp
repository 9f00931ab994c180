// SIGTERM and SIGINT while recording, on the real Qt window: the window closes, the main
// window object goes, and the log is closed with every record in it.
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <csignal>

#include "platform/qt/termination_signals.h"
#include "qt_frame.h"
#include "resources.h"
#include "support/capture_log.h"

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

    platform::TerminationSignals onSignal([this] { shell.Close(); });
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
  platform::TerminationSignals onSignal([this] { shell.Close(); });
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

// Whatever box is open, a signal closes it with the window: the handler that showed it
// returns, shows nothing more, and the program ends with the log closed on whole records.
TEST_F(TerminationSignalsQtTest, ASignalClosesTheOpenBoxAndEndsTheProgram) {
  struct Case {
    unsigned command;
    const char* box;  // the class of the box the command opens
  };
  // SAVE's file dialog, when cancelled, is followed by two message boxes of its own.
  for (const Case& c : {Case{res::kCmdAbout, "platform::CAboutDlg"}, Case{res::kIdOk, "QMessageBox"},
                        Case{res::kCmdSave, "QFileDialog"}}) {
    SCOPED_TRACE(c.box);
    CMainFrame& f = StartRecordingInto(logPath);
    PostBlock();
    PostBlock();
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.m_nCaptureCount == 2; }));

    platform::TerminationSignals onSignal([this] { shell.Close(); });
    // A box the signal left open would wait for a click for ever: close it, and any box
    // after it, once the wait is past its bound, and fail.
    bool leftOpen = false;
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        leftOpen = true;
        box->close();
      }
    });
    rescue.start(2000);
    std::string opened;
    test::WhenModal<QDialog>([&](QDialog* box) {
      opened = box->metaObject()->className();
      std::raise(SIGTERM);
    });
    // As the window sends a command: the box runs inside the shell's dispatch.
    shell.PostToUiThread([this, command = c.command] { frame->OnCommand(command); });
    ASSERT_TRUE(ProcessEventsUntil([this] { return frame == nullptr; }, 5000)) << "still open: " << opened;
    EXPECT_EQ(opened, c.box);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible()) << window;
    EXPECT_FALSE(test::FileIsOpen(logPath));
    EXPECT_EQ(test::LogLines(logPath).size(), 2u);
  }
}

}  // namespace
