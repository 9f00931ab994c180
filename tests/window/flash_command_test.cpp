// FLASH through the program's own command against kelvane-boxsim: what the box receives,
// what the user is shown and what the window is left with, for each way a load can end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "flash/hex_record.h"
#include "flash/image_messages.h"
#include "support/flash_box.h"
#include "support/flash_images.h"
#include "support/frame_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::MessageResult;

const std::string kP = "$PQRVC,P";
const std::string kG = "$PQRVC,G";
const std::string kConfirm("YY\0\0", 4);
const std::string kRefuse("NN\0\0", 4);
const std::string kEnd(":00000001FF\r\n\0\0", 15);
constexpr char kLoading[] = "Loading FLASH...";

// The records of 16 bytes a table of 8-byte lines becomes, from `address`.
std::string Records16(int address, const test::Bytes& bytes, std::size_t count) {
  std::string records;
  for (std::size_t r = 0; r < count; ++r) {
    DumpBlock block;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(16 * r), 16, block.begin());
    records += FormatDumpRecord(static_cast<std::uint16_t>(address + 16 * r), block) + "\r\n";
  }
  return records;
}

// The lines after the header of a loader hex image as the box receives them: LF without
// its CR.
std::string LinesAsSent(const std::string& image) {
  std::string lines;
  for (const char c : image.substr(image.find('\n') + 1)) {
    if (c != '\r') lines += c;
  }
  return lines;
}

// The sample memory with [from, to) erased and `bytes` programmed at `address`.
test::Bytes Loaded(std::size_t from, std::size_t to, std::size_t address, const test::Bytes& bytes) {
  test::Bytes memory = test::SampleProgramMemory();
  std::fill(memory.begin() + static_cast<std::ptrdiff_t>(from), memory.begin() + static_cast<std::ptrdiff_t>(to), 0xFF);
  std::copy(bytes.begin(), bytes.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
  return memory;
}

class FlashCommandTest : public test::FrameTest {
 protected:
  // CONNECT to `box` as COM8: at 9600 baud.
  void ConnectTo(test::FlashBox& box) {
    ASSERT_TRUE(box.started());
    WriteSettingsFile("[Ports]\nCOM8=" + box.devicePath() + "\n");
    CMainFrame& f = Start();
    f.m_strPortName = "COM8:";
    f.m_nBaudRate = 9600;
    shell.SendCommand(res::kCmdConnect);
    ASSERT_TRUE(f.m_bConnected) << testing::PrintToString(Texts());
  }
  // FLASH with the file `image` holds, answering the questions with `answers`.
  void Flash(const std::string& image, std::initializer_list<MessageResult> answers) {
    test::WriteTextFile(dir.File("image.txt"), image);
    FlashFile(dir.File("image.txt"), answers);
  }
  void FlashFile(const std::string& path, std::initializer_list<MessageResult> answers) {
    shell.messages.clear();
    shell.titles.clear();
    shell.AnswerFileDialog({true, path});
    shell.AnswerQuestions(answers);
    shell.onMessageBox = [this](const test::MessageRecord& m) {
      busyAtEveryMessage &= frame->m_bPortBusy == 1;
      // The user reads these while the box takes what was sent: the erases, and the bytes
      // sent before the line changes to the debugger's rate (which a pseudo-terminal does
      // not carry with them).
      if (m.text == "Memory Erased? " || m.text == "Send Flash Data?" || m.text == "about to load flash") {
        std::this_thread::sleep_for(100ms);
      }
    };
    const auto start = std::chrono::steady_clock::now();
    shell.SendCommand(res::kCmdFlash);
    took = std::chrono::steady_clock::now() - start;
    shell.onMessageBox = nullptr;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : shell.messages) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
  // What the box received after the G sentence of CONNECT, once it has ended.
  static std::string ReceivedByLoad(test::FlashBox& box) {
    // The box has taken the last bytes once its log has stopped growing for a while.
    std::size_t logged = box.Received().size();
    for (int quiet = 0, rounds = 0; quiet < 5 && rounds < 100; ++rounds) {
      std::this_thread::sleep_for(20ms);
      const std::size_t now = box.Received().size();
      quiet = now == logged ? quiet + 1 : 0;
      logged = now;
    }
    EXPECT_TRUE(box.process->Stop());
    const std::string received = box.Received();
    EXPECT_EQ(received.substr(0, kG.size()), kG);
    return received.substr(kG.size());
  }

  bool busyAtEveryMessage = true;
  std::chrono::steady_clock::duration took{};
};

TEST_F(FlashCommandTest, NoAtTheFirstQuestionSendsThePSentenceTheRefuseBytesAndG) {
  test::FlashBox box;
  ConnectTo(box);
  const std::string title = shell.title;
  Flash(test::TableImage(0x1000, 8, 4), {MessageResult::No});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Status: Are you sure you want to  Flash Data?"}));
  EXPECT_TRUE(busyAtEveryMessage);
  EXPECT_EQ(frame->m_bPortBusy, 0);
  // As after a whole load: the box's status text.
  EXPECT_NE(shell.title, title);
  EXPECT_EQ(shell.title, frame->m_strBoxStatus);
  EXPECT_EQ(ReceivedByLoad(box), kP + kRefuse + kG);
}

TEST_F(FlashCommandTest, CancelAtTheFileDialogOpensNothingAndSendsNothing) {
  test::FlashBox box;
  ConnectTo(box);
  // Even a file of the dialog's initial name is not opened after Cancel.
  test::WriteTextFile(dir.File("*.txt"), test::TableImage(0x1000, 8, 4));
  shell.messages.clear();
  const int repaints = shell.repaints;
  shell.SendCommand(res::kCmdFlash);
  ASSERT_EQ(shell.fileDialogs.size(), 1u);
  EXPECT_FALSE(shell.fileDialogs[0].save);
  EXPECT_EQ(shell.fileDialogs[0].defaultExtension, "txt");
  EXPECT_EQ(shell.fileDialogs[0].initialName, "*.txt");
  EXPECT_EQ(shell.fileDialogs[0].filter, "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: Could not Open File"}));
  EXPECT_EQ(frame->m_bPortBusy, 0);
  EXPECT_GT(shell.repaints, repaints);
  EXPECT_TRUE(frame->m_bRedrawBackground);
  EXPECT_EQ(ReceivedByLoad(box), "");
}

