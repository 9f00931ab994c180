// A port that another program holds is refused: by its UUCP lock file, or by its open
// descriptor when it takes no lock (gpsd).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/posix/posix_serial.h"
#include "serial_frame_fixture.h"
#include "support/child_process.h"
#include "support/refused_syscalls.h"

namespace {

using namespace std::chrono_literals;

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A lock file's text for `pid`.
std::string LockText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// The pid of a process that has ended.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A child that has ended but is not reaped yet: a zombie, which kill(pid, 0) still finds.
class Zombie {
 public:
  Zombie() : pid_(fork()) {
    if (pid_ == 0) _exit(0);
    // Ended once it can be waited for; WNOWAIT leaves it unreaped.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }
  ~Zombie() { waitpid(pid_, nullptr, 0); }
  Zombie(const Zombie&) = delete;
  Zombie& operator=(const Zombie&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

class SerialPortLockTest : public ::testing::Test {
 protected:
  SerialPortLockTest() { std::filesystem::create_directory(lockDir); }

  // The lock file of the pseudo-terminal, LCK..pts_N.
  std::string LockFile() const { return lockDir + "/LCK.." + peer.devicePath().substr(5).replace(3, 1, "_"); }
  // A program of its own with the line open, reading it, as gpsd does.
  std::unique_ptr<test::ChildProcess> StartCat() {
    auto cat = std::make_unique<test::ChildProcess>(std::vector<std::string>{"/bin/cat", peer.devicePath()},
                                                    std::vector<std::string>{}, dir.path());
    EXPECT_TRUE(test::WaitForOpenFile(cat->pid(), peer.devicePath(), 5s));
    return cat;
  }

  test::TempDir dir;
  std::string lockDir = dir.File("lock");
  platform::PosixSerialPorts ports{lockDir};
  test::PtyPeer peer;
};

TEST_F(SerialPortLockTest, AnOpenPortHoldsItsLockFileUntilItCloses) {
  // Every name of the device finds the same lock.
  const std::string link = dir.File("COM8-link");
  std::filesystem::create_symlink(peer.devicePath(), link);
  auto port = ports.Open(link);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(FileText(LockFile()), LockText(getpid()));
  EXPECT_EQ(std::filesystem::directory_iterator(lockDir)->path().filename(),
            std::filesystem::path(LockFile()).filename())
      << "nothing else is left in the folder";
  port.reset();
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
}

// Once the port is closed its name may be handed to the next pseudo-terminal at once: a lock
// still there then would refuse that terminal's first opener.
TEST_F(SerialPortLockTest, TheLockFileGoesBeforeThePortIsClosed) {
  auto port = ports.Open(peer.devicePath());
  ASSERT_NE(port, nullptr);
  const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  const int lockWatch = inotify_add_watch(events, lockDir.c_str(), IN_DELETE);
  const int portWatch = inotify_add_watch(events, peer.devicePath().c_str(), IN_CLOSE_WRITE);
  ASSERT_GE(lockWatch, 0);
  ASSERT_GE(portWatch, 0);
  port.reset();
  alignas(inotify_event) char buffer[4096];
  const ssize_t length = read(events, buffer, sizeof buffer);
  close(events);
  std::vector<std::string> seen;
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    seen.push_back(event->wd == lockWatch ? "lock removed" : "port closed");
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"lock removed", "port closed"}));
}

TEST_F(SerialPortLockTest, TheLockFileOfAnotherProgramDecides) {
  auto sleeper = std::make_unique<test::ChildProcess>(std::vector<std::string>{"/bin/sleep", "30"},
                                                      std::vector<std::string>{}, dir.path());
  const Zombie zombie;
  ASSERT_EQ(kill(zombie.pid(), 0), 0) << "an unreaped child is still found by kill";
  struct Case {
    const char* what;
    std::string lock;  // the lock file's text before the open
    bool opens;
    std::string holders;
  };
  for (const Case& c : {
           Case{"a live owner", LockText(sleeper->pid()), false, "sleep (pid " + std::to_string(sleeper->pid()) + ")"},
           Case{"a file that names no pid", "garbage\n", false, ""},
           Case{"a dead owner", LockText(DeadPid()), true, ""},
           Case{"an owner that has ended but is not reaped", LockText(zombie.pid()), true, ""},
       }) {
    SCOPED_TRACE(c.what);
    WriteFile(LockFile(), c.lock);
    EXPECT_EQ(ports.HoldersOf(peer.devicePath()), c.holders);
    auto port = ports.Open(peer.devicePath());
    EXPECT_EQ(port != nullptr, c.opens);
    // A refused open leaves the lock alone; an open takes a dead owner's lock over.
    EXPECT_EQ(FileText(LockFile()), c.opens ? LockText(getpid()) : c.lock);
    port.reset();
    std::filesystem::remove(LockFile());
  }
}

TEST_F(SerialPortLockTest, WhereNoLockCanBeMadeThePortOpensUnlockedButALiveLockStillCounts) {
  // No lock folder at all.
  platform::PosixSerialPorts unlocked(dir.File("no-such-folder"));
  EXPECT_NE(unlocked.Open(peer.devicePath()), nullptr);

  // A folder that takes no new files (read-only): the kernel refuses the lock's link.
  bool filtered = false;
  std::thread readOnly([&] {
    if (!(filtered = test::RefuseSyscalls({SYS_link, SYS_linkat}, EROFS))) return;
    auto port = ports.Open(peer.devicePath());
    EXPECT_NE(port, nullptr);
    EXPECT_FALSE(std::filesystem::exists(LockFile()));
    port.reset();
    WriteFile(LockFile(), LockText(getppid()));
    EXPECT_EQ(ports.Open(peer.devicePath()), nullptr);
  });
  readOnly.join();
  if (!filtered) GTEST_SKIP() << "no seccomp filters here";
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(lockDir), {}),
            std::vector<std::filesystem::path>{LockFile()})
      << "no file of ours is left behind";
}

