// kelvane-boxsim's loader, from "$PQRVC,P" to "$PQRVC,G", spoken to as the FLASH command
// does: whole acknowledged records of a table image, or the single acknowledged characters
// of a loader hex image.
#include <gtest/gtest.h>

#include <cstdio>

#include "boxsim_wire.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using test::BoxWire;

// Plays the sending side of a firmware load against a freshly started simulator and judges it by
// its answers and by the memory it leaves behind. A test calls Start, then BeginLoad, sends a
// page-erase command and the data, calls EndLoad, and finally compares Memory with the image that
// Loaded builds. The order matters: Memory stops the box, so nothing can be exchanged after it
// until the next Start. Tests of refusal, faults and the debugger leave this path at the step they
// examine.
constexpr int kRate = 19200;
// Differs from the 0xFF of erased flash, so a comparison tells untouched bytes from erased ones.
constexpr char kFill = 0x5A;
// The explicit lengths here and below keep the trailing zero bytes, at which a plain C string
// would end.
const std::string kConfirm("YY\0\0", 4);
const std::string kRefuse("NN\0\0", 4);
const std::string kEndRecord(":00000001FF\r\n\0\0", 15);
const std::string kGo = "$PQRVC,G";

// An Intel HEX data record of `data` at `address`, ended by `lineEnd`.
std::string Record(int address, const std::string& data, const std::string& lineEnd = "\r\n") {
  // `data` must stay under 256 bytes and `address` under 0x10000 to fit their two and four hex
  // digits.
  char text[80];
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF);
  std::snprintf(text, sizeof text, ":%02X%04X00", static_cast<unsigned>(data.size()), static_cast<unsigned>(address));
  std::string record = text;
  for (const char c : data) {
    // Without the cast, a byte such as 0x80 could be sign-extended and print more than two digits.
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(c));
    record += text;
    sum += static_cast<unsigned char>(c);
  }
  // The checksum brings the sum of all bytes to 0 modulo 256. For 0x33 at 0x0020 the sum is
  // 01+00+20+33 = 0x54, giving AC. The outer mask turns 0x100 into 00 when the sum is already a
  // multiple of 256.
  std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return record + text + lineEnd;
}

// The memory after a load that erased `pages` pages from `firstPage` and programmed `data`
// at `address`.
std::string Loaded(std::size_t firstPage, std::size_t pages, std::size_t address, const std::string& data) {
  std::string memory(65536, kFill);
  // Pages are 512 bytes: one page from page 2 covers 0x0400 to 0x05FF. Everything outside keeps
  // the fill, so an erase that strays fails the comparison.
  memory.replace(firstPage * 512, pages * 512, pages * 512, '\xFF');
  return memory.replace(address, data.size(), data);
}

// An answer is six bytes, opening with "##" or with the record's own address field: ":10011000..."
// may be answered "0110". Shorter writes, such as "*0202" or a single character, can only be
// answered with "##"; the length check also keeps substr within the string. The last two bytes are
// not compared.
bool IsGoodAnswer(const std::string& answer, const std::string& written) {
  return answer.size() == 6 &&
         (answer.rfind("##", 0) == 0 || (written.size() >= 7 && answer.substr(0, 4) == written.substr(3, 4)));
}

class BoxsimLoaderTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> options) {
    test::WriteFile(imagePath(), std::string(65536, kFill));
    // The defaults go in front, so a test's own "--loader-ms" comes after this one, and the timing
    // test relies on the later value winning.
    options.insert(options.begin(), {"--flash-image", imagePath(), "--loader-ms", "1"});
    box = std::make_unique<test::BoxsimProcess>(test::kBoxsimProgram, options, dir.path());
    ASSERT_TRUE(box->started());
    wire = std::make_unique<BoxWire>(box->devicePath(), kRate);
    ASSERT_TRUE(wire->open());
  }
  // The P sentence stops the box's sentences; the confirm follows.
  void BeginLoad() {
    ASSERT_TRUE(wire->Write("$PQRVC,P"));
    // Drops sentences that were still on their way when P was sent; only the silence after that
    // counts.
    wire->ReadFor(100ms);
    ASSERT_EQ(wire->ReadFor(200ms), "") << "no sentences during a load";
    ASSERT_TRUE(wire->Write(kConfirm));
  }
  // The end record, unanswered, then the G sentence: the box streams again.
  void EndLoad() {
    ASSERT_TRUE(wire->Write(kEndRecord));
    EXPECT_EQ(wire->ReadFor(150ms), "");
    ASSERT_TRUE(wire->Write(kGo));
    EXPECT_NE(wire->ReadFor(500ms).find("$PQRVS,"), std::string::npos);
  }
  // Each character in its own write, each answered.
  void SendCharacters(const std::string& line) {
    for (const char c : line) {
      const std::string answer = wire->Exchange(std::string(1, c), 6);
      ASSERT_TRUE(answer.rfind("##", 0) == 0 && answer.size() == 6) << c;
    }
  }
  std::string Memory() {
    EXPECT_TRUE(box->Stop());
    return test::ReadFile(imagePath());
  }
  std::string imagePath() const { return dir.File("flash.bin"); }

  // Members are destroyed in reverse order: the line goes first, then the process, and the folder
  // holding its image last.
  test::TempDir dir;
  std::unique_ptr<test::BoxsimProcess> box;
  std::unique_ptr<BoxWire> wire;
};

TEST_F(BoxsimLoaderTest, ATableLoadLandsInMemoryWithEitherFormOfAnswer) {
  const std::string data = "0123456789ABCDEF";
  for (const auto& [ack, answer] : {std::pair{"echo", "0110\r\n"}, std::pair{"hash", "##OK\r\n"}}) {
    SCOPED_TRACE(ack);
    Start({"--loader-ack", ack});
    BeginLoad();
    ASSERT_TRUE(wire->Write("*0001\n\r"));  // pages 0 and 1, not answered
    EXPECT_EQ(wire->ReadFor(100ms), "");
    // The address field 0110 is what the "echo" form sends back.
    EXPECT_EQ(wire->Exchange(Record(0x0110, data), 6), answer);
    EndLoad();
    EXPECT_EQ(Memory(), Loaded(0, 2, 0x0110, data));
  }
}

TEST_F(BoxsimLoaderTest, ALoaderHexStreamLandsInMemoryCharacterByCharacter) {
  Start({});
  BeginLoad();
  ASSERT_TRUE(wire->Write("*0202"));  // page 2; this form is answered once erased
  EXPECT_TRUE(IsGoodAnswer(wire->Read(6), "*0202"));
  const std::string data = "\x01\x02\x03\x80";
  // Address 0x0410 lies 16 bytes into page 2, the page just erased.
  SendCharacters(Record(0x0410, data, "\n"));
  SendCharacters(":00000001FF\n");  // the image's own end record
  EndLoad();
  EXPECT_EQ(Memory(), Loaded(2, 1, 0x0410, data));
}

TEST_F(BoxsimLoaderTest, ARefusedLoadChangesNothingAndTheBoxStreamsOnAfterG) {
  Start({});
  // BeginLoad would send the confirm, so the P sentence is written by hand here and followed by
  // the refusal.
  ASSERT_TRUE(wire->Write("$PQRVC,P"));
  ASSERT_TRUE(wire->Write(kRefuse));
  wire->ReadFor(100ms);
  EXPECT_EQ(wire->ReadFor(200ms), "");
  ASSERT_TRUE(wire->Write(kGo));
  EXPECT_NE(wire->ReadFor(500ms).find("$PQRVS,"), std::string::npos);
  EXPECT_EQ(Memory(), std::string(65536, kFill));
}

TEST_F(BoxsimLoaderTest, ARecordWithABadChecksumIsRefusedAndNotProgrammed) {
  Start({});
  BeginLoad();
  ASSERT_TRUE(wire->Write("*0000\n\r"));
  std::string record = Record(0x0000, "\x11\x22");
  // The third character from the end is the checksum's last digit, before "\r\n". Here the
  // checksum CB becomes CC. With other data the flip may leave the hex digits: 'A' would become
  // '@'.
  record[record.size() - 3] ^= 1;
  const std::string answer = wire->Exchange(record, 6);
  EXPECT_FALSE(IsGoodAnswer(answer, record)) << answer;
  // One refused record does not end the load: the next good one is still taken.
  EXPECT_TRUE(IsGoodAnswer(wire->Exchange(Record(0x0020, "\x33"), 6), Record(0x0020, "\x33")));
  EndLoad();
  const std::string memory = Memory();
  // Page 0 was erased, so 0xFF here means the refused bytes 11 22 were not written.
  EXPECT_EQ(memory.substr(0, 2), "\xFF\xFF");
  EXPECT_EQ(memory[0x0020], '\x33');
}