TEST_F(FlashCommandTest, WithoutAnOpenPortItSaysSoOnceAndAsksNothing) {
  Start();
  shell.SendCommand(res::kCmdFlash);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: Not connected: CONNECT to the box before FLASH"}));
  EXPECT_TRUE(shell.fileDialogs.empty());
  EXPECT_EQ(frame->m_bPortBusy, 0);
}

TEST_F(FlashCommandTest, ATableImageIsErasedSentRecordByRecordAndEnded) {
  test::FlashBox box;
  ConnectTo(box);
  std::vector<int> progress;
  shell.onRepaint = [&] {
    if (!frame->m_bRedrawBackground) progress.push_back(frame->m_nGrid[0][8] / 20);
  };
  Flash(test::TableImage(0x1000, 8, 4), {MessageResult::Yes, MessageResult::Ok});
  shell.onRepaint = nullptr;
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"Status: Are you sure you want to  Flash Data?", "Status: about to load flash",
                                      "Status: Send Flash Data?", "Status: Loaded Flash: bytes =32"}));
  EXPECT_TRUE(busyAtEveryMessage);
  EXPECT_EQ(frame->m_bPortBusy, 0);
  EXPECT_EQ(shell.titles, (std::vector<std::string>{kLoading, frame->m_strBoxStatus}));
  // After each record sent, the next one's address: 1010, then 1020.
  EXPECT_EQ(progress, (std::vector<int>{2, 3}));
  for (int cell = 0; cell < 10; ++cell) EXPECT_EQ(frame->m_nGrid[0][cell], 260) << cell;
  EXPECT_TRUE(frame->m_bRedrawBackground);

  const test::Bytes bytes = test::TableImageBytes(8, 4);
  EXPECT_EQ(ReceivedByLoad(box), kP + kConfirm + "*0808\n\r" + Records16(0x1000, bytes, 2) + kEnd + kG);
  EXPECT_EQ(test::MemoryOf(box), Loaded(0x1000, 0x1200, 0x1000, bytes));
}

