#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

const std::string kKelvane = std::string(KELVANE_BIN_DIR) + "/kelvane";

// The program, offscreen, with settings and a runtime folder of its own.
struct KelvaneRun {
  test::TempDir work;
  test::TempDir config;
  test::TempDir runtime;
  // Qt wants the runtime folder private; made so before the program starts.
  int runtimeMode = chmod(runtime.path().c_str(), 0700);
  test::ChildProcess process{{kKelvane},
                             {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config.path().string(),
                              "XDG_RUNTIME_DIR=" + runtime.path().string()},
                             work.path()};
};

// SIGTERM and SIGINT close the window: the program ends through its normal shutdown
// (destroying the main window closes a running capture log) and exits with status 0.
TEST(TerminationSignalsTest, EndTheProgramThroughItsNormalShutdown) {
  if (!std::filesystem::exists(kKelvane)) GTEST_SKIP() << "built without the Qt front-end";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    KelvaneRun run;
    test::ChildProcess& kelvane = run.process;
    ASSERT_TRUE(kelvane.started());
    ASSERT_TRUE(test::WaitForSignalHandler(kelvane.pid(), signal, 30s));
    ASSERT_TRUE(kelvane.Signal(signal));
    const std::optional<int> status = kelvane.Wait(30s);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

// A write past the file size limit fails with an error the capture log reports, rather than
// ending the program (the capture driver, which does the same, shows the whole path).
TEST(TerminationSignalsTest, TheFileSizeSignalIsIgnoredFromTheStart) {
  if (!std::filesystem::exists(kKelvane)) GTEST_SKIP() << "built without the Qt front-end";
  ASSERT_FALSE(test::IgnoresSignal(getpid(), SIGXFSZ));  // so the program does not inherit it
  KelvaneRun run;
  test::ChildProcess& kelvane = run.process;
  ASSERT_TRUE(kelvane.started());
  ASSERT_TRUE(test::WaitForSignalHandler(kelvane.pid(), SIGTERM, 30s));
  EXPECT_TRUE(test::IgnoresSignal(kelvane.pid(), SIGXFSZ));
  ASSERT_TRUE(kelvane.Signal(SIGTERM));
  EXPECT_TRUE(kelvane.Wait(30s).has_value());
}

}  // namespace
