#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/posix/posix_serial.h"
#include "support/pty_peer.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using platform::SerialDevice;
using Clock = std::chrono::steady_clock;

class SerialDeviceTest : public ::testing::Test {
 protected:
  // Null when either the open or the configuration fails, so callers need one check only.
  // Resetting the device after a failed configuration closes the port again, which matters because
  // an open port refuses a second opener.
  std::unique_ptr<SerialDevice> OpenConfigured(int baudRate = 19200) {
    auto device = ports.Open(peer.devicePath());
    if (device && !device->Configure(baudRate)) device.reset();
    return device;
  }

  platform::PosixSerialPorts ports;
  test::PtyPeer peer;
};

TEST_F(SerialDeviceTest, OpensOnlyTerminalsThatExist) {
  test::TempDir dir;
  std::ofstream(dir.File("plain.txt")) << "not a line";
  // Each path fails in its own way: no name, no such node, a regular file, a character device that
  // is no terminal, and a folder. The open of the peer afterwards shows that the refusals are not
  // general.
  for (const std::string& path : {std::string(), std::string("/dev/kelvane-no-such-port"), dir.File("plain.txt"),
                                  std::string("/dev/null"), dir.path().string()}) {
    EXPECT_EQ(ports.Open(path), nullptr) << path;
  }
  EXPECT_NE(ports.Open(peer.devicePath()), nullptr);
}

TEST_F(SerialDeviceTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
  auto first = ports.Open(peer.devicePath());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ports.Open(peer.devicePath()), nullptr);
  first.reset();
  EXPECT_NE(ports.Open(peer.devicePath()), nullptr);
}

// The settings are read back through the peer, not from the device under test, since both ends
// share one set of terminal settings. The device is closed at the end of each round, or the next
// open would be refused.
TEST_F(SerialDeviceTest, ConfiguresRawEightBitsNoParityOneStopBitNoFlowControl) {
  struct Case {
    int rate;
    speed_t speed;
  };
  for (const Case c : {Case{2400, B2400}, Case{4800, B4800}, Case{9600, B9600}, Case{19200, B19200},
                       Case{57600, B57600}, Case{115200, B115200}}) {
    auto device = OpenConfigured(c.rate);
    ASSERT_NE(device, nullptr) << c.rate;
    const termios tio = peer.Settings();
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.rate;
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.rate;
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // Any of these input flags would alter or swallow bytes: ICRNL turns 13 into 10, ISTRIP clears
    // the top bit, and IXON takes 17 and 19 as flow control.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  }
}

TEST_F(SerialDeviceTest, EveryByteValuePassesUnchangedBothWays) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));

  ASSERT_TRUE(peer.Send(all));
  ASSERT_EQ(device->WaitForInput(all.size(), Clock::now() + 2s), SerialDevice::WaitResult::Ready);
  std::string got(all.size(), '\0');
  ASSERT_EQ(device->Read(reinterpret_cast<std::uint8_t*>(got.data()), got.size()), 256);
  EXPECT_EQ(got, all);

  // The two calls report differently: Read gives the number of bytes, here 256, while Write gives
  // 0 for success.
  ASSERT_EQ(device->Write(reinterpret_cast<const std::uint8_t*>(all.data()), all.size()), 0);
  EXPECT_EQ(peer.Receive(all.size(), 2s), all);
}

TEST_F(SerialDeviceTest, RatesTermiosCannotSetFailAndKeepTheLineAsItWas) {
  auto device = OpenConfigured(4800);
  ASSERT_NE(device, nullptr);
  // 9601 is one off a valid rate, so rounding to the nearest one would show here. The line must
  // still run at 4800 after each refusal, not only after the last.
  for (const int rate : {12345, 0, -9600, 9601}) {
    EXPECT_FALSE(device->Configure(rate)) << rate;
    const termios tio = peer.Settings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B4800)) << rate;
  }
}

TEST_F(SerialDeviceTest, ModemLinesAndBreakOnAPseudoTerminalDoNotFail) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->SetRts(true));
  EXPECT_TRUE(device->SetRts(false));
  EXPECT_TRUE(device->SetBreak(true));
  EXPECT_TRUE(device->SetBreak(false));
}