TEST_F(FlashCommandTest, ALoaderHexImageGoesCharacterByCharacterAfterTheAnsweredErase) {
  // A box that erases quickly, and one still erasing when the user has read "Memory Erased? ".
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--loader-ms", "200"}}) {
    SCOPED_TRACE(options.empty() ? "quick erase" : "slow erase");
    test::FlashBox box(options);
    ConnectTo(box);
    const std::string image = test::LoaderHexImage("0809", 0x1000, 3);
    Flash(image, {MessageResult::Yes, MessageResult::Ok, MessageResult::Yes});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Status: Are you sure you want to  Flash Data?",
                                                 "Status: about to load flash", "Status: Erase and Flash Data?",
                                                 "Status: Memory Erased? ", "Status: Loaded Flash: bytes =48"}));
    // Each line as read, its own end record too, then the end record.
    std::string sent = kP + kConfirm + "*0809";
    sent.append(LinesAsSent(image)).append(kEnd).append(kG);
    EXPECT_EQ(ReceivedByLoad(box), sent);
    const test::Bytes expected = test::ReadBySrecord(dir, image, 0x1000, 48);
    ASSERT_EQ(expected.size(), 48u);
    EXPECT_EQ(test::MemoryOf(box), Loaded(0x1000, 0x1400, 0x1000, expected));
    Close();
  }
}

