// The debugger link against kelvane-boxsim's on-chip debugger: every failure the link
// reports, reached through the box's fault options, with nothing sent after it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "flash/flash_dump.h"
#include "flash/ocd_link.h"
#include "platform/posix/posix_serial.h"
#include "support/flash_box.h"
#include "support/recording_prompts.h"

namespace {

using namespace std::chrono_literals;
using Requests = std::vector<std::string>;

// Built byte by byte because many requests hold 0x00, which would end a string made from a plain
// literal.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (const int value : values) text += static_cast<char>(value);
  return text;
}

// One element for each exchange, since the tests count exchanges by position. These are the first
// eight, so the first request of the command itself is exchange 9.
const Requests kEnterDebug = {Bytes({0x80}), Bytes({0x05}),       Bytes({0x05}), Bytes({0x04, 0x80}),
                              Bytes({0x05}), Bytes({0x04, 0x81}), Bytes({0x05}), Bytes({0x00})};
// In these writes the fourth byte is the number of data bytes that follow: four here, one in the
// lock, unlock and erase requests.
const std::string kSetUp = Bytes({0x08, 0x0F, 0xF8, 0x04, 0x00, 0x00, 0x48, 0x00});
const std::string kLock = Bytes({0x08, 0x0F, 0xF8, 0x01, 0x00});
const std::string kUnlock1 = Bytes({0x08, 0x0F, 0xF8, 0x01, 0x73});
const std::string kUnlock2 = Bytes({0x08, 0x0F, 0xF8, 0x01, 0x8C});
const std::string kErase = Bytes({0x08, 0x0F, 0xF8, 0x01, 0x63});
const std::string kPoll = Bytes({0x09, 0x0F, 0xF8, 0x01});
const std::string kCrc = Bytes({0x0E});
const std::string kLeave = Bytes({0x04, 0x00});
const std::string kControl = Bytes({0x05});

std::string ReadBlock(int address) {
  // The address and the length of 16 both go high byte first: 0x1230 is asked for as 0B 12 30 00
  // 10.
  return Bytes({0x0B, address >> 8, address & 0xFF, 0x00, 0x10});
}

