// The texts the flash tool shows when an image file is not what its format allows.
#pragma once

// A first line with no known tag, once a further line is read.
inline constexpr char kInvalidFileTypeMessage[] = "Invalid File Type";
// A table data line with neither prefix.
inline constexpr char kTablePrefixMessage[] = "Error in file format : line must start with 'db '";
inline constexpr char kReadErrorMessage[] = "Error Reading from file";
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
inline constexpr char kLoaderHexEraseMessage[] =
    "Error in file format : [INTELHEX] must be followed by 4 erase characters";