// Every failure with what follows it: what the box still receives, then the G sentence at
// the line's own rate, so that it streams again; the title put back as after a whole load;
// and the port no longer busy.
TEST_F(FlashCommandTest, EachFailureEndsTheLoadAsItShould) {
  const std::string table = test::TableImage(0x1000, 8, 6);
  const test::Bytes tableBytes = test::TableImageBytes(8, 6);
  const std::string loaderHex = test::LoaderHexImage("0808", 0x1000, 2);
  const std::string head = kP + kConfirm;
  const std::string tableHead = head + "*0808\n\r";
  const MessageResult yes = MessageResult::Yes, no = MessageResult::No, ok = MessageResult::Ok;
  const struct {
    const char* what;
    std::string image;
    std::vector<std::string> boxOptions;
    std::initializer_list<MessageResult> answers;
    std::vector<std::string> lastTexts;
    std::string received;  // after CONNECT's G sentence, up to the last G; empty: not compared (the debugger's)
  } cases[] = {
      {"a record unanswered",
       table,
       {"--loader-silent-at", "2"},
       {yes, ok},
       {"Error: Error Writing to device"},
       tableHead + Records16(0x1000, tableBytes, 2)},
      {"a record answered wrong",
       table,
       {"--loader-wrong-at", "1"},
       {yes, ok},
       {"Error: Error Writing to device"},
       tableHead + Records16(0x1000, tableBytes, 1)},
      {"a character unanswered",
       loaderHex,
       {"--loader-silent-at", "5"},
       {yes, ok, yes},
       {"Status: Memory Erased? ", "Error: Error Writing to device"},
       head + "*0808" + ":1010"},
      {"the erase unanswered",
       "[TABLE][1000][8][6][INTELHEX]0808\n",
       {"--loader-ms", "3000"},
       {yes, ok, yes},
       {"Status: Erase and Flash Data?", "Error: Error Writing to device"},
       tableHead + "*0808"},
      {"No at the loader's erase", loaderHex, {}, {yes, ok, no}, {"Status: Erase and Flash Data?"}, head},
      {"No at the debugger's erase",
       "[QRVFLASH]\r\n:00000001FF\r\n",
       {},
       {yes, ok, no},
       {"Status: Erase and Flash Data?", "Error: Error in FLASH init"},
       head},
      {"a debugger that does not answer",
       "[QRVFLASH]\r\n:00000001FF\r\n",
       {"--ocd-silent"},
       {yes, ok, yes},
       {"Error: Error Reading data - check FLASH cable", "Error: Error in FLASH init"},
       ""},
      // Debug entry takes 8 exchanges, the erase 5, its poll 1, the unlock 4: the 19th is the first write.
      {"a program write that fails",
       "[QRVFLASH]\r\n:0400100001020304E2\r\n:00000001FF\r\n",
       {"--erase-ms", "0", "--ocd-short-at", "19"},
       {yes, ok, yes},
       {"Status: Flash Memory Erased", "Error: Error writing data - check FLASH cable"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FlashBox box(c.boxOptions);
    ConnectTo(box);
    Flash(c.image, c.answers);
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), c.lastTexts.size());
    EXPECT_EQ(std::vector<std::string>(texts.end() - static_cast<std::ptrdiff_t>(c.lastTexts.size()), texts.end()),
              c.lastTexts);
    EXPECT_TRUE(busyAtEveryMessage);
    EXPECT_EQ(frame->m_bPortBusy, 0);
    EXPECT_EQ(shell.title, frame->m_strBoxStatus);
    EXPECT_NE(shell.title, kLoading);
    // A box that stops answering ends the load within the bound of its answer.
    EXPECT_LT(took, 8s);
    const std::string received = ReceivedByLoad(box);
    if (!c.received.empty()) {
      EXPECT_EQ(received, c.received + kG);
    }
    ASSERT_GE(received.size(), kG.size());
    EXPECT_EQ(received.substr(received.size() - kG.size()), kG);
    EXPECT_EQ(received.find(kEnd), std::string::npos) << "no end record after a failure";
    // CONNECT's G and the load's, each where the box reads it.
    const std::string events = box.Events();
    EXPECT_EQ(events.substr(events.rfind("command ")), "command G at 9600 baud\n") << events;
    Close();
  }
}

// The box reads the G sentence only at its own rate: after a debugger link that failed, the
// line goes back to it first.
TEST_F(FlashCommandTest, AfterAFailedDebuggerLinkTheGSentenceGoesOutAtTheLinesRate) {
  test::FlashBox box({"--ocd-silent"});
  ConnectTo(box);
  Flash("[QRVFLASH]\r\n:00000001FF\r\n", {MessageResult::Yes, MessageResult::Ok, MessageResult::Yes});
  EXPECT_EQ(Texts().back(), "Error: Error in FLASH init");
  Close();
  ASSERT_TRUE(box.process->Stop());
  const std::string events = box.Events();
  const std::size_t link = events.find("line at 57600 baud\n");
  ASSERT_NE(link, std::string::npos) << events;
  EXPECT_EQ(events.substr(link), "line at 57600 baud\nline at 9600 baud\ncommand G at 9600 baud\n");
}