TEST_F(SerialDeviceTest, ReadReturnsWhatIsBufferedWithoutWaiting) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  std::uint8_t buffer[64];
  EXPECT_EQ(device->QueuedIn(), 0);
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 0);

  ASSERT_TRUE(peer.Send("$SDDBT,"));
  ASSERT_EQ(device->WaitForInput(7, Clock::now() + 2s), SerialDevice::WaitResult::Ready);
  EXPECT_EQ(device->QueuedIn(), 7);
  // Three of the seven bytes, "$SD", are taken, and the four left must stay queued in order. The
  // next read asks for 64 and gets just those four.
  EXPECT_EQ(device->Read(buffer, 3), 3);
  EXPECT_EQ(device->QueuedIn(), 4);
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "DBT,");
}

TEST_F(SerialDeviceTest, StaleBytesAreDroppedAtOpen) {
  ASSERT_NE(OpenConfigured(), nullptr);  // opened and closed again
  // The write returns once the bytes are in the terminal's buffers, before any later open:
  // no wait is needed for them to be stale.
  ASSERT_TRUE(peer.Send("stale bytes from before"));
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->QueuedIn(), 0);
}

TEST_F(SerialDeviceTest, WaitForInputCollectsBytesThatArriveInPieces) {
  auto device = OpenConfigured(19200);
  ASSERT_NE(device, nullptr);
  std::thread box([this] {
    // 14 pieces of 20 bytes make the 280 waited for. No single piece is enough, so the wait has to
    // go on over several arrivals, and the count checked after it shows that waiting consumes
    // nothing.
    for (int i = 0; i < 14; ++i) {
      peer.Send(std::string(20, static_cast<char>('A' + i)));
      std::this_thread::sleep_for(5ms);
    }
  });
  EXPECT_EQ(device->WaitForInput(280, Clock::now() + 5s), SerialDevice::WaitResult::Ready);
  box.join();
  EXPECT_EQ(device->QueuedIn(), 280);
}

// More bytes than a terminal can be told to count: the last of them, after a long silence,
// still ends the wait as it arrives, and they are read in their order.
TEST_F(SerialDeviceTest, WaitForInputSeesTheLastOfManyBytesAsItArrives) {
  // Far above a wake-up's delay on a loaded machine, far below a wait that sleeps in pauses
  // of its own or waits for a count the terminal cannot hold.
  constexpr auto kBound = 30ms;
  auto device = OpenConfigured(4800);
  ASSERT_NE(device, nullptr);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(280, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + (i + round) % 26);
    ASSERT_TRUE(peer.Send(bytes.substr(0, bytes.size() - 1)));
    Clock::time_point sent;
    std::thread box([&] {
      std::this_thread::sleep_for(400ms);
      peer.Send(bytes.substr(bytes.size() - 1));
      // Noted once the byte has left: a sender put off by a loaded machine between noting
      // and writing would count its own delay against the reader.
      sent = Clock::now();
    });
    const auto result = device->WaitForInput(bytes.size(), Clock::now() + 5s);
    const auto woken = Clock::now();
    box.join();
    ASSERT_EQ(result, SerialDevice::WaitResult::Ready);
    EXPECT_LT(woken - sent, kBound) << std::chrono::duration<double, std::milli>(woken - sent).count() << " ms late";
    std::string read(bytes.size(), '\0');
    ASSERT_EQ(device->Read(reinterpret_cast<std::uint8_t*>(read.data()), read.size()), static_cast<long>(bytes.size()));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(device->QueuedIn(), 0);
  }
}

TEST_F(SerialDeviceTest, WaitForInputEndsAtItsDeadline) {
  auto device = OpenConfigured(19200);
  ASSERT_NE(device, nullptr);
  // An empty line and one with 10 of the 280 bytes must both time out: a partial arrival neither
  // satisfies the wait nor fails it.
  for (const std::string& queued : {std::string(), std::string("only ten..")}) {
    ASSERT_TRUE(peer.Send(queued));
    const auto start = Clock::now();
    EXPECT_EQ(device->WaitForInput(280, start + 150ms), SerialDevice::WaitResult::TimedOut);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 150ms);
    // A loaded machine wakes it late, but not by seconds.
    EXPECT_LT(waited, 2s);
  }
}

