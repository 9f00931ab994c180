/*
 * Copies the chip's program space to a file in 16-byte blocks: each block is read over the link,
 * kept in memory and written as one record before the next is read. The tag line is written before
 * the link is opened, so a file that refuses it ends the dump before any question or debug entry.
 * The first step that fails ends the run with false. The copy in memory is there for the CRC
 * comparison at the close.
 */
#include "flash/flash_dump.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "flash/hex_record.h"
#include "flash/image_header.h"
#include "flash/image_messages.h"
#include "flash/program_crc.h"
#include "platform/c_locale.h"

namespace flash {
namespace {

constexpr std::size_t kAddressSpace = 0x10000;

// The record's checksum from what the chip echoed: address bytes and size, then the data.
std::uint8_t EchoedChecksum(const ProgramBlockReadBack& block) {
  // Sums wrap at 256: address 0x1230, size 0x10 and all-zero data sum to 0x52, and 0 - 0x52 gives
  // 0xAE. The record itself carries the requested address, so an echo that differs can show up as
  // a wrong checksum.
  auto sum = static_cast<std::uint8_t>(block.addressHigh + block.addressLow + block.size);
  for (const std::uint8_t byte : block.data) sum = static_cast<std::uint8_t>(sum + byte);
  return static_cast<std::uint8_t>(0 - sum);
}

std::string CrcVerdict(const std::vector<std::uint8_t>& memory, std::uint16_t chipCrc) {
  if (const auto size = MatchingProgramSize(memory, chipCrc)) {
    return platform::FormatC("The dump matches the FLASH CRC (program memory of %zu KB)", *size / 1024);
  }
  return "The dump does not match the FLASH CRC: this file must not be trusted";
}

}  // namespace

DumpFile::DumpFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
  // Unbuffered: each line's write is seen to succeed or fail as it is made.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

DumpFile::~DumpFile() {
  if (file_ != nullptr) std::fclose(file_);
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

bool DumpFlashToFile(DumpFile& file, OcdLink& link, Prompts& prompts) {
  const auto write = [&](std::string_view line) {
    if (file.WriteLine(line)) return true;
    prompts.Fail(kWriteErrorMessage);
    return false;
  };
  if (!write(kDebuggerTag)) return false;
  if (link.OcdOpenLink("Save Flash Data?", LinkSetupOrder::TimeoutsFirst) != LinkAnswer::Yes) return false;
  if (!link.OcdEnterDebug()) return false;

  std::vector<std::uint8_t> memory(kAddressSpace);
  // The counter is wider than 16 bits on purpose: after 0xFFF0 it must reach 0x10000 to end the
  // loop, where a 16-bit one would wrap to 0.
  for (std::size_t address = 0; address < kAddressSpace; address += kDumpRecordBytes) {
    const auto block = link.OcdReadProgram(static_cast<std::uint16_t>(address));
    if (!block) return false;
    std::copy(block->data.begin(), block->data.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
    prompts.Progress(platform::FormatC("%04zX", address));
    if (!write(FormatDumpRecord(static_cast<std::uint16_t>(address), block->data, EchoedChecksum(*block)))) {
      return false;
    }
  }
  if (!write(kEndRecord)) return false;
  return link.OcdCloseAfterSave([&](std::uint16_t chipCrc) { prompts.Tell(CrcVerdict(memory, chipCrc)); });
}

}  // namespace flash
