// The fault matrix: the whole window on the scripted shell, connected through a real
// pseudo-terminal to kelvane-boxsim, while each thing that goes wrong on a boat goes wrong.
// Every row says what the user is doing, what fails, the messages the user then sees and
// what is left behind; every row ends with the port usable again (a CONNECT to close it if
// it is still open, one to open it) and its files well-formed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "flash/hex_record.h"
#include "flash/ocd_link.h"
#include "flash/program_crc.h"
#include "support/capture_log_check.h"
#include "support/flash_box.h"
#include "support/flash_images.h"
#include "support/frame_fixture.h"

namespace {

using namespace std::chrono_literals;

// What the user is doing when it goes wrong.
enum class Work {
  Stream,  // watching the readings
  Record,  // recording them into a capture log
  Save,    // dumping the flash into a ".hex" file
  Flash,   // loading an image into the box
};

// The image a FLASH row loads.
enum class Image { None, Table, LoaderHex, Debugger };

// What goes wrong, beyond what the box's own options make it do.
enum class Fault {
  None,
  KillBox,   // the box loses its power once `at` blocks (or dump records) are through
  Unplug,    // the USB adapter is pulled (the device goes and its node with it) after `at` blocks
  FullDisk,  // the files may grow to `at` bytes
};

// How the port is shown to be usable afterwards.
enum class Then {
  SameBox,  // the same box, its stream back at the line's rate
  NewBox,   // a healthy box plugged in where the faulty or dead one was
};

constexpr int kWholeDump = 4096;
constexpr int kDebugEntry = 8;  // exchanges before the first block read

struct Row {
  const char* name;
  std::vector<std::string> box = {};  // kelvane-boxsim's options
  Work work;
  Fault fault = Fault::None;
  long at = 0;
  // The message boxes from the start of the work, "Caption: text"; "{crc}" and "{verdict}"
  // stand for the chip's CRC and the check of the dump against it.
  std::vector<std::string> messages = {};
  bool connectedAfter = true;
  Then then = Then::SameBox;
  int lineRate = 19200;
  // Save: the dump is kept, whole; else no file is left.
  bool dumpKept = false;
  Image image = Image::None;
  // The fault kelvane-boxsim's debugger makes, as its event log names it: the exchange it
  // lands on, counted from the sync, and the bytes of that exchange's command (the start of
  // them). Empty: it makes none.
  std::string debuggerFault = {};
};

const std::string kTxt = "Status: File type: .txt";
const std::string kHex = "Status: File type: .hex";
const std::string kAsk = "Status: Save Flash Data?";
const std::string kVersion = "Status: OCD VERSION: 1.2";
const std::string kCrc = "Status: {crc}";
const std::string kVerdict = "Status: {verdict}";
const std::string kReadingData = "Error: Error Reading data - check FLASH cable";
const std::string kReadingBlock = "Error: Error Reading FLASH data - check FLASH cable";
const std::string kReadingCrc = "Error: Error Reading CRC data - check FLASH cable";
const std::string kWriteFailed = "Error: Error Writing to file";
const std::vector<std::string> kSaveStart = {kHex, kAsk, kVersion};
const std::string kSure = "Status: Are you sure you want to  Flash Data?";
const std::string kAbout = "Status: about to load flash";
const std::string kSend = "Status: Send Flash Data?";
const std::string kEraseAsk = "Status: Erase and Flash Data?";
const std::string kErasedAsk = "Status: Memory Erased? ";
const std::string kErased = "Status: Flash Memory Erased";
const std::string kToDevice = "Error: Error Writing to device";
const std::string kInit = "Error: Error in FLASH init";
const std::string kController = "Error: Error writing FLASH Controller - check FLASH cable";
const std::string kEraseWait = "Error: Error waiting for FLASH Erase - check FLASH cable";
const std::string kWritingData = "Error: Error writing data - check FLASH cable";
const std::string kLoadVerified =
    "Status: The load is verified: the FLASH CRC matches the image (program memory of 64 KB)";
const std::string kLoadedAll = "Status: Loaded Flash: bytes =64";
const std::vector<std::string> kTableStart = {kSure, kAbout, kSend};
const std::vector<std::string> kLoaderHexStart = {kSure, kAbout, kEraseAsk, kErasedAsk};
const std::vector<std::string> kDebuggerStart = {kSure, kAbout, kEraseAsk, kVersion};
const std::vector<std::string> kDebuggerErased = {kSure, kAbout, kEraseAsk, kVersion, kErased};
constexpr int kDebuggerRecords = 4;
// Debug entry, then the controller set up, unlocked, erased, polled once and unlocked again.
constexpr int kBeforeFirstWrite = kDebugEntry + 10;

std::vector<std::string> Append(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}
std::vector<std::string> SaveStartThen(const std::vector<std::string>& tail) {
  return Append(kSaveStart, tail);
}

// A debugger that answers one byte short at exchange `exchange`.
std::vector<std::string> ShortAt(long exchange) {
  return {"--unpaced", "--ocd-short-at", std::to_string(exchange)};
}

std::string ShortFault(long exchange, const std::string& command) {
  return "exchange " + std::to_string(exchange) + " answered one byte short: " + command;
}

// SAVE against a debugger one byte short at exchange `exchange`, whose command starts with
// `command`; `kept` when the dump is whole and confirmed, and so kept.
Row SaveShortAt(const char* name, long exchange, const std::string& command, std::vector<std::string> messages,
                bool kept = false) {
  return {.name = name,
          .box = ShortAt(exchange),
          .work = Work::Save,
          .messages = std::move(messages),
          .dumpKept = kept,
          .debuggerFault = ShortFault(exchange, command)};
}
// FLASH of the debugger image against a debugger one byte short at exchange `exchange`.
Row FlashShortAt(const char* name, long exchange, const std::string& command, std::vector<std::string> messages) {
  std::vector<std::string> box = ShortAt(exchange);
  box.insert(box.end(), {"--erase-ms", "0"});
  return {.name = name,
          .box = box,
          .work = Work::Flash,
          .messages = std::move(messages),
          .image = Image::Debugger,
          .debuggerFault = ShortFault(exchange, command)};
}
// FLASH through the box's loader; a box that hangs up leaves the line lost.
Row LoaderRow(const char* name, std::vector<std::string> box, Image image, std::vector<std::string> messages) {
  const bool hangsUp = box.front() == "--loader-hangup-at";
  return {.name = name,
          .box = std::move(box),
          .work = Work::Flash,
          .messages = std::move(messages),
          .connectedAfter = !hangsUp,
          .then = hangsUp ? Then::NewBox : Then::SameBox,
          .image = image};
}
// A box whose line goes wrong while the user records.
Row RecordRow(const char* name, std::vector<std::string> box, bool connectedAfter, int lineRate = 19200) {
  return {.name = name,
          .box = std::move(box),
          .work = Work::Record,
          .messages = {kTxt},
          .connectedAfter = connectedAfter,
          .then = Then::NewBox,
          .lineRate = lineRate};
}

const std::vector<std::string> kNoEntry = {kHex, kAsk, kReadingData};

const Row kRows[] = {
    // The line goes away.
    {.name = "HangUpWhileStreaming",
     .box = {"--hangup-after", "0.8"},
     .work = Work::Stream,
     .connectedAfter = false,
     .then = Then::NewBox},
    RecordRow("HangUpWhileRecording", {"--hangup-after", "1.2"}, false),
    {.name = "HangUpDuringSave",
     .box = {"--unpaced"},
     .work = Work::Save,
     .fault = Fault::KillBox,
     .at = 100,
     .messages = SaveStartThen({kReadingBlock}),
     .connectedAfter = false,
     .then = Then::NewBox},
    {.name = "AdapterPulledWhileRecording",
     .work = Work::Record,
     .fault = Fault::Unplug,
     .at = 3,
     .messages = {kTxt},
     .connectedAfter = false,
     .then = Then::NewBox},
    // The box stops answering, or what comes is not what it sent.
    RecordRow("BoxGoesSilent", {"--silent"}, true),
    RecordRow("GarbageOnTheLine", {"--noise", "5"}, true),
    RecordRow("BinaryNoiseOnTheLine", {"--noise", "100"}, true),
    // The box at four times the rate the program listens at: nothing but garbage comes.
    RecordRow("WrongBaudRate", {"--send-baud", "19200", "--noise", "100"}, true, 4800),
    // The debugger link, at SAVE.
    {.name = "DebuggerSilent", .box = {"--unpaced", "--ocd-silent"}, .work = Work::Save, .messages = kNoEntry},
    {.name = "DebuggerBadStatus",
     .box = {"--unpaced", "--ocd-bad-status"},
     .work = Work::Save,
     .messages = {kHex, kAsk, "Error: Error Reading OCD Status - check FLASH cable"},
     .debuggerFault = "exchange 5 answered a wrong status: 05"},
    SaveShortAt("ShortAtSync", 1, "80", kNoEntry),
    SaveShortAt("ShortAtControlRead", 2, "05", kNoEntry),
    SaveShortAt("ShortAtControlReadAgain", 3, "05", kNoEntry),
    SaveShortAt("ShortAtEnterDebugMode", 4, "04 80", kNoEntry),
    SaveShortAt("ShortAtStatusCheck", 5, "05", kNoEntry),
    SaveShortAt("ShortAtChipReset", 6, "04 81", kNoEntry),
    SaveShortAt("ShortAtControlAfterReset", 7, "05", kNoEntry),
    SaveShortAt("ShortAtRevision", 8, "00", kNoEntry),
    SaveShortAt("ShortAtFirstBlock", kDebugEntry + 1, "0B 00 00 00 10", SaveStartThen({kReadingBlock})),
    SaveShortAt("ShortAtLastBlock", kDebugEntry + kWholeDump, "0B FF F0 00 10", SaveStartThen({kReadingBlock})),
    // The lock's outcome is not looked at: its answer's missing byte is missed by no one.
    SaveShortAt("ShortAtLockAfterSave", kDebugEntry + kWholeDump + 1, "08 0F F8 01 00", SaveStartThen({kCrc, kVerdict}),
                true),
    SaveShortAt("ShortAtCrcAfterSave", kDebugEntry + kWholeDump + 2, "0E", SaveStartThen({kReadingCrc})),
    SaveShortAt("ShortAtControlReadAfterSave", kDebugEntry + kWholeDump + 3, "05",
                SaveStartThen({kCrc, kVerdict, kReadingData})),
    // Leaving debug mode reads back one byte of its two-byte echo: one short still brings it.
    SaveShortAt("ShortAtLeaveAfterSave", kDebugEntry + kWholeDump + 4, "04 00", SaveStartThen({kCrc, kVerdict}), true),
    // The disk fills up.
    {.name = "FullDiskWhileRecording",
     .work = Work::Record,
     .fault = Fault::FullDisk,
     .at = 1500,
     .messages = {kTxt, kWriteFailed}},
    {.name = "FullDiskDuringSave",
     .box = {"--unpaced"},
     .work = Work::Save,
     .fault = Fault::FullDisk,
     .at = 12 + 21 * 45 + 20,
     .messages = SaveStartThen({kWriteFailed})},
    // FLASH through the box's loader: a hang-up, a wrong and a missing answer on each path.
    LoaderRow("HangUpDuringTableFlash", {"--loader-hangup-at", "2"}, Image::Table, Append(kTableStart, {kToDevice})),
    LoaderRow("HangUpDuringLoaderHexFlash", {"--loader-hangup-at", "5"}, Image::LoaderHex,
              Append(kLoaderHexStart, {kToDevice})),
    LoaderRow("LoaderWrongAnswerToARecord", {"--loader-wrong-at", "2"}, Image::Table, Append(kTableStart, {kToDevice})),
    LoaderRow("LoaderNoAnswerToARecord", {"--loader-silent-at", "2"}, Image::Table, Append(kTableStart, {kToDevice})),
    LoaderRow("LoaderWrongAnswerToACharacter", {"--loader-wrong-at", "5"}, Image::LoaderHex,
              Append(kLoaderHexStart, {kToDevice})),
    LoaderRow("LoaderNoAnswerToACharacter", {"--loader-silent-at", "5"}, Image::LoaderHex,
              Append(kLoaderHexStart, {kToDevice})),
    // FLASH through the debugger: a hang-up, an erase that never ends, and an answer short at
    // each exchange of the erase and unlock, the writes and the closing.
    {.name = "HangUpDuringDebuggerFlash",
     .box = {"--unpaced", "--erase-ms", "0"},
     .work = Work::Flash,
     .fault = Fault::KillBox,
     .at = 2,
     .messages = Append(kDebuggerErased, {kWritingData}),
     .connectedAfter = false,
     .then = Then::NewBox,
     .image = Image::Debugger},
    {.name = "EraseThatNeverEnds",
     .box = {"--unpaced", "--ocd-endless-erase"},
     .work = Work::Flash,
     .messages = Append(kDebuggerStart, {kEraseWait, kInit}),
     .image = Image::Debugger},
    FlashShortAt("FlashShortAtSync", 1, "80", {kSure, kAbout, kEraseAsk, kReadingData, kInit}),
    FlashShortAt("FlashShortAtControllerSetUp", kDebugEntry + 1, "08 0F F8 04 00 00 48 00",
                 Append(kDebuggerStart, {kController, kInit})),
    FlashShortAt("FlashShortAtLock", kDebugEntry + 2, "08 0F F8 01 00", Append(kDebuggerStart, {kController, kInit})),
    FlashShortAt("FlashShortAtFirstUnlock", kDebugEntry + 3, "08 0F F8 01 73",
                 Append(kDebuggerStart, {kController, kInit})),
    FlashShortAt("FlashShortAtSecondUnlock", kDebugEntry + 4, "08 0F F8 01 8C",
                 Append(kDebuggerStart, {kController, kInit})),
    FlashShortAt("FlashShortAtMassErase", kDebugEntry + 5, "08 0F F8 01 63",
                 Append(kDebuggerStart, {kController, kInit})),
    FlashShortAt("FlashShortAtErasePoll", kDebugEntry + 6, "09 0F F8 01", Append(kDebuggerStart, {kEraseWait, kInit})),
    FlashShortAt("FlashShortAtControllerSetUpAgain", kDebugEntry + 7, "08 0F F8 04 00 00 48 00",
                 Append(kDebuggerErased, {kController, kInit})),
    FlashShortAt("FlashShortAtLockAgain", kDebugEntry + 8, "08 0F F8 01 00",
                 Append(kDebuggerErased, {kController, kInit})),
    FlashShortAt("FlashShortAtFirstUnlockAgain", kDebugEntry + 9, "08 0F F8 01 73",
                 Append(kDebuggerErased, {kController, kInit})),
    FlashShortAt("FlashShortAtSecondUnlockAgain", kDebugEntry + 10, "08 0F F8 01 8C",
                 Append(kDebuggerErased, {kController, kInit})),
    FlashShortAt("FlashShortAtFirstWrite", kBeforeFirstWrite + 1, "0A 20 00 00 10",
                 Append(kDebuggerErased, {kWritingData})),
    FlashShortAt("FlashShortAtLastWrite", kBeforeFirstWrite + kDebuggerRecords, "0A 20 30 00 10",
                 Append(kDebuggerErased, {kWritingData})),
    FlashShortAt("FlashShortAtLockAfterFlash", kBeforeFirstWrite + kDebuggerRecords + 1, "08 0F F8 01 00",
                 Append(kDebuggerErased, {kWritingData, kLoadedAll})),
    FlashShortAt("FlashShortAtCrcAfterFlash", kBeforeFirstWrite + kDebuggerRecords + 2, "0E",
                 Append(kDebuggerErased, {"Error: Error getting CRC - check FLASH cable", kLoadedAll})),
    // Leaving debug mode is not looked at.
    FlashShortAt("FlashShortAtLeaveAfterFlash", kBeforeFirstWrite + kDebuggerRecords + 3, "04 00",
                 Append(kDebuggerErased, {kCrc, kLoadVerified, kLoadedAll})),
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class FaultMatrixTest : public test::FrameTest, public ::testing::WithParamInterface<Row> {
 protected:
  std::string link() const { return dir.File("COM8"); }
  std::string log() const { return dir.File("capture.txt"); }
  std::string dump() const { return dir.File("dump.hex"); }

  void PlugInBox(const std::vector<std::string>& options) {
    std::vector<std::string> all = {"--link", link()};
    all.insert(all.end(), options.begin(), options.end());
    box = std::make_unique<test::FlashBox>(all);
    ASSERT_TRUE(box->started());
  }
  // The box's power goes: its end of the line closes with no word.
  void KillBox() { box->process->process().Signal(SIGKILL); }
  // As the adapter is pulled, its device node goes, and the box with it.
  void Unplug() {
    KillBox();
    std::filesystem::remove(link());
  }

  void Connect() { shell.SendCommand(res::kCmdConnect); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : shell.messages) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }
  // The texts the row expects, with the chip's CRC and the verdict on the dump filled in.
  std::vector<std::string> Expected(const Row& row) const {
    const std::uint16_t crc = flash::ProgramCrc(row.work == Work::Flash ? DebuggerImageMemory() : box->memory);
    std::vector<std::string> texts;
    for (std::string text : row.messages) {
      if (text == kCrc) text = "Status: " + flash::FlashCrcText(crc >> 8, crc & 0xFF);
      if (text == kVerdict) text = "Status: The dump matches the FLASH CRC (program memory of 64 KB)";
      texts.push_back(text);
    }
    return texts;
  }

  // What the debugger image leaves in an erased chip.
  static std::vector<std::uint8_t> DebuggerImageMemory() {
    std::vector<std::uint8_t> memory(0x10000, 0xFF);
    for (int i = 0; i < kDebuggerRecords * 16; ++i) memory[0x2000 + i] = ImageByte(i);
    return memory;
  }
  static std::uint8_t ImageByte(int i) { return static_cast<std::uint8_t>(i * 7 + 1); }
  static std::string DebuggerImage() {
    std::string text = "[QRVFLASH]\r\n";
    for (int r = 0; r < kDebuggerRecords; ++r) {
      DumpBlock data;
      for (int i = 0; i < 16; ++i) data[static_cast<std::size_t>(i)] = ImageByte(r * 16 + i);
      text += FormatDumpRecord(static_cast<std::uint16_t>(0x2000 + r * 16), data) + "\r\n";
    }
    return text + ":00000001FF\r\n";
  }
  std::string ImageText(Image image) const {
    switch (image) {
      case Image::Table:
        return test::TableImage(0x1000, 8, 6);
      case Image::LoaderHex:
        return test::LoaderHexImage("0808", 0x1000, 2);
      case Image::Debugger:
        return DebuggerImage();
      case Image::None:
        break;
    }
    return {};
  }

  // The fault of the row, once `at` blocks or dump records are through.
  void StrikeWhenDue(const Row& row, long through) {
    if (struck || through < row.at) return;
    if (row.fault == Fault::KillBox) KillBox();
    if (row.fault == Fault::Unplug) Unplug();
    struck = row.fault == Fault::KillBox || row.fault == Fault::Unplug;
  }

  void DoWork(const Row& row) {
    switch (row.work) {
      case Work::Stream:
        break;
      case Work::Record:
        shell.AnswerFileDialog({true, log()});
        shell.SendCommand(res::kCmdSave);
        shell.SendCommand(res::kCmdRecord);
        EXPECT_TRUE(frame->m_bRecording);
        break;
      case Work::Save:
        shell.AnswerFileDialog({true, dump()});
        shell.AnswerQuestions({platform::MessageResult::Yes});
        saving = true;
        shell.SendCommand(res::kCmdSave);
        saving = false;
        break;
      case Work::Flash:
        test::WriteTextFile(dir.File("image.txt"), ImageText(row.image));
        shell.AnswerFileDialog({true, dir.File("image.txt")});
        shell.AnswerQuestions(
            {platform::MessageResult::Yes, platform::MessageResult::Ok, platform::MessageResult::Yes});
        shell.onMessageBox = [](const test::MessageRecord& m) {
          // The user reads these while the box takes what was sent before them: a
          // pseudo-terminal carries no rate change along with the bytes before it.
          if (m.text == "Memory Erased? " || m.text == "Send Flash Data?" || m.text == "about to load flash") {
            std::this_thread::sleep_for(100ms);
          }
        };
        saving = true;
        shell.SendCommand(res::kCmdFlash);
        saving = false;
        shell.onMessageBox = nullptr;
        EXPECT_EQ(frame->m_bPortBusy, 0);
        break;
    }
    // The line's own ways of failing take their time: a hang-up after a while, a box that
    // says nothing, noise that goes on.
    shell.RunUntil([&] { return frame->m_bConnected != row.connectedAfter; }, 1500ms);
    shell.RunUntil([&] { return frame->m_bConnected == row.connectedAfter; }, 5s);
  }

  // A dump whose closing completed is kept whole, as the box's memory; any other leaves no
  // file under the name, nor one beside it.
  void ExpectDumpOf(const Row& row) {
    if (row.dumpKept) {
      EXPECT_TRUE(test::ReadWholeFile(dump()) == test::WholeDump(box->memory)) << "the dump differs";
    } else {
      EXPECT_FALSE(std::filesystem::exists(dump())) << "a dump cut short is not kept";
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "dump.hex" || name.rfind("dump.hex", 0) != 0) << name << " is left beside the dump";
    }
  }