TEST_F(SerialDeviceTest, WakeEndsAWaitOnAnotherThreadAndEveryLaterOne) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(peer.Send("partial"));
  SerialDevice::WaitResult result = SerialDevice::WaitResult::Ready;
  std::thread reader([&] { result = device->WaitForInput(280, Clock::now() + 30s); });
  std::this_thread::sleep_for(50ms);
  device->Wake();
  reader.join();
  EXPECT_EQ(result, SerialDevice::WaitResult::Woken);
  // The wake is not used up by the wait it ended. A new wait on the same device returns Woken too,
  // though its deadline is 30 s away.
  EXPECT_EQ(device->WaitForInput(280, Clock::now() + 30s), SerialDevice::WaitResult::Woken);
}

TEST_F(SerialDeviceTest, AHangUpFailsWaitsReadsAndWrites) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  SerialDevice::WaitResult result = SerialDevice::WaitResult::Ready;
  std::thread reader([&] { result = device->WaitForInput(280, Clock::now() + 30s); });
  std::this_thread::sleep_for(50ms);
  peer.HangUp();
  reader.join();
  EXPECT_EQ(result, SerialDevice::WaitResult::Failed);
  std::uint8_t buffer[8];
  EXPECT_LE(device->Read(buffer, sizeof buffer), 0);
  EXPECT_NE(device->Write(buffer, sizeof buffer), 0);
  EXPECT_FALSE(device->WaitForOutput(0, Clock::now() + 1s));
  // The empty time-outs are accepted on a live line, so it is the hang-up that makes this call
  // fail.
  EXPECT_FALSE(device->SetTimeouts({}));
}

// The times this thread has given up its CPU to wait.
long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// A rest is what lets the reader sleep through a stream that arrives a byte at a time.
TEST_F(SerialDeviceTest, ARestSleepsThroughArrivalsToItsEnd) {
  auto device = OpenConfigured(4800);
  ASSERT_NE(device, nullptr);
  constexpr int kBytes = 40;
  std::thread sender([this] {
    for (int i = 0; i < kBytes; ++i) {
      peer.Send("x");
      std::this_thread::sleep_for(5ms);
    }
  });
  const long switchesBefore = VoluntarySwitches();
  const auto start = Clock::now();
  const SerialDevice::WaitResult result = device->Rest(start + 300ms);
  const auto rested = Clock::now() - start;
  const long switches = VoluntarySwitches() - switchesBefore;
  sender.join();
  EXPECT_EQ(result, SerialDevice::WaitResult::TimedOut);
  EXPECT_GE(rested, 300ms);
  EXPECT_LT(rested, 2s);  // a loaded machine may run it late
  EXPECT_EQ(device->QueuedIn(), kBytes);
  // A wait that watched the line would have been woken at each of the 40 arrivals.
  EXPECT_LE(switches, 5);
}

TEST_F(SerialDeviceTest, ARestEndsAtOnceWhenWokenInterruptedOrHungUp) {
  struct Case {
    const char* what;
    std::function<void(SerialDevice&, test::PtyPeer&)> end;
    SerialDevice::WaitResult result;
  };
  for (const Case& c : {
           Case{"interrupted", [](SerialDevice&d, test::PtyPeer&) { d.Interrupt(); }, SerialDevice::WaitResult::Woken},
           Case{"woken", [](SerialDevice&d, test::PtyPeer&) { d.Wake(); }, SerialDevice::WaitResult::Woken},
           Case{"hung up", [](SerialDevice&, test::PtyPeer&p) { p.HangUp(); }, SerialDevice::WaitResult::Failed},
       }) {
    SCOPED_TRACE(c.what);
    test::PtyPeer line;
    auto device = ports.Open(line.devicePath());
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Configure(4800));
    SerialDevice::WaitResult result = SerialDevice::WaitResult::Ready;
    const auto start = Clock::now();
    std::thread rester([&] { result = device->Rest(start + 30s); });
    std::this_thread::sleep_for(50ms);
    c.end(*device, line);
    rester.join();
    EXPECT_EQ(result, c.result);
    EXPECT_LT(Clock::now() - start, 10s);
  }
}

