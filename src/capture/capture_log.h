// Reading a capture log back: each record's sentences as the named readings the screen
// showed for them, through the decoder's own sentence table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

// A larger log is refused before it is read: it would not fit a chart's memory (a record
// a second for a day is about 50 MiB).
inline constexpr std::uintmax_t kLargestLog = 256ull * 1024 * 1024;
// A record holds at most 16 sentences; a longer line is noise and is refused.
inline constexpr std::size_t kLongestLine = std::size_t{64} * 1024;

// One reading: its name (the screen's label, trimmed; with the sentence's kind, "SPEED
// GPRMC", where another kind has the same label first), its unit (may be empty) and the
// label as the screen shows it. All UTF-8.
struct LogColumn {
  std::string name;
  std::string unit;
  std::string label;
};

// Degrees, north and east positive.
struct LogPosition {
  double latitude = 0;
  double longitude = 0;
};

struct LogRecord {
  std::time_t time = 0;  // the recorded local time, in the machine's time zone
  std::int32_t number = 0;
  std::vector<std::optional<double>> values;  // one per column, in the columns' order
  int badChecksums = 0;                       // sentences whose checksum does not match
  std::optional<LogPosition> position;
  std::optional<std::time_t> fixTime;  // UTC, from $GPRMC's own date and time
};

enum class SkipReason : std::size_t {
  kNoTimeOrNumber,  // no time or no record number at the start
  kCutSentence,     // a sentence without its "*" and checksum
  kNotText,         // bytes that are not printable text
  kTooLong,         // longer than kLongestLine
  kUnfinished,      // the last line, without its line end (the log still being written)
};
inline constexpr std::size_t kSkipReasons = 5;
// What the summary says of a reason: "no time or record number", ...
std::string_view SkipReasonText(SkipReason reason);

struct CaptureLog {
  std::vector<LogColumn> columns;
  std::vector<LogRecord> records;
  std::array<long, kSkipReasons> skipped{};  // lines skipped, by SkipReason
};

struct CaptureLogResult {
  CaptureLog log;
  std::string error;  // empty when the log was read
};

// Reads the log at `path` up to the size it has when opened (a log being written is read
// to its last whole line).
CaptureLogResult ReadCaptureLog(const std::string& path);

}  // namespace capture
