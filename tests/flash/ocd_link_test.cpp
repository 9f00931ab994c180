// The debugger link's framing on a real pseudo-terminal, with the far end scripted.
#include "flash/ocd_link.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_peer.h"
#include "support/recording_prompts.h"
#include "support/test_serial_ports.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the far end does with one exchange: wait for `request`, pause, send `answer`.
struct Turn {
  std::string request;
  std::string answer;
  std::chrono::milliseconds delay{0};
};

class OcdLinkTest : public ::testing::Test {
 protected:
  OcdLinkTest() {
    ports.beforeOperation = [this](const std::string& operation) {
      if (operation == "Configure" || operation == "SetTimeouts" || operation == "SetBreak") calls.push_back(operation);
      if (operation == "SetBreak" && (breakHeld = !breakHeld) && breakReadsZero) QueueBreakZero();
    };
    port = ports.Open(peer.devicePath());
    port->Configure(9600);
    prompts.onPrompt = [this](const std::string& entry) { calls.push_back(entry); };
  }
  ~OcdLinkTest() override {
    if (far.joinable()) far.join();
  }

  // The far end plays `turns` on its own thread; `heard` gets what each turn received.
  void Play(std::vector<Turn> turns) {
    far = std::thread([this, turns = std::move(turns)] {
      for (const Turn& turn : turns) {
        heard.push_back(peer.Receive(turn.request.size(), 2s));
        std::this_thread::sleep_for(turn.delay);
        peer.Send(turn.answer);
      }
    });
  }
  void Finish() { far.join(); }
  // As a UART on a single wire does: its own receiver reads the held break as one 0x00,
  // queued before the program can look.
  void QueueBreakZero() {
    peer.Send(std::string(1, '\0'));
    port->WaitForInput(1, Clock::now() + 1s);
  }
  speed_t LineSpeed() const {
    const termios settings = peer.Settings();
    return cfgetospeed(&settings);
  }

  test::PtyPeer peer;
  test::TestSerialPorts ports;
  std::unique_ptr<platform::SerialDevice> port;
  test::RecordingPrompts prompts;
  std::vector<std::string> calls;
  std::vector<std::string> heard;
  std::thread far;
  bool breakReadsZero = false;
  bool breakHeld = false;  // SetBreak calls alternate: on, then off
};

class OpenedLinkTest : public OcdLinkTest {
 protected:
  OpenedLinkTest() : opened(port.get(), 9600, prompts) {
    prompts.answers = {true};
    EXPECT_EQ(opened.OcdOpenLink("Save Flash Data?", flash::LinkSetupOrder::TimeoutsFirst), flash::LinkAnswer::Yes);
  }
  flash::OcdLink opened;
};

// Echo and answer arrive at once: the exchange takes them without sitting out its bound.
TEST_F(OpenedLinkTest, AnExchangeEndsAsSoonAsItsBytesAreThere) {
  constexpr int kExchanges = 20;
  Play(std::vector<Turn>(kExchanges, {"\x0E", std::string("\x0E\x12\x34", 3)}));
  const auto start = Clock::now();
  for (int i = 0; i < kExchanges; ++i) {
    std::uint8_t buffer[3] = {0x0E};
    ASSERT_EQ(opened.OcdExchange(buffer, 1, 3), 0);
    EXPECT_EQ(buffer[1], 0x12);
    EXPECT_EQ(buffer[2], 0x34);
  }
  // Each waiting out its 103 ms would take over two seconds; half that leaves a loaded
  // machine 50 ms for each round trip.
  EXPECT_LT(Clock::now() - start, kExchanges * 100ms / 2);
  Finish();
  EXPECT_EQ(heard, std::vector<std::string>(kExchanges, "\x0E"));
}

TEST_F(OpenedLinkTest, AShortOrLateAnswerFailsAfterTheBound) {
  struct Case {
    const char* name;
    Turn turn;
  };
  const Case cases[] = {
      {"one byte short", {"\x0E", std::string("\x0E\x12", 2)}},
      {"no answer", {"\x0E", ""}},
      {"late", {"\x0E", std::string("\x0E\x12\x34", 3), 600ms}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play({c.turn});
    std::uint8_t buffer[3] = {0x0E};
    const auto start = Clock::now();
    EXPECT_EQ(opened.OcdExchange(buffer, 1, 3), 1);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 100ms);
    // The exchange's bound is 103 ms; a loaded machine may wake it a few hundred late, and the
    // late answer comes after that.
    EXPECT_LT(took, 500ms);
    Finish();
    // What came late is the line's, not this exchange's.
    std::uint8_t scrap[8];
    std::this_thread::sleep_for(c.turn.delay);
    while (port->QueuedIn() > 0) port->Read(scrap, sizeof scrap);
  }
}