// The edge cases that catch real faults, each a whole load that ends normally.
TEST_F(FlashCommandTest, EdgeCasesOfTheImageKinds) {
  const MessageResult yes = MessageResult::Yes, ok = MessageResult::Ok;
  const std::string loaderHex = test::LoaderHexImage("0808", 0x1000, 2);
  const std::string loaderHexLines = LinesAsSent(loaderHex);
  const test::Bytes odd = test::TableImageBytes(8, 3);
  const struct {
    const char* what;
    std::string image;
    std::initializer_list<MessageResult> answers;
    std::string loadedText;
    std::string received;  // after the confirm bytes; empty: not compared
  } cases[] = {
      {"a first line with no tag and nothing more", "no tag at all\r\n", {yes, ok}, "Loaded Flash: bytes =0", kG},
      {"an empty file", "", {yes, ok}, "Loaded Flash: bytes =0", kG},
      {"an odd number of table lines: the last is counted, never sent",
       test::TableImage(0x1000, 8, 3),
       {yes, ok},
       "Loaded Flash: bytes =24",
       "*0808\n\r" + Records16(0x1000, odd, 1) + kEnd + kG},
      {"a table header with blanks between its fields",
       "[TABLE][1000] [8] [2]\r\n;\r\ndb 'ABCDEFGH'\r\ndb 'IJKLMNOP'\r\n",
       {yes, ok},
       "Loaded Flash: bytes =16",
       "*0808\n\r:101000004142434445464748494A4B4C4D4E4F5058\r\n" + kEnd + kG},
      {"a loader hex image ending in its own end record, then a blank line",
       loaderHex + "\r\n",
       {yes, ok, yes},
       "Loaded Flash: bytes =32",
       "*0808" + loaderHexLines + kEnd + kG},
      {"a last line without its line end",
       loaderHex.substr(0, loaderHex.size() - 2),
       {yes, ok, yes},
       "Loaded Flash: bytes =32",
       "*0808" + loaderHexLines + kEnd + kG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FlashBox box;
    ConnectTo(box);
    Flash(c.image, c.answers);
    ASSERT_FALSE(shell.messages.empty());
    EXPECT_EQ(Texts().back(), "Status: " + c.loadedText);
    EXPECT_EQ(shell.titles, (std::vector<std::string>{kLoading, frame->m_strBoxStatus}));
    EXPECT_EQ(ReceivedByLoad(box), kP + kConfirm + c.received);
    Close();
  }
}

// A debugger image of its end record alone: erased, locked again, the CRC shown and checked.
TEST_F(FlashCommandTest, ADebuggerImageOfItsEndRecordOnlyLeavesTheFlashErased) {
  test::FlashBox box({"--unpaced"});
  ConnectTo(box);
  Flash("[QRVFLASH]\r\n\r\n:00000001FF\r\n", {MessageResult::Yes, MessageResult::Ok, MessageResult::Yes});
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 8u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[2], "Status: Erase and Flash Data?");
  EXPECT_EQ(texts[3], "Status: OCD VERSION: 1.2");
  EXPECT_EQ(texts[4], "Status: Flash Memory Erased");
  EXPECT_EQ(texts[5].rfind("Status: FLASH CRC: ", 0), 0u);
  EXPECT_EQ(texts[6], "Status: The load is verified: the FLASH CRC matches the image (program memory of 64 KB)");
  EXPECT_EQ(texts[7], "Status: Loaded Flash: bytes =0");
  EXPECT_TRUE(box.process->Stop());
  EXPECT_EQ(test::MemoryOf(box), test::Bytes(0x10000, 0xFF));
}

// A file that would leave the box erased, half written or wrapped past FFFF, or that is no
// file at all, is refused before the first question: nothing reaches the box.
TEST_F(FlashCommandTest, BadImagesAreRefusedBeforeAnythingIsSent) {
  for (const test::BadImage& bad : test::BadImages()) {
    SCOPED_TRACE(bad.name);
    test::FlashBox box;
    ConnectTo(box);
    const std::string title = shell.title;
    const std::string path = test::MakeBadImage(dir, bad);
    ASSERT_FALSE(path.empty());
    FlashFile(path, {});
    EXPECT_EQ(Texts(), std::vector<std::string>{"Error: " + bad.error});
    // Refused from what the file system says or from text already in memory.
    EXPECT_LT(took, 1s);
    EXPECT_EQ(frame->m_bPortBusy, 0);
    EXPECT_EQ(shell.title, title);
    EXPECT_EQ(ReceivedByLoad(box), "");
    EXPECT_TRUE(test::MemoryOf(box) == box.memory);
    Close();
  }
}