  // The fault landed on the exchange the row names, and no other was made.
  void ExpectDebuggerFaultOf(const Row& row) const {
    std::vector<std::string> faults;
    std::istringstream events(box->Events());
    for (std::string line; std::getline(events, line);) {
      if (line.starts_with("exchange ")) faults.push_back(line);
    }
    if (row.debuggerFault.empty()) {
      EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
      return;
    }
    ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
    EXPECT_TRUE(faults[0].starts_with(row.debuggerFault)) << faults[0] << "\nnot " << row.debuggerFault;
  }

  std::unique_ptr<test::FlashBox> box;
  bool saving = false;
  bool struck = false;
  long blocks = 0;
  long blocksWhileRecording = 0;
  long dumped = 0;
};

TEST_P(FaultMatrixTest, SaysWhatHappenedAndLeavesThePortAndFilesSound) {
  const Row& row = GetParam();
  PlugInBox(row.box);
  // A record per block: every block taken while recording must reach the log.
  WriteSettingsFile("[General]\nCaptureInterval=0\n\n[Ports]\nCOM8=" + link() + "\n");
  CMainFrame& f = Start();
  f.m_strPortName = "COM8:";
  f.m_nBaudRate = row.lineRate;
  shell.onRepaint = [&] {
    if (!frame || frame->m_bRedrawBackground) return;
    // While SAVE or FLASH runs the UI thread takes no block: its paints are the progress row's.
    if (saving) {
      StrikeWhenDue(row, ++dumped);
      return;
    }
    ++blocks;
    if (frame->m_bRecording) ++blocksWhileRecording;
    StrikeWhenDue(row, blocks);
  };
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  if (row.fault == Fault::FullDisk) {
    rlimit limited = unlimited;
    limited.rlim_cur = static_cast<rlim_t>(row.at);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }

  Connect();
  ASSERT_TRUE(f.m_bConnected);
  shell.messages.clear();
  DoWork(row);
  setrlimit(RLIMIT_FSIZE, &unlimited);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(Messages(), Expected(row));
  EXPECT_EQ(f.m_bConnected, row.connectedAfter);
  if (!f.m_bConnected) {
    EXPECT_EQ(shell.title, "KELVANE: disconnected");
  }
  if (row.work == Work::Record) {
    EXPECT_EQ(f.m_bRecording, row.fault != Fault::FullDisk) << "only a write error stops a recording";
    if (f.m_bRecording) shell.SendCommand(res::kCmdRecord);
    const test::CaptureLogCheck check = test::CheckCaptureLog(log());
    EXPECT_TRUE(check.wellFormed) << check.firstFault;
    if (row.fault == Fault::FullDisk) {
      EXPECT_LT(check.records, blocksWhileRecording) << "the recording stopped at the record that did not fit";
      EXPECT_GT(check.records, 0);
    } else {
      EXPECT_EQ(check.records, blocksWhileRecording) << "every block taken became a record";
    }
  }
  if (row.work == Work::Save) ExpectDumpOf(row);
  ExpectDebuggerFaultOf(row);

  // The port is usable again: CONNECT closes what is still open, the next one opens it.
  if (row.fault == Fault::Unplug) {
    shell.messages.clear();
    Connect();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error: Unable to open the port\n" + link() + ": no such device",
                                                    "Error: Unable to Initialize  the port"}))
        << "while the adapter is out";
  }
  if (row.then == Then::NewBox) {
    box.reset();
    PlugInBox({});
  }
  if (f.m_bConnected) Connect();
  ASSERT_FALSE(f.m_bConnected);
  shell.messages.clear();
  Connect();
  ASSERT_TRUE(f.m_bConnected);
  const long before = blocks;
  EXPECT_TRUE(shell.RunUntil([&] { return blocks >= before + 3 && !frame->m_strBoxStatus.empty(); }, 5s))
      << "the box's readings come again";
  EXPECT_TRUE(shell.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrixTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