TEST_F(BoxsimLoaderTest, TakesItsTimeToEraseAndProgram) {
  Start({"--loader-ms", "150"});
  BeginLoad();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(wire->Write("*0001"));
  ASSERT_EQ(wire->Read(6, 2s).size(), 6u);
  // Two pages at 150 ms each. The clock starts before the write and only a lower bound is checked,
  // so a slow machine does not break it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "two pages";
  const auto record = std::chrono::steady_clock::now();
  ASSERT_EQ(wire->Exchange(Record(0x0000, "\x01"), 6, 2s).size(), 6u);
  EXPECT_GE(std::chrono::steady_clock::now() - record, 150ms);
}

// Each fault at the second record or character: the first is answered, the second not
// (or wrongly), and the box goes on with the third; a hang-up ends the box there.
TEST_F(BoxsimLoaderTest, FaultOptionsSpoilTheirRecordOrCharacter) {
  struct Fault {
    std::string option;
    bool characters;
  };
  const std::string records[] = {Record(0x0000, "\x01"), Record(0x0010, "\x02"), Record(0x0020, "\x03")};
  for (const Fault& fault :
       {Fault{"--loader-silent-at", false}, Fault{"--loader-wrong-at", false}, Fault{"--loader-wrong-at", true},
        Fault{"--loader-hangup-at", false}, Fault{"--loader-hangup-at", true}}) {
    SCOPED_TRACE(fault.option + (fault.characters ? " characters" : " records"));
    Start({fault.option, "2"});
    BeginLoad();
    ASSERT_TRUE(wire->Write("*0000\n\r"));
    // In character mode the three steps are the ':', '0' and '1' that open the first record, so no
    // record is ever complete.
    const std::string first = fault.characters ? records[0].substr(0, 1) : records[0];
    const std::string second = fault.characters ? records[0].substr(1, 1) : records[1];
    EXPECT_TRUE(IsGoodAnswer(wire->Exchange(first, 6), first));
    const std::string answer = wire->Exchange(second, 6, 300ms);
    if (fault.option == "--loader-hangup-at") {
      EXPECT_TRUE(wire->HungUp(3s));
      EXPECT_TRUE(box->Stop());
      const std::string memory = test::ReadFile(imagePath());
      // With whole records the first was programmed before the hang-up; with characters only ':'
      // had been accepted, leaving the page erased.
      EXPECT_EQ(memory.substr(0, 2), fault.characters ? "\xFF\xFF" : "\x01\xFF");
      EXPECT_EQ(memory[0x10], '\xFF') << "the record at the hang-up is not programmed";
      continue;
    }
    if (fault.option == "--loader-silent-at") {
      EXPECT_EQ(answer, "");
    } else {
      // A wrong answer has the full length, so it must be told by its content, not by a time-out.
      EXPECT_EQ(answer.size(), 6u);
      EXPECT_FALSE(IsGoodAnswer(answer, second)) << answer;
    }
    const std::string third = fault.characters ? records[0].substr(2, 1) : records[2];
    EXPECT_TRUE(IsGoodAnswer(wire->Exchange(third, 6), third));
  }
}

TEST_F(BoxsimLoaderTest, TheDebuggerTakingTheChipEndsTheLoad) {
  Start({"--unpaced"});
  BeginLoad();
  ASSERT_TRUE(wire->SwitchToBreak(57600).has_value());
  // The bare echo of 0x80 comes from the debugger; the loader would answer with six bytes.
  EXPECT_EQ(wire->Exchange(test::Bytes({0x80}), 1), test::Bytes({0x80}));
  ASSERT_TRUE(wire->SetRate(kRate));
  // Sentences return without a G sentence, which shows that the load is over and not merely
  // paused.
  EXPECT_NE(wire->ReadFor(500ms).find("$PQRVS,"), std::string::npos);
}

}  // namespace
