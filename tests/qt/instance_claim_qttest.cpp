// SingleInstance in this process, in a throwaway folder: each SingleInstance opens the lock
// file for itself, so two of them contend for the flock as two programs would.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/qt/single_instance.h"
#include "qt_frame.h"

namespace {

using platform::SingleInstance;
using test::ProcessEventsUntil;

// Needs no main window, so it derives from plain gtest. The temporary folder is new for each test,
// so no lock or socket passes from one test to the next.
class InstanceClaimTest : public ::testing::Test {
 protected:
  // Runs the event loop for a while, so that anything still due has arrived.
  static void PumpEvents() {
    // The condition is never true, so the call runs to its limit of 200.
    ProcessEventsUntil([] { return false; }, 200);
  }

  QString Folder() const { return QString::fromStdString(folder_.path().string()); }
  std::string PathOf(const char* name) const { return (folder_.path() / name).string(); }

  // The structure starts zeroed and at most size - 1 bytes are copied, so the path stays
  // terminated although string::copy adds no null.
  sockaddr_un SocketAddress() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = PathOf("kelvane.socket");
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    return address;
  }

  // A socket file that nobody listens on, as a killed instance leaves it.
  void LeaveStaleSocket() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_un address = SocketAddress();
    // bind() creates the socket file and close() does not remove it, which leaves a path that
    // refuses connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(PathOf("kelvane.socket")));
  }

  // Holds the lock file's flock as another instance would; -1 when it cannot.
  int HoldLock() const {
    const int fd = ::open(PathOf("kelvane.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the test.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    // The caller owns the descriptor, and closing it releases the lock.
    return fd;
  }

  test::TempDir folder_;
};

TEST_F(InstanceClaimTest, AStaleSocketFromACrashIsReplacedAndAnswers) {
  { std::ofstream(PathOf("kelvane.lock")) << "left over"; }
  LeaveStaleSocket();

  SingleInstance first(Folder());
  int raised = 0;
  first.onRaise = [&raised] { ++raised; };
  // The leftover lock file has no flock on it, so its mere existence must not stop the claim.
  ASSERT_EQ(first.Claim(), SingleInstance::Role::First);

  SingleInstance second(Folder());
  EXPECT_EQ(second.Claim(), SingleInstance::Role::Forwarded);
  EXPECT_TRUE(ProcessEventsUntil([&] { return raised == 1; }));
}

TEST_F(InstanceClaimTest, SecondStartsWhileTheFirstIsBusyAreForwardedAndEachRaisesOnceLater) {
  SingleInstance first(Folder());
  int raised = 0;
  first.onRaise = [&raised] { ++raised; };
  ASSERT_EQ(first.Claim(), SingleInstance::Role::First);

  // The first runs no event loop meanwhile: the requests wait for it.
  constexpr int kStarts = 3;
  for (int i = 0; i < kStarts; ++i) {
    // Each later instance is gone before the first handles events, so its request must outlive it:
    // raised stays 0 during the loop and then reaches 3.
    SingleInstance later(Folder());
    EXPECT_EQ(later.Claim(), SingleInstance::Role::Forwarded);
  }
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(ProcessEventsUntil([&] { return raised == kStarts; }));
  // Pumping on after the third call would reveal a surplus one.
  PumpEvents();
  EXPECT_EQ(raised, kStarts);
}

TEST_F(InstanceClaimTest, ASecondStartWaitsForAFirstThatHasTheLockButIsNotListeningYet) {
  const int lock = HoldLock();
  ASSERT_GE(lock, 0);
  std::string received;
  std::thread lateListener([&] {
    // For this time the lock is held but no socket exists, so Claim has to keep trying to connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = SocketAddress();
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 1) != 0) {
      return;
    }
    const int peer = ::accept(fd, nullptr, nullptr);
    char buffer[16];
    // read() returns 0 once the other side closes, which ends the loop with the whole message
    // collected.
    for (ssize_t n; peer >= 0 && (n = ::read(peer, buffer, sizeof(buffer))) > 0;) received.append(buffer, n);
    if (peer >= 0) ::close(peer);
    ::close(fd);
  });

  SingleInstance second(Folder());
  EXPECT_EQ(second.Claim(), SingleInstance::Role::Forwarded);
  // `second` is still alive here, so Claim itself must have closed its connection, or the thread
  // would never finish. Only after the join may `received` be read.
  lateListener.join();
  EXPECT_EQ(received, "raise\n");
  ::close(lock);
}

TEST_F(InstanceClaimTest, AFirstThatHoldsTheLockAndNeverAnswersFailsTheSecondStart) {
  const int lock = HoldLock();
  ASSERT_GE(lock, 0);
  SingleInstance second(Folder());
  // Nobody ever listens, so Claim must give up waiting, and it may not become First while another
  // holds the lock.
  EXPECT_EQ(second.Claim(), SingleInstance::Role::Failed);
  ::close(lock);
}

TEST_F(InstanceClaimTest, OtherTrafficOnTheSocketDoesNotRaise) {
  SingleInstance first(Folder());
  int raised = 0;
  first.onRaise = [&raised] { ++raised; };
  ASSERT_EQ(first.Claim(), SingleInstance::Role::First);

  // A wrong line, 200 bytes without a line end, and a connection closed without sending anything.
  for (const std::string& text : {std::string("hello\n"), std::string(200, 'r'), std::string()}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = SocketAddress();
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE; for the empty text, 0
    // bytes sent is the expected result.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  PumpEvents();
  EXPECT_EQ(raised, 0);

  // And it still answers a real second start, once.
  SingleInstance second(Folder());
  EXPECT_EQ(second.Claim(), SingleInstance::Role::Forwarded);
  EXPECT_TRUE(ProcessEventsUntil([&] { return raised == 1; }));
  PumpEvents();
  EXPECT_EQ(raised, 1);
}

TEST_F(InstanceClaimTest, TheEndOfTheFirstFreesTheLockAndRemovesItsSocket) {
  {
    // The inner scope ends the first instance, so its destructor does the cleaning up checked
    // below.
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    EXPECT_TRUE(std::filesystem::exists(PathOf("kelvane.socket")));
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf("kelvane.socket")));
  SingleInstance next(Folder());
  EXPECT_EQ(next.Claim(), SingleInstance::Role::First);
}

TEST_F(InstanceClaimTest, AFolderWithoutRoomForTheLockStillGivesAWindow) {
  // The folder "missing" is never created, so no lock file can be opened there, and the claim must
  // still answer First.
  SingleInstance only(QString::fromStdString(PathOf("missing")));
  EXPECT_EQ(only.Claim(), SingleInstance::Role::First);
}

}  // namespace