TEST_F(SerialPortLockTest, AProgramThatHoldsThePortWithoutAnyLockIsFoundAndNamed) {
  auto cat = StartCat();
  EXPECT_EQ(ports.Open(peer.devicePath()), nullptr);
  EXPECT_EQ(ports.HoldersOf(peer.devicePath()), "cat (pid " + std::to_string(cat->pid()) + ")");
  EXPECT_FALSE(std::filesystem::exists(LockFile())) << "a refused open leaves no lock";
  cat.reset();
  EXPECT_NE(ports.Open(peer.devicePath()), nullptr);
}

TEST_F(SerialPortLockTest, OnlyTerminalsHaveTheirHoldersNamed) {
  // Many processes hold /dev/null; it is no port, and refused as such.
  EXPECT_EQ(ports.HoldersOf("/dev/null"), "");
  EXPECT_EQ(ports.HoldersOf(""), "");
}

class SerialHeldPortTest : public test::SerialFrameTest {};

TEST_F(SerialHeldPortTest, ConnectRefusesAPortAnotherProgramHoldsAndNamesIt) {
  StartOn();
  auto cat = std::make_unique<test::ChildProcess>(std::vector<std::string>{"/bin/cat", box->devicePath()},
                                                  std::vector<std::string>{}, dir.path());
  ASSERT_TRUE(test::WaitForOpenFile(cat->pid(), box->devicePath(), 5s));
  Connect();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Unable to open the port\nIn use by cat (pid " + std::to_string(cat->pid()) + ")",
                                      "Unable to Initialize  the port"}));
  EXPECT_FALSE(frame->m_bConnected);
  EXPECT_FALSE(shell.checks.at(res::kCmdConnect));

  cat.reset();
  shell.messages.clear();
  Connect();
  EXPECT_TRUE(frame->m_bConnected);
  EXPECT_TRUE(shell.messages.empty());
}

}  // namespace