// Some closing steps go on after a failed exchange: what a short answer brought must not
// be read as the start of the next one.
TEST_F(OpenedLinkTest, AShortAnswerDoesNotShiftTheNext) {
  Play({{"\x0E", std::string("\x0E\x12", 2)}, {"\x0E", std::string("\x0E\x56\x78", 3)}});
  std::uint8_t shortAnswer[3] = {0x0E};
  EXPECT_EQ(opened.OcdExchange(shortAnswer, 1, 3), 1);
  std::uint8_t next[3] = {0x0E};
  ASSERT_EQ(opened.OcdExchange(next, 1, 3), 0);
  EXPECT_EQ(next[1], 0x56);
  EXPECT_EQ(next[2], 0x78);
  Finish();
}

TEST_F(OcdLinkTest, EachCommandSetsUpTheLineInItsOwnOrder) {
  struct Case {
    flash::LinkSetupOrder order;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {flash::LinkSetupOrder::RateFirst, {"Configure", "SetTimeouts", "SetBreak", "ask: Q?", "SetBreak"}},
      {flash::LinkSetupOrder::TimeoutsFirst, {"SetTimeouts", "Configure", "SetBreak", "ask: Q?", "SetBreak"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    flash::OcdLink opening(port.get(), 9600, prompts);
    speed_t duringQuestion = 0;
    prompts.onPrompt = [&](const std::string& entry) {
      calls.push_back(entry);
      duringQuestion = LineSpeed();
    };
    prompts.answers = {true};
    EXPECT_EQ(opening.OcdOpenLink("Q?", c.order), flash::LinkAnswer::Yes);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(duringQuestion, B57600);
    EXPECT_EQ(LineSpeed(), B57600);
  }
}

// Bytes left on the line from before would be taken for the first answer; what comes once
// the line is held in break is the debugger's and stays.
TEST_F(OcdLinkTest, OpeningEmptiesTheReceiveQueueOnlyBeforeTheBreak) {
  ASSERT_TRUE(peer.Send(std::string(100, '$')));
  ASSERT_TRUE(test::WaitUntilQueued(*port, 100)) << "set-up: the bytes never reached the line";
  flash::OcdLink opening(port.get(), 9600, prompts);
  prompts.answers = {true};
  int queuedAtQuestion = -1;
  prompts.onPrompt = [&](const std::string&) {
    queuedAtQuestion = port->QueuedIn();
    peer.Send("\x80\x01");
    port->WaitForInput(2, Clock::now() + 1s);
  };
  EXPECT_EQ(opening.OcdOpenLink("Save Flash Data?", flash::LinkSetupOrder::TimeoutsFirst), flash::LinkAnswer::Yes);
  EXPECT_EQ(queuedAtQuestion, 0);
  EXPECT_EQ(port->QueuedIn(), 2);
}

// The break's 0x00 and the echo of 0x80 are the sync's two bytes.
TEST_F(OcdLinkTest, TheBreaksZeroIsTheFirstByteOfTheSync) {
  breakReadsZero = true;
  flash::OcdLink opening(port.get(), 9600, prompts);
  prompts.answers = {true};
  ASSERT_EQ(opening.OcdOpenLink("Save Flash Data?", flash::LinkSetupOrder::TimeoutsFirst), flash::LinkAnswer::Yes);
  Play({{"\x80", "\x80"}});
  std::uint8_t sync[2] = {0x80};
  EXPECT_EQ(opening.OcdExchange(sync, 1, 2), 0);
  EXPECT_EQ(sync[0], 0x00);
  EXPECT_EQ(sync[1], 0x80);
  Finish();
}

TEST_F(OcdLinkTest, NoSendsNothingAndPutsTheBaudRateBack) {
  flash::OcdLink opening(port.get(), 9600, prompts);
  EXPECT_EQ(opening.OcdOpenLink("Save Flash Data?", flash::LinkSetupOrder::TimeoutsFirst), flash::LinkAnswer::No);
  EXPECT_EQ(prompts.entries, std::vector<std::string>{"ask: Save Flash Data?"});
  EXPECT_EQ(LineSpeed(), B9600);
  EXPECT_EQ(peer.Receive(1, 100ms), "");
}

TEST_F(OcdLinkTest, ALineThatRefusesItsSettingsFailsAtTheFirst) {
  struct Case {
    flash::LinkSetupOrder order;
    const char* message;
  };
  const Case cases[] = {
      {flash::LinkSetupOrder::RateFirst, "fail: Unable to configure the serial port"},
      {flash::LinkSetupOrder::TimeoutsFirst, "fail: Unable to set the time-out parameters"},
  };
  peer.HangUp();  // the cable pulled: the device refuses everything
  for (const Case& c : cases) {
    prompts.entries.clear();
    flash::OcdLink opening(port.get(), 9600, prompts);
    EXPECT_EQ(opening.OcdOpenLink("Q?", c.order), flash::LinkAnswer::Failed);
    EXPECT_EQ(prompts.entries, std::vector<std::string>{c.message});
  }
  // No port at all fails the same way.
  prompts.entries.clear();
  flash::OcdLink unopened(nullptr, 9600, prompts);
  EXPECT_EQ(unopened.OcdOpenLink("Q?", flash::LinkSetupOrder::TimeoutsFirst), flash::LinkAnswer::Failed);
  EXPECT_EQ(prompts.entries, std::vector<std::string>{"fail: Unable to set the time-out parameters"});
}

}  // namespace