// A USB adapter's driver takes the request; a pseudo-terminal has no such setting, and the
// line goes on as it was.
TEST_F(SerialDeviceTest, APseudoTerminalRefusesLowLatencyAndKeepsWorking) {
  auto device = OpenConfigured(9600);
  ASSERT_NE(device, nullptr);
  const termios before = peer.Settings();
  {
    const platform::LowLatency lowLatency(device.get());
    EXPECT_FALSE(device->SetLowLatency(true));
    const std::uint8_t question[] = {'?'};
    EXPECT_EQ(device->Write(question, 1), 0);
    EXPECT_EQ(peer.Receive(1, 1s), "?");
    ASSERT_TRUE(peer.Send("!"));
    EXPECT_EQ(device->WaitForInput(1, Clock::now() + 1s), SerialDevice::WaitResult::Ready);
  }
  EXPECT_FALSE(device->SetLowLatency(false));
  const termios after = peer.Settings();
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  std::uint8_t answer = 0;
  EXPECT_EQ(device->Read(&answer, 1), 1);
  EXPECT_EQ(answer, '!');
}

TEST_F(SerialDeviceTest, ReadWithTimeOutsWaitsForTheBytesWithinTheBound) {
  auto device = OpenConfigured(57600);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->SetTimeouts({1ms, 100ms, 1ms, 100ms}));
  std::uint8_t buffer[21];

  auto start = Clock::now();
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 0);
  EXPECT_GE(Clock::now() - start, 121ms);

  // Bytes that come during the wait end it as the last arrives, not at its bound. The bound
  // here is wide because a loaded machine may put the sender off for far longer than 20 ms.
  ASSERT_TRUE(device->SetTimeouts({1ms, 5000ms, 1ms, 100ms}));
  std::thread box([this] {
    std::this_thread::sleep_for(20ms);
    peer.Send(std::string(21, 'x'));
  });
  start = Clock::now();
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 21);
  EXPECT_LT(Clock::now() - start, 5021ms);
  box.join();

  ASSERT_TRUE(peer.Send("short"));
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 5);
}

TEST_F(SerialDeviceTest, AWriteThatTheFarEndNeverTakesEndsAtItsBound) {
  auto device = OpenConfigured(19200);
  ASSERT_NE(device, nullptr);
  // Only the last value is set, so the bound stays 200 ms however long the data is.
  ASSERT_TRUE(device->SetTimeouts({0ms, 0ms, 0ms, 200ms}));
  const std::string flood(1 << 20, 'z');
  const auto start = Clock::now();
  // The peer never reads, and 1,048,576 bytes are more than the terminal buffers. The result is
  // still 0, so a caller cannot take 0 as proof that every byte went out.
  EXPECT_EQ(device->Write(reinterpret_cast<const std::uint8_t*>(flood.data()), flood.size()), 0);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 200ms);
  // Late on a loaded machine, but not by seconds: a write that waits for the far end forever
  // would never end.
  EXPECT_LT(took, 3s);
}

TEST_F(SerialDeviceTest, TheTransmitQueueOfAPseudoTerminalIsAlwaysDrained) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  const std::uint8_t sentence[] = {'$', 'P', 'Q', 'R', 'V', 'C', ',', 'G'};
  ASSERT_EQ(device->Write(sentence, sizeof sentence), 0);
  // The peer has not received the eight bytes, yet nothing counts as queued: a pseudo-terminal
  // passes output straight to the far end's side.
  EXPECT_TRUE(device->WaitForOutput(0, Clock::now() + 1s));
  EXPECT_EQ(device->QueuedOut(), 0);
}

TEST_F(SerialDeviceTest, NegativeTimeOutsAreRefused) {
  auto device = OpenConfigured();
  ASSERT_NE(device, nullptr);
  // A negative value is tried in the first place and then in the last, each among valid ones, so
  // checking just one of them would not pass.
  EXPECT_FALSE(device->SetTimeouts({-1ms, 0ms, 10ms, 1000ms}));
  EXPECT_FALSE(device->SetTimeouts({0ms, 0ms, 10ms, -1ms}));
  EXPECT_TRUE(device->SetTimeouts({}));
}

}  // namespace
