#include "flash/flash_load.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "flash/hex_record.h"
#include "flash/hex_text.h"
#include "flash/image_line_reader.h"
#include "flash/image_messages.h"
#include "flash/program_crc.h"
#include "platform/c_locale.h"
#include "serial/box_commands.h"

namespace flash {
namespace {

using namespace std::string_view_literals;

using namespace std::chrono_literals;

constexpr std::size_t kAddressSpace = 0x10000;
// The 12 bytes of the P sentence and the confirm take 50 ms at 2400 baud.
constexpr auto kDrainBeforeLink = 1s;

constexpr auto kPSentence = "$PQRVC,P"sv;
constexpr auto kConfirm = "YY\0\0"sv;
constexpr auto kRefuse = "NN\0\0"sv;
constexpr auto kEndRecordToLoader = ":00000001FF\r\n\0\0"sv;

constexpr char kFlashInitMessage[] = "Error in FLASH init";
constexpr char kProgramWriteMessage[] = "Error writing data - check FLASH cable";

}  // namespace

// The image kinds in the order their preparations run; the last tag found decides how the
// remaining lines are read.
struct FlashLoad::ImageKind {
  FlashFileMode mode;
  Outcome (FlashLoad::*prepare)(const std::string& firstLine);
  Outcome (FlashLoad::*sendLine)(const std::string& line);
  void (FlashLoad::*end)();
};

const FlashLoad::ImageKind FlashLoad::kImageKinds[] = {
    {FlashFileMode::ModeTable, &FlashLoad::PrepareTable, &FlashLoad::SendTableLine, &FlashLoad::SendEndRecord},
    {FlashFileMode::ModeLoaderHex, &FlashLoad::PrepareLoaderHex, &FlashLoad::SendLoaderHexLine,
     &FlashLoad::SendEndRecord},
    {FlashFileMode::ModeDebugger, &FlashLoad::PrepareDebugger, &FlashLoad::ProgramDebuggerLine,
     &FlashLoad::CloseDebuggerLink},
};

const FlashLoad::ImageKind& FlashLoad::KindOf(FlashFileMode mode) {
  return *std::find_if(std::begin(kImageKinds), std::end(kImageKinds),
                       [mode](const ImageKind& kind) { return kind.mode == mode; });
}

FlashLoad::FlashLoad(platform::SerialDevice& port, int lineBaudRate, Prompts& prompts, LoadDisplay& display)
    : port_(port),
      prompts_(prompts),
      display_(display),
      lineBaudRate_(lineBaudRate),
      link_(&port, lineBaudRate, prompts) {}

LoadEnd FlashLoad::Run(const CheckedImage& image) {
  const LoadEnd end = Load(image);
  if (!pSentenceSent_) return end;
  // Told of a load, the box streams again only at the G sentence, which it reads at its own
  // rate alone: a debugger link that failed or was cut short leaves the line at 57600.
  if (link_.AtLinkRate()) link_.OcdRestoreBaud();
  if (end == LoadEnd::Abandoned) display_.RestoreTitle();
  return end;
}

LoadEnd FlashLoad::Load(const CheckedImage& image) {
  if (StopHere()) {
    // Nothing is sent yet: no G sentence is needed.
    StopOnRequest();
    return LoadEnd::Redraw;
  }
  // A file that fails its check would leave the box erased or half written.
  if (!image.ok()) {
    prompts_.Fail(image.error);
    return LoadEnd::Redraw;
  }
  pSentenceSent_ = true;
  if (!SendToBox(kPSentence, false)) prompts_.Fail(kWriteToDeviceMessage);
  const bool sure = prompts_.Ask("Are you sure you want to  Flash Data?", AskButtons::YesNo);
  if (!sure || StopHere()) {
    if (!SendToBox(kRefuse, false)) prompts_.Fail(kWriteToDeviceMessage);
    if (stopped_) return StopOnRequest();
    return LoadEnd::Abandoned;
  }
  if (!SendToBox(kConfirm, false)) prompts_.Fail(kWriteToDeviceMessage);
  const bool ready = prompts_.Ask("about to load flash", AskButtons::OkCancel);
  if (StopHere()) return StopOnRequest();
  if (!ready) return LoadEnd::Abandoned;
  display_.ShowTitle("Loading FLASH...");
  display_.Redraw();

  ImageLineReader reader(image.text);
  // An empty file has an empty first line.
  const ImageLine first = reader.ReadLine();
  for (const FlashFileMode mode : ClassifyFlashHeader(first.text)) {
    if (const Outcome end = (this->*KindOf(mode).prepare)(first.text)) return *end;
  }
  // The check let through no further line of a file of no known kind, and no line too long.
  for (ImageLine line = reader.ReadLine(); line.status != LineReadStatus::EndOfFile; line = reader.ReadLine()) {
    if (StopHere()) return StopOnRequest();
    if (const Outcome end = (this->*KindOf(flashMode_).sendLine)(line.text)) return *end;
  }

  // A file of one line with no tag sends nothing at its end.
  if (flashMode_ != FlashFileMode::ModeNone) (this->*KindOf(flashMode_).end)();
  display_.RestoreTitle();
  prompts_.Tell(platform::FormatC("Loaded Flash: bytes =%d", loadedBytes_));
  return LoadEnd::Loaded;
}

bool FlashLoad::StopHere() {
  const int requests = prompts_.StopRequests();
  if (requests == 0) return false;
  if (recordSent_ && requests == 1) {
    if (!toldGoingOn_) prompts_.GoingOnDespiteStop();
    toldGoingOn_ = true;
    return false;
  }
  stopped_ = true;
  return true;
}

LoadEnd FlashLoad::StopOnRequest() {
  if (flashMode_ == FlashFileMode::ModeDebugger) {
    // Programming stops; the chip is locked and let run.
    if (recordSent_) {
      CloseDebuggerLink();
    } else {
      link_.OcdLeaveDebug();
    }
  }
  prompts_.Tell("Stopped");
  return LoadEnd::Abandoned;
}

FlashLoad::Outcome FlashLoad::PrepareTable(const std::string& firstLine) {
  const TableHeader header = ParseTableHeader(firstLine);
  if (!header.ok()) return Stop(header.error);
  if (!SendToBox(TableEraseRequest(header.address, header.rowWidth, header.lineCount), false)) {
    return Stop(kWriteToDeviceMessage);
  }
  // The records follow once the user has pressed OK.
  prompts_.Tell("Send Flash Data?");
  ackFlag_ = true;
  display_.Redraw();
  flashMode_ = FlashFileMode::ModeTable;
  table_ = StartTableConversion(header);
  return std::nullopt;
}

FlashLoad::Outcome FlashLoad::PrepareLoaderHex(const std::string& firstLine) {
  flashMode_ = FlashFileMode::ModeLoaderHex;
  loadedBytes_ = 0;
  const LoaderHexErase erase = LoaderHexEraseRequest(firstLine);
  if (!erase.ok()) return Stop(erase.error);
  if (!prompts_.Ask("Erase and Flash Data?", AskButtons::YesNo)) return LoadEnd::Abandoned;
  // Acknowledged, the request is answered once the loader has erased.
  if (!SendToBox(erase.request, ackFlag_)) return Stop(kWriteToDeviceMessage);
  if (!ackFlag_) {
    prompts_.Tell("Memory Erased? ");
    // The box answers an erase once it is done. Characters sent sooner would reach a loader
    // still erasing, and its answer would pass for the first one's. The window's user waits
    // for it at the notice; a script does not, so the load waits too.
    serial::TakeHashReply(port_, erase.request.size());
    ackFlag_ = true;
  }
  return std::nullopt;
}

FlashLoad::Outcome FlashLoad::PrepareDebugger(const std::string&) {
  // The P sentence and the confirm bytes leave at the line's rate before it changes; a
  // queue that does not drain is left to the link's first exchange, which then fails.
  port_.WaitForOutput(0, platform::SerialDevice::Clock::now() + kDrainBeforeLink);
  if (!link_.OcdPrepareFlash()) {
    prompts_.Fail(kFlashInitMessage);
    return LoadEnd::Abandoned;
  }
  flashMode_ = FlashFileMode::ModeDebugger;
  loadedBytes_ = 0;
  ackFlag_ = true;
  // The mass erase leaves every byte 0xFF.
  programmed_.assign(kAddressSpace, 0xFF);
  return std::nullopt;
}

FlashLoad::Outcome FlashLoad::SendTableLine(const std::string& line) {
  const TableFeedResult result = TableFeedLine(table_, line);
  loadedBytes_ = table_.loadedBytes;
  if (result.status == TableFeedStatus::FormatError) return Stop(result.error);
  if (result.status != TableFeedStatus::RecordReady) return std::nullopt;
  recordSent_ = true;
  if (!SendToBox(result.record, ackFlag_)) return Stop(kWriteToDeviceMessage);
  prompts_.Progress(std::string(TableRecordAddressText(table_)));
  return std::nullopt;
}

FlashLoad::Outcome FlashLoad::SendLoaderHexLine(const std::string& line) {
  // A blank line holds no record; the loader would refuse it.
  if (IsBlankLine(line)) return std::nullopt;
  const std::string_view content = LineContent(line);
  if (content.size() >= 3) loadedBytes_ += HexByteAt(content, 1);
  prompts_.Progress(std::string(content.substr(std::min<std::size_t>(3, content.size()), 4)));
  // The loader programs a line at its LF, so a last line without one gets it too.
  lineBuffer_.assign(content);
  lineBuffer_ += '\n';
  recordSent_ = true;
  for (std::size_t j = 0; j < lineBuffer_.size(); ++j) {
    if (!SendToBox(std::string_view(lineBuffer_).substr(j, 1), ackFlag_)) return Stop(kWriteToDeviceMessage);
  }
  return std::nullopt;
}

FlashLoad::Outcome FlashLoad::ProgramDebuggerLine(const std::string& line) {
  if (IsBlankLine(line)) return std::nullopt;
  const DebuggerRecord record = ParseRecordForDebugger(line);
  if (!record.ok()) return Stop(record.error);
  loadedBytes_ += record.count;
  prompts_.Progress(record.addressText);
  if (!record.isData) return std::nullopt;
  recordSent_ = true;
  const std::span<const std::uint8_t> data(record.data);
  for (std::size_t done = 0; done < data.size(); done += kMaxProgramWrite) {
    const auto address = static_cast<std::uint16_t>(record.address + done);
    if (!link_.OcdWriteProgram(address, data.subspan(done, std::min(kMaxProgramWrite, data.size() - done)))) {
      return Stop(kProgramWriteMessage);
    }
  }
  // Programming only clears bits.
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::size_t address = (record.address + i) % kAddressSpace;
    programmed_[address] &= data[i];
  }
  return std::nullopt;
}

