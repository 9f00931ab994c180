#include "flash/flash_dump.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "flash/hex_record.h"
#include "flash/image_header.h"
#include "flash/image_messages.h"
#include "flash/program_crc.h"
#include "platform/c_locale.h"
#include "platform/durable_file.h"

namespace flash {
namespace {

constexpr std::size_t kAddressSpace = 0x10000;
constexpr char kStoppedNotice[] = "Stopped";

// The record's checksum from what the chip echoed: address bytes and size, then the data.
std::uint8_t EchoedChecksum(const ProgramBlockReadBack& block) {
  // Sums wrap at 256: address 0x1230, size 0x10 and all-zero data sum to 0x52, and 0 - 0x52 gives
  // 0xAE. The record itself carries the requested address, so an echo that differs can show up as
  // a wrong checksum.
  auto sum = static_cast<std::uint8_t>(block.addressHigh + block.addressLow + block.size);
  for (const std::uint8_t byte : block.data) sum = static_cast<std::uint8_t>(sum + byte);
  return static_cast<std::uint8_t>(0 - sum);
}

std::string CrcVerdict(std::optional<std::size_t> size) {
  if (size) return platform::FormatC("The dump matches the FLASH CRC (program memory of %zu KB)", *size / 1024);
  return "The dump does not match the FLASH CRC: this file must not be trusted";
}

}  // namespace

DumpFile::DumpFile(std::string path) : path_(std::move(path)), file_(platform::CreateAside(path_, temporary_)) {
  // Unbuffered: each line's write is seen to succeed or fail as it is made.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

DumpFile::~DumpFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  platform::RemoveFile(temporary_);
}

bool DumpFile::WriteLine(std::string_view text) {
  std::string line(text);
  line += kImageLineEnd;
  // Taken before the write, as the length to cut back to; it is -1 where the file has no position,
  // and the cut is then skipped.
  const off_t start = ftello(file_);
  if (std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::ferror(file_) == 0) return true;
  // A file that cannot be cut (a device) keeps what reached it.
  if (start >= 0) [[maybe_unused]]
    const int ignored = ftruncate(fileno(file_), start);
  // The error flag stays set until cleared, and the ferror test above would then fail later lines
  // whose write succeeded.
  std::clearerr(file_);
  return false;
}

bool DumpFile::KeepAs(const std::string& name) {
  return platform::KeepAside(std::exchange(file_, nullptr), temporary_, name) == 0;
}

std::string UntrustedDumpPath(const std::string& path) {
  return path + ".bad";
}

DumpEnd DumpFlashToFile(DumpFile& file, OcdLink& link, Prompts& prompts) {
  const auto write = [&](std::string_view line) {
    if (file.WriteLine(line)) return true;
    prompts.Fail(kWriteErrorMessage);
    return false;
  };
  const auto stopped = [&] {
    if (prompts.StopRequests() == 0) return false;
    link.OcdLeaveDebug();
    prompts.Tell(kStoppedNotice);
    return true;
  };
  if (prompts.StopRequests() > 0) {
    prompts.Tell(kStoppedNotice);
    return DumpEnd::Stopped;
  }
  if (!write(kDebuggerTag)) return DumpEnd::Failed;
  prompts.Redraw();
  switch (link.OcdOpenLink("Save Flash Data?", LinkSetupOrder::TimeoutsFirst)) {
    case LinkAnswer::Yes:
      break;
    case LinkAnswer::No:
      return DumpEnd::Declined;
    case LinkAnswer::Failed:
      return DumpEnd::Failed;
  }
  if (stopped()) return DumpEnd::Stopped;
  if (!link.OcdEnterDebug()) return DumpEnd::Failed;

  std::vector<std::uint8_t> memory(kAddressSpace);
  for (std::size_t address = 0; address < kAddressSpace; address += kDumpRecordBytes) {
    if (stopped()) return DumpEnd::Stopped;
    const auto block = link.OcdReadProgram(static_cast<std::uint16_t>(address));
    if (!block) return DumpEnd::Failed;
    std::copy(block->data.begin(), block->data.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
    prompts.Progress(platform::FormatC("%04zX", address));
    if (!write(FormatDumpRecord(static_cast<std::uint16_t>(address), block->data, EchoedChecksum(*block)))) {
      return DumpEnd::Failed;
    }
  }
  if (!write(kEndRecord)) return DumpEnd::Failed;
  bool trusted = false;
  if (!link.OcdCloseAfterSave([&](std::uint16_t chipCrc) {
        const std::optional<std::size_t> size = MatchingProgramSize(memory, chipCrc);
        trusted = size.has_value();
        prompts.Tell(CrcVerdict(size));
      })) {
    return DumpEnd::Failed;
  }
  const std::string kept = trusted ? file.path() : UntrustedDumpPath(file.path());
  if (!file.KeepAs(kept)) {
    prompts.Fail(kWriteErrorMessage);
    return DumpEnd::Failed;
  }
  if (!trusted) prompts.Tell("The dump is kept as " + kept + ", not as " + file.path());
  return trusted ? DumpEnd::Verified : DumpEnd::Untrusted;
}

}  // namespace flash
