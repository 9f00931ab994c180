// The texts the flash tool shows when an image file is not what its format allows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A first line with no known tag, once a further line is read.
inline constexpr char kInvalidFileTypeMessage[] = "Invalid File Type";
// A table data line with neither prefix.
inline constexpr char kTablePrefixMessage[] = "Error in file format : line must start with 'db '";
inline constexpr char kOpenImageMessage[] = "Could not Open File";
inline constexpr char kCloseImageMessage[] = "Could not Close File";
inline constexpr char kReadErrorMessage[] = "Error Reading from file";
inline constexpr char kNotRegularImageMessage[] = "Could not Open File : not a regular file";
inline constexpr char kImageTooLargeMessage[] = "Could not Open File : larger than 16 MB";
inline constexpr char kWriteErrorMessage[] = "Error Writing to file";

// Refusals of what lies outside the formats.
inline constexpr char kLineTooLongMessage[] = "Error in file format : line longer than 58 characters";
inline constexpr char kTableHeaderMessage[] = "Error in file format : table header must be [TABLE][AAAA][W][N]";
inline constexpr char kTableAddressMessage[] = "Error in file format : table address must be 4 hex digits";
inline constexpr char kTableFieldLengthMessage[] =
    "Error in file format : table width and line count must have at most 3 digits";
inline constexpr char kTableWidthMessage[] = "Error in file format : table width must be 1 to 15";
inline constexpr char kTableQuotedLineShortMessage[] = "Error in file format : db ' line shorter than the table width";
inline constexpr char kTablePercentDigitsMessage[] = "Error in file format : db % line needs two upper-case hex digits";
inline constexpr char kTablePastEndMessage[] = "Error in file format : table runs past address FFFF";
inline constexpr char kRecordTooShortMessage[] = "Error in file format : record shorter than its byte count";
inline constexpr char kRecordTooLongMessage[] = "Error in file format : record longer than its byte count";
inline constexpr char kRecordMarkMessage[] = "Error in file format : record must start with ':'";
inline constexpr char kRecordDigitsMessage[] = "Error in file format : record must hold upper-case hex digits only";
inline constexpr char kRecordChecksumMessage[] = "Error in file format : checksum does not match";
inline constexpr char kRecordPastEndMessage[] = "Error in file format : record runs past address FFFF";
inline constexpr char kMissingEndRecordMessage[] =
    "Error in file format : the image ends without its end record :00000001FF";
inline constexpr char kLoaderHexEraseMessage[] =
    "Error in file format : [INTELHEX] must be followed by 4 erase characters";

// `message` with the number of the line it is about, after its "Error in file format : "
// ("Error in file format : line 12: checksum does not match"). The table prefix text is
// shown as it always has been, and other texts have no line to name.
inline std::string AtLine(const char* message, std::size_t line) {
  constexpr std::string_view kFormatPrefix = "Error in file format : ";
  const std::string_view text = message;
  if (!text.starts_with(kFormatPrefix) || text == kTablePrefixMessage) return std::string(text);
  return std::string(kFormatPrefix) + "line " + std::to_string(line) + ": " +
         std::string(text.substr(kFormatPrefix.size()));
}