// The verdict on what the chip kept: a record beyond its flash is lost, and a flash of a size
// the chip family does not have gives a CRC that matches no copy of the image.
TEST_F(FlashCommandTest, TheVerdictSaysWhenTheChipDidNotKeepTheImage) {
  const struct {
    std::vector<std::string> boxOptions;
    std::string verdict;
  } cases[] = {
      {{}, "Status: The load is verified: the FLASH CRC matches the image (program memory of 64 KB)"},
      {{"--flash-size", "32768"},
       "Error: The load is not verified: the image reaches past the program memory of 32 KB"},
      {{"--flash-size", "36864"}, "Error: The load is not verified: the FLASH CRC does not match the image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verdict);
    std::vector<std::string> options = c.boxOptions;
    options.push_back("--unpaced");
    test::FlashBox box(options);
    ConnectTo(box);
    // Written twice, a byte keeps the bits both clear: 0xF0 then 0x3C leave 0x30.
    Flash("[QRVFLASH]\r\n:0400100001020304E2\r\n:01900000F07F\r\n:019000003C33\r\n:00000001FF\r\n",
          {MessageResult::Yes, MessageResult::Ok, MessageResult::Yes});
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], c.verdict);
    EXPECT_EQ(texts.back(), "Status: Loaded Flash: bytes =6");
    Close();
  }
}

// A chip of 8 KB reads 0xFF past its memory, so its dump covers 64 KB with only 0xFF past
// 8 KB: loaded back onto that chip it is verified for 8 KB. An image with data past 8 KB is
// not, however its first 8 KB match.
TEST_F(FlashCommandTest, ADumpOfASmallChipLoadsBackVerifiedForItsSize) {
  const std::string dump = dir.File("dump.hex");
  {
    test::FlashBox source({"--unpaced", "--flash-size", "8192"});
    ConnectTo(source);
    shell.AnswerFileDialog({true, dump});
    shell.AnswerQuestions({MessageResult::Yes});
    shell.SendCommand(res::kCmdSave);
    ASSERT_EQ(Texts().back(), "Status: The dump matches the FLASH CRC (program memory of 8 KB)");
    Close();
  }
  test::Bytes sixteen = test::SampleProgramMemory();
  std::fill(sixteen.begin() + 0x4000, sixteen.end(), 0xFF);
  const struct {
    const char* what;
    std::string image;
    std::string verdict;
  } cases[] = {
      {"the dump", test::ReadWholeFile(dump),
       "Status: The load is verified: the FLASH CRC matches the image (program memory of 8 KB)"},
      {"an image of 16 KB", test::WholeDump(sixteen),
       "Error: The load is not verified: the image reaches past the program memory of 8 KB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FlashBox target({"--unpaced", "--flash-size", "8192"});
    ConnectTo(target);
    Flash(c.image, {MessageResult::Yes, MessageResult::Ok, MessageResult::Yes});
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], c.verdict);
    EXPECT_EQ(texts.back(), "Status: Loaded Flash: bytes =65536");
    ASSERT_TRUE(target.process->Stop());
    const test::Bytes memory = test::MemoryOf(target);
    EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 0x2000, test::SampleProgramMemory().begin()));
    Close();
  }
}

// The progress row shows the address of the line being sent.
TEST_F(FlashCommandTest, TheProgressRowShowsTheAddressBeingSent) {
  test::FlashBox box;
  ConnectTo(box);
  std::vector<std::int32_t> row;
  shell.onRepaint = [&] {
    if (!frame->m_bRedrawBackground && row.empty()) row.assign(frame->m_nGrid[0], frame->m_nGrid[0] + 11);
  };
  Flash("[INTELHEX]0909\r\n:0212AB00A1B2EE\r\n", {MessageResult::Yes, MessageResult::Ok, MessageResult::Yes});
  shell.onRepaint = nullptr;
  ASSERT_EQ(row.size(), 11u);
  EXPECT_EQ(std::vector<std::int32_t>(row.begin(), row.begin() + 10),
            (std::vector<std::int32_t>{380, 500, 280, 640, 420, 0, 40, 60, 280, 300}));
}

}  // namespace
