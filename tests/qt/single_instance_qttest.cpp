/*
 * Runs the built kelvane program as child processes and checks that, for one user, a single
 * instance stays up while a later start exits with code 0 and makes the running one come forward.
 * Launch starts each child in the fixture's shared environment, which is what makes the children
 * meet in the same runtime folder. The tests follow a child through its standard error, which
 * WaitForOutput gathers in a buffer that the caller keeps for the whole test. The first two tests
 * wait for "first paint" before their next step; the last one leaves that out so that two starts
 * race.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

#include "qt_frame.h"

namespace {

using test::ProcessEventsUntil;

// Starts of build/bin/kelvane under the offscreen platform, for one user whose runtime,
// home and settings folders are throwaway ones.
class SecondStartTest : public ::testing::Test {
 protected:
  SecondStartTest() {
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("QT_QPA_PLATFORM", "offscreen");
    environment_.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.path().string()));
    environment_.insert("HOME", QString::fromStdString(home_.path().string()));
    environment_.insert("XDG_CONFIG_HOME", QString::fromStdString((home_.path() / ".config").string()));
    // Turns on the debug messages of the kelvane logging categories, as the tests can follow a
    // child only by what it logs.
    environment_.insert("QT_LOGGING_RULES", "kelvane.*.debug=true");
  }
  // Children that still run are ended here, in the destructor's body, because the member folders
  // they work in are removed right after it.
  ~SecondStartTest() override {
    for (auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
  }

  QProcess& Launch() {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setWorkingDirectory(QString::fromStdString(home_.path().string()));
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(KELVANE_BIN_DIR "/kelvane", {});
    processes_.push_back(std::move(process));
    // The reference stays good when later launches grow the vector, since the vector moves only
    // the pointers and not the QProcess objects. The tests hold up to three at once.
    return *processes_.back();
  }

  // Waits until the process's diagnostics show `text`.
  static bool WaitForOutput(QProcess& process, const QByteArray& text, QByteArray& seen, int timeoutMs = 10000) {
    // The search covers all of `seen`, not just the newest piece. A text split over two reads is
    // still found, and one that came in during an earlier wait counts at once.
    return ProcessEventsUntil(
        [&] {
          process.waitForReadyRead(20);
          seen += process.readAllStandardError();
          return seen.contains(text);
        },
        timeoutMs);
  }

  test::TempDir runtime_;
  test::TempDir home_;
  QProcessEnvironment environment_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(SecondStartTest, ASecondStartBringsTheFirstWindowForwardAndEnds) {
  QProcess& first = Launch();
  QByteArray firstOutput;
  ASSERT_TRUE(WaitForOutput(first, "first paint", firstOutput)) << firstOutput.toStdString();

  QElapsedTimer timer;
  timer.start();
  QProcess& second = Launch();
  ASSERT_TRUE(second.waitForFinished(5000));
  // Tighter than the wait above: a second start that took 4 seconds would end in time for that
  // wait but fail here.
  EXPECT_LT(timer.elapsed(), 3000);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains("first paint"));

  EXPECT_TRUE(WaitForOutput(first, "bring the window to the front", firstOutput)) << firstOutput.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SecondStartTest, AStartAfterACrashTakesOverTheLeftoverLockAndSocket) {
  QProcess& crashed = Launch();
  QByteArray output;
  ASSERT_TRUE(WaitForOutput(crashed, "first paint", output)) << output.toStdString();
  ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
  // SIGKILL leaves the process no chance to tidy up. Waiting for its end makes sure the old owner
  // is gone before the next start, and the two checks below prove that there really are leftovers
  // to take over.
  ASSERT_TRUE(crashed.waitForFinished(5000));
  ASSERT_TRUE(std::filesystem::exists(runtime_.path() / "kelvane.socket"));
  ASSERT_TRUE(std::filesystem::exists(runtime_.path() / "kelvane.lock"));

  QProcess& next = Launch();
  QByteArray nextOutput;
  ASSERT_TRUE(WaitForOutput(next, "first paint", nextOutput)) << nextOutput.toStdString();

  // And it is the one instance now.
  QProcess& third = Launch();
  ASSERT_TRUE(third.waitForFinished(5000));
  EXPECT_EQ(third.exitCode(), 0);
  EXPECT_TRUE(WaitForOutput(next, "bring the window to the front", nextOutput)) << nextOutput.toStdString();
}

TEST_F(SecondStartTest, TwoStartsAtOnceLeaveOneWindowThatTheOtherBringsForward) {
  QProcess& one = Launch();
  QProcess& other = Launch();
  QByteArray oneOutput;
  QByteArray otherOutput;
  // One of them ends at once, having asked the other to come forward.
  ASSERT_TRUE(ProcessEventsUntil(
      [&] {
        // Both outputs are kept from the start, because what is read here is gone from the
        // QProcess and the waits below must still find it.
        oneOutput += one.readAllStandardError();
        otherOutput += other.readAllStandardError();
        return one.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning;
      },
      10000));
  // Either start may win the race, so the roles are given out by which one has ended. Had both
  // ended, `running` would be `other`, and the last check would fail on its state.
  const bool oneEnded = one.state() == QProcess::NotRunning;
  QProcess& ended = oneEnded ? one : other;
  QProcess& running = oneEnded ? other : one;
  QByteArray& runningOutput = oneEnded ? otherOutput : oneOutput;
  EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ended.exitCode(), 0);
  // The request may reach the winner before or after its first paint. As the buffer keeps
  // everything, the order of these two waits does not matter.
  EXPECT_TRUE(WaitForOutput(running, "bring the window to the front", runningOutput)) << runningOutput.toStdString();
  EXPECT_TRUE(WaitForOutput(running, "first paint", runningOutput)) << runningOutput.toStdString();
  EXPECT_EQ(running.state(), QProcess::Running);
}

}  // namespace