Requests Concat(std::initializer_list<Requests> parts) {
  Requests all;
  for (const Requests& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Requests SaveRequests() {
  Requests reads;
  // 4096 reads of 16 bytes cover the 64 KB. With eight requests before them and four after, a full
  // save is 4108 exchanges.
  for (int address = 0; address < 0x10000; address += 16) reads.push_back(ReadBlock(address));
  return Concat({kEnterDebug, reads, {kLock, kCrc, kControl, kLeave}});
}

// FlashRequests() spells out the same 16 bytes of 0x5A; the two must change together.
const std::vector<std::uint8_t> kProgram(16, 0x5A);

Requests FlashRequests() {
  // The positions matter to the failure cases: the erase is exchange 13, its poll 14, the second
  // unlock ends at 18, the program write is 19, then lock 20, CRC 21 and leave 22. A single poll
  // is listed, which holds only when the erase takes no time.
  return Concat({kEnterDebug,
                 {kSetUp, kLock, kUnlock1, kUnlock2, kErase, kPoll, kSetUp, kLock, kUnlock1, kUnlock2,
                  Bytes({0x0A, 0x00, 0x00, 0x00, 0x10}) + std::string(16, 0x5A), kLock, kCrc, kLeave}});
}

class OcdBoxsimTest : public ::testing::Test {
 protected:
  // The erase, a program write and the closing after FLASH; the write's failure is the
  // caller's to show.
  static void RunFlash(flash::OcdLink& link, test::RecordingPrompts& prompts) {
    // A failed preparation has already shown its own message, so nothing is added here.
    if (!link.OcdPrepareFlash()) return;
    if (!link.OcdWriteProgram(0x0000, kProgram)) {
      prompts.Fail("program write failed");
      return;
    }
    link.OcdCloseAfterFlash({});
  }
  static void RunSave(flash::OcdLink& link, test::RecordingPrompts& prompts, const std::string& path) {
    flash::DumpFile file(path);
    flash::DumpFlashToFile(file, link, prompts);
  }
};

TEST_F(OcdBoxsimTest, EveryFailureShowsItsMessageAndSendsNothingAfterIt) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool save;              // else the erase, one write and the closing after FLASH
    std::size_t exchanges;  // how many reached the box, the failing one included
    const char* message;
  };
  // Taken from the list, so the cases near the end of a save follow it: of 4108 exchanges, the CRC
  // is number 4106 and the control read 4107.
  const std::size_t saveAll = SaveRequests().size();
  // The exchange number picks the step that fails. For the block read, 300 less the eight of debug
  // entry is the 292nd block, at address 291 * 16 = 0x1230.
  const Case cases[] = {
      {"silent debugger", {"--ocd-silent"}, true, 1, "Error Reading data - check FLASH cable"},
      {"debug entry short", {"--ocd-short-at", "4"}, true, 4, "Error Reading data - check FLASH cable"},
      {"revision short", {"--ocd-short-at", "8"}, true, 8, "Error Reading data - check FLASH cable"},
      {"bad status", {"--ocd-bad-status"}, true, 5, "Error Reading OCD Status - check FLASH cable"},
      {"controller", {"--ocd-short-at", "9"}, false, 9, "Error writing FLASH Controller - check FLASH cable"},
      {"unlock", {"--ocd-short-at", "18"}, false, 18, "Error writing FLASH Controller - check FLASH cable"},
      {"erase poll short", {"--ocd-short-at", "14"}, false, 14, "Error waiting for FLASH Erase - check FLASH cable"},
      {"program write", {"--ocd-short-at", "19"}, false, 19, "program write failed"},
      {"lock after FLASH", {"--ocd-short-at", "20"}, false, 20, "Error writing data - check FLASH cable"},
      {"CRC after FLASH", {"--ocd-short-at", "21"}, false, 21, "Error getting CRC - check FLASH cable"},
      {"block read", {"--ocd-short-at", "300"}, true, 300, "Error Reading FLASH data - check FLASH cable"},
      {"CRC after SAVE",
       {"--ocd-short-at", std::to_string(saveAll - 2)},
       true,
       saveAll - 2,
       "Error Reading CRC data - check FLASH cable"},
      {"control read after SAVE",
       {"--ocd-short-at", std::to_string(saveAll - 1)},
       true,
       saveAll - 1,
       "Error Reading data - check FLASH cable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    // With an erase time of zero the first poll finds the erase done. More polls would shift every
    // later exchange and break the numbers in the table.
    options.insert(options.end(), {"--erase-ms", "0", "--unpaced"});
    test::FlashBox box(options);
    ASSERT_TRUE(box.started());
    {
      platform::PosixSerialPorts ports;
      auto port = ports.Open(box.devicePath());
      ASSERT_TRUE(port && port->Configure(9600));
      test::RecordingPrompts prompts;
      // Yes to the one question asked; without it the link would stop before sending anything.
      prompts.answers = {true};
      flash::OcdLink link(port.get(), 9600, prompts);
      if (c.save) {
        RunSave(link, prompts, box.dir.File("dump.hex"));
      } else {
        RunFlash(link, prompts);
      }
      ASSERT_FALSE(prompts.entries.empty());
      // The last entry has to be the failure, so a message shown after it fails the test too.
      EXPECT_EQ(prompts.entries.back(), std::string("fail: ") + c.message);
    }
    box.process.reset();  // ends it; the log is complete
    const Requests all = c.save ? SaveRequests() : FlashRequests();
    // Keeps the loop below from indexing past the expected list.
    ASSERT_LE(c.exchanges, all.size());
    std::string expected;
    for (std::size_t i = 0; i < c.exchanges; ++i) expected += all[i];
    // The box logs one run of bytes with no breaks between requests. Comparing all of it with the
    // joined first requests also catches anything sent after the failing one: for the silent
    // debugger, only 0x80 may be there.
    EXPECT_EQ(box.Received(), expected);
  }
}

// A chip whose erase never ends is given up after a bound, with the erase's message.
TEST_F(OcdBoxsimTest, AnEraseThatNeverEndsIsGivenUp) {
  test::FlashBox box({"--ocd-endless-erase"});
  ASSERT_TRUE(box.started());
  {
    platform::PosixSerialPorts ports;
    auto port = ports.Open(box.devicePath());
    ASSERT_TRUE(port && port->Configure(9600));
    test::RecordingPrompts prompts;
    prompts.answers = {true};
    flash::OcdLink link(port.get(), 9600, prompts);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.OcdPrepareFlash());
    // The erase's bound is 3 s; the rest leaves a loaded machine room for the exchanges.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(prompts.entries.back(), "fail: Error waiting for FLASH Erase - check FLASH cable");
  }
  box.process.reset();
  const std::string received = box.Received();
  std::string head;
  for (const std::string& r : Concat({kEnterDebug, {kSetUp, kLock, kUnlock1, kUnlock2, kErase}})) head += r;
  // Has to stop the test on a mismatch: with a log shorter than `head`, the substr below would
  // throw.
  ASSERT_EQ(received.substr(0, head.size()), head);
  const std::string polls = received.substr(head.size());
  ASSERT_EQ(polls.size() % kPoll.size(), 0u);
  // More than one poll shows that the link kept asking before it gave up.
  EXPECT_GT(polls.size() / kPoll.size(), 1u);
  // Everything after the erase must be polls, so neither a second unlock nor a leave request
  // follows the failure.
  for (std::size_t i = 0; i < polls.size(); i += kPoll.size()) EXPECT_EQ(polls.substr(i, kPoll.size()), kPoll);
}

// The erase takes its time: the poll waits for it, then the flash is unlocked.
TEST_F(OcdBoxsimTest, PrepareFlashWaitsForTheErase) {
  test::FlashBox box({"--erase-ms", "200"});
  ASSERT_TRUE(box.started());
  platform::PosixSerialPorts ports;
  auto port = ports.Open(box.devicePath());
  ASSERT_TRUE(port && port->Configure(9600));
  test::RecordingPrompts prompts;
  prompts.answers = {true};
  flash::OcdLink link(port.get(), 9600, prompts);
  EXPECT_TRUE(link.OcdPrepareFlash());
  // The whole list is compared, so the erased message must come once, after the version, with no
  // failure shown while the 200 ms erase was still running.
  EXPECT_EQ(prompts.entries, (std::vector<std::string>{"ask: Erase and Flash Data?", "tell: OCD VERSION: 1.2",
                                                       "tell: Flash Memory Erased"}));
}

}  // namespace