void FlashLoad::SendEndRecord() {
  if (!SendToBox(kEndRecordToLoader, false)) prompts_.Fail(kWriteToDeviceMessage);
}

void FlashLoad::CloseDebuggerLink() {
  link_.OcdCloseAfterFlash([this](std::uint16_t chipCrc) {
    const auto size = MatchingProgramSize(programmed_, chipCrc);
    if (stopped_) {
      // What the chip holds may well match what was written, but that is not the image.
      prompts_.Fail("The load is not verified: it was stopped before the end of the image");
    } else if (!size) {
      prompts_.Fail("The load is not verified: the FLASH CRC does not match the image");
    } else if (!std::all_of(programmed_.begin() + static_cast<std::ptrdiff_t>(*size), programmed_.end(),
                            [](std::uint8_t byte) { return byte == 0xFF; })) {
      // Past its memory a chip reads 0xFF and keeps nothing written: what the image holds
      // there beyond 0xFF was lost.
      prompts_.Fail(platform::FormatC("The load is not verified: the image reaches past the program memory of %zu KB",
                                      *size / 1024));
    } else {
      prompts_.Tell(platform::FormatC(
          "The load is verified: the FLASH CRC matches the image (program memory of %zu KB)", *size / 1024));
    }
  });
}

bool FlashLoad::SendToBox(std::string_view bytes, bool acknowledged) {
  // The box may still be sending what it sent before it acted on the bytes written
  // unacknowledged: that is no reply.
  if (acknowledged && unacknowledgedSent_) serial::SettleBeforeReply(port_, lineBaudRate_);
  unacknowledgedSent_ = !acknowledged;
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return serial::WriteToBox(port_, data, acknowledged).ok();
}

LoadEnd FlashLoad::Stop(const char* message) {
  prompts_.Fail(message);
  return LoadEnd::Abandoned;
}

}  // namespace flash
