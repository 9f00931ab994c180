#include "flash/image_check.h"

#include <vector>

#include "flash/hex_record.h"
#include "flash/hex_text.h"
#include "flash/image_header.h"
#include "flash/image_line_reader.h"
#include "flash/image_messages.h"
#include "flash/table_conversion.h"
#include "platform/failure_reason.h"
#include "platform/whole_file.h"

namespace flash {
namespace {

constexpr int kAddressSpace = 0x10000;

// The refusal of the first line's preparations, or nullptr.
const char* CheckHeader(const std::string& firstLine, FlashFileMode mode) {
  if (mode == FlashFileMode::ModeTable) {
    const TableHeader header = ParseTableHeader(firstLine);
    if (!header.ok()) return header.error;
    if (header.address + header.rowWidth * header.lineCount > kAddressSpace) return kTablePastEndMessage;
  }
  if (mode == FlashFileMode::ModeLoaderHex) {
    const LoaderHexErase erase = LoaderHexEraseRequest(firstLine);
    if (!erase.ok()) return erase.error;
  }
  return nullptr;
}

const char* MessageOf(platform::WholeFileStatus status) {
  switch (status) {
    case platform::WholeFileStatus::Read:
      break;
    case platform::WholeFileStatus::CannotOpen:
      return kOpenImageMessage;
    case platform::WholeFileStatus::NotRegular:
      return kNotRegularImageMessage;
    case platform::WholeFileStatus::TooLarge:
      return kImageTooLargeMessage;
    case platform::WholeFileStatus::ReadFailed:
      return kReadErrorMessage;
  }
  return nullptr;
}

}  // namespace

std::string CheckImageText(std::string_view text) {
  ImageLineReader reader(text);
  const ImageLine first = reader.ReadLine();
  if (first.status == LineReadStatus::TooLong) return AtLine(first.error, 1);
  const std::vector<FlashFileMode> modes = ClassifyFlashHeader(first.text);
  for (const FlashFileMode mode : modes) {
    if (const char* error = CheckHeader(first.text, mode)) return AtLine(error, 1);
  }
  // The last tag found decides how the remaining lines are read, as in the load.
  const FlashFileMode mode = modes.empty() ? FlashFileMode::ModeNone : modes.back();
  TableConversion table = StartTableConversion(ParseTableHeader(first.text));
  bool endsWithEndRecord = false;
  for (ImageLine line = reader.ReadLine(); line.status != LineReadStatus::EndOfFile; line = reader.ReadLine()) {
    if (mode == FlashFileMode::ModeNone) return kInvalidFileTypeMessage;
    if (line.status == LineReadStatus::TooLong) return AtLine(line.error, reader.lineNumber());
    if (mode == FlashFileMode::ModeTable) {
      const TableFeedResult result = TableFeedLine(table, line.text);
      if (result.status == TableFeedStatus::FormatError) return AtLine(result.error, reader.lineNumber());
      continue;
    }
    if (IsBlankLine(line.text)) continue;
    if (const char* error = CheckRecordLine(line.text)) return AtLine(error, reader.lineNumber());
    endsWithEndRecord = IsEndRecordLine(line.text);
  }
  // A debugger image cut short would leave the erased chip half programmed.
  if (mode == FlashFileMode::ModeDebugger && !endsWithEndRecord) return kMissingEndRecordMessage;
  return {};
}

CheckedImage ReadCheckedImage(const std::string& path) {
  platform::WholeFile file = platform::ReadWholeRegularFile(path);
  CheckedImage image;
  if (const char* error = MessageOf(file.status)) {
    // A file dialog ended with Cancel gives no path: there is no file to speak of.
    image.error = path.empty() || file.error == 0
                      ? std::string(error)
                      : platform::WithReason(error, path, platform::SystemErrorText(file.error));
    return image;
  }
  image.text = std::move(file.text);
  image.error = CheckImageText(image.text);
  return image;
}

}  // namespace flash
