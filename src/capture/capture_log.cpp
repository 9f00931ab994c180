#include "capture/capture_log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

#include "decode/decoder.h"
#include "decode/page_keys.h"
#include "decode/sentence_text.h"
#include "platform/c_locale.h"
#include "platform/clock.h"
#include "platform/failure_reason.h"
#include "platform/whole_file.h"

namespace capture {
namespace {

constexpr std::string_view kNavigationKey = "$GPRMC,";
constexpr std::string_view kPositionKey = "$GPGLL,";
constexpr std::string_view kTransducerKey = "$IIXDR,";

// The units of the rows whose label is fixed, by trimmed label.
constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
    {"Temp\xB0"
     "C",
     "\xC2\xB0"
     "C"},
    {"Temp\xB0"
     "F",
     "\xC2\xB0"
     "F"},
    {"Depth f", "ft"},
    {"Depth M", "m"},
    {"Depth F", "fathom"},
    {"TOTAL", "nmi"},
    {"TRIP", "nmi"},
    {"HEAD T", "\xC2\xB0"},
    {"HEAD M", "\xC2\xB0"},
    {"SPEED N", "kn"},
    {"SPEED K", "km/h"},
    {"SPEED", "kn"},
    {"TRACK", "\xC2\xB0"},
    {"MAGNET", "\xC2\xB0"},
};

std::string_view UnitOf(std::string_view name) {
  for (const auto& [label, unit] : kUnits) {
    if (label == name) return unit;
  }
  return {};
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The screen's characters are Latin-1.
std::string Utf8(std::string_view latin1) {
  std::string text;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

// The number a shown value starts with (after blanks); nothing when it starts with none.
std::optional<double> NumberOf(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// ddmm.mm (or dddmm.mm) as degrees, signed by its hemisphere letter.
std::optional<double> DegreesOf(std::string_view hemisphere, std::string_view coordinate, char negative,
                                char positive) {
  const std::optional<double> value = NumberOf(coordinate);
  if (!value || hemisphere.size() != 1 || (hemisphere[0] != negative && hemisphere[0] != positive)) {
    return std::nullopt;
  }
  const double degrees = std::floor(*value / 100);
  const double result = degrees + (*value - degrees * 100) / 60;
  return hemisphere[0] == negative ? -result : result;
}

// A $GPGLL row as shown: "N 50.48" (hemisphere, degrees, whole minutes) and ".00" seconds.
std::optional<double> ShownDegreesOf(const decode::ShownRow& row, char negative, char positive) {
  const std::string label = Trimmed(row.label);
  if (label.empty() || (label[0] != negative && label[0] != positive)) return std::nullopt;
  const std::size_t dot = label.find('.');
  const std::optional<double> degrees = NumberOf(std::string_view(label).substr(1, dot - 1));
  const std::optional<double> minutes =
      dot == std::string::npos ? std::nullopt : NumberOf(std::string_view(label).substr(dot + 1));
  const std::string seconds = Trimmed(row.value);
  const std::optional<double> second = NumberOf(seconds.empty() ? seconds : seconds.substr(1));
  if (!degrees || !minutes || !second) return std::nullopt;
  const double result = *degrees + *minutes / 60 + *second / 3600;
  return label[0] == negative ? -result : result;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The checksum digits after `star` (the recorder keeps only the first of some sentences)
// against the XOR of the characters between "$" and "*".
bool ChecksumMatches(std::string_view sentence, std::size_t star) {
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
  const std::string_view digits = sentence.substr(star + 1);
  if (digits.empty() || digits.size() > 2) return false;
  const int high = HexValue(digits[0]);
  if (high != static_cast<int>(sum >> 4)) return false;
  return digits.size() == 1 || HexValue(digits[1]) == static_cast<int>(sum & 0xF);
}

// Whole decimal digits of `text`; nothing when any is not a digit.
std::optional<int> DigitsOf(std::string_view text) {
  int value = 0;
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The local time at the start of the hour `stamp` (YYYYMMDDhh) names; in the hour that
// comes twice when summer time ends, the first of them (summer time).
std::optional<std::time_t> HourStartOf(std::string_view stamp) {
  const auto part = [&](std::size_t at, std::size_t count) { return DigitsOf(stamp.substr(at, count)); };
  const auto year = part(0, 4), month = part(4, 2), day = part(6, 2), hour = part(8, 2);
  if (!year || !month || !day || !hour || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23) {
    return std::nullopt;
  }
  std::tm fields{};
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  fields.tm_hour = *hour;
  std::tm summer = fields;
  summer.tm_isdst = 1;
  const std::time_t inSummer = std::mktime(&summer);
  if (inSummer != -1 && summer.tm_isdst > 0 && summer.tm_hour == fields.tm_hour && summer.tm_mday == fields.tm_mday) {
    return inSummer;
  }
  fields.tm_isdst = -1;
  const std::time_t time = std::mktime(&fields);
  // A day the month does not have (the 30th of February) is no date.
  if (time == -1 || fields.tm_mday != *day || fields.tm_mon != *month - 1) return std::nullopt;
  return time;
}

// The local time of the recorded YYYYMMDDhhmmss. Zones change their offset on the hour, so
// the start of each hour is worked out once: a log's records share their hours, and the
// system's conversion is the slow part of reading a log.
class LocalTimes {
 public:
  std::optional<std::time_t> Of(std::string_view stamp) {
    const std::optional<int> minute = DigitsOf(stamp.substr(10, 2));
    const std::optional<int> second = DigitsOf(stamp.substr(12, 2));
    if (stamp.size() != 14 || !minute || !second || *minute > 59 || *second > 60) return std::nullopt;
    if (stamp.substr(0, 10) != hour_) {
      hour_ = stamp.substr(0, 10);
      hourStart_ = HourStartOf(hour_);
    }
    if (!hourStart_) return std::nullopt;
    return *hourStart_ + std::time_t{*minute} * 60 + *second;
  }

 private:
  std::string hour_;
  std::optional<std::time_t> hourStart_;
};

// $GPRMC's time (hhmmss.ss) and date (ddmmyy) as UTC.
std::optional<std::time_t> FixTimeOf(const std::string& sentence) {
  const decode::SentenceText text(sentence);
  const decode::Sentence fields(text, 0);
  const std::string time = fields.Field(1);
  const std::string date = fields.Field(9);
  if (time.size() < 6 || date.size() != 6) return std::nullopt;
  const auto part = [](std::string_view from, std::size_t at) { return DigitsOf(from.substr(at, 2)); };
  const auto hour = part(time, 0), minute = part(time, 2), second = part(time, 4);
  const auto day = part(date, 0), month = part(date, 2), year = part(date, 4);
  if (!hour || !minute || !second || !day || !month || !year || *month < 1 || *month > 12 || *day < 1) {
    return std::nullopt;
  }
  std::tm utc{};
  utc.tm_year = (*year < 80 ? 2000 : 1900) + *year - 1900;
  utc.tm_mon = *month - 1;
  utc.tm_mday = *day;
  utc.tm_hour = *hour;
  utc.tm_min = *minute;
  utc.tm_sec = *second;
  return static_cast<std::time_t>(platform::UtcSecondsOf(utc));
}

bool IsText(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F;
  });
}

// The sentences of a record: each from its "$" to the comma before the next "$".
std::vector<std::string_view> SentencesOf(std::string_view entries) {
  std::vector<std::string_view> sentences;
  std::size_t start = entries.find('$');
  while (start != std::string_view::npos) {
    const std::size_t next = entries.find('$', start + 1);
    std::string_view sentence = entries.substr(start, next == std::string_view::npos ? next : next - start);
    if (next != std::string_view::npos && sentence.ends_with(',')) sentence.remove_suffix(1);
    sentences.push_back(sentence);
    start = next;
  }
  return sentences;
}

// The rows a sentence shows on the first page that shows it.
std::vector<decode::ShownRow> ShownRowsOf(std::string_view sentence) {
  for (int page = 0; page < decode::kPages; ++page) {
    std::vector<decode::ShownRow> rows = decode::SentenceRows(sentence, page);
    if (!rows.empty()) return rows;
  }
  return {};
}

class LogBuilder {
 public:
  explicit LogBuilder(CaptureLog& log) : log_(log) {}

  void Line(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!IsText(line)) return Skip(SkipReason::kNotText);
    constexpr std::size_t kStamp = 14, kNumber = 8;
    std::optional<std::time_t> time;
    std::optional<int> number;
    if (line.size() >= kStamp + kNumber + 2 && line[kStamp] == ',' && line[kStamp + 1 + kNumber] == ',') {
      time = localTimes_.Of(line.substr(0, kStamp));
      number = DigitsOf(line.substr(kStamp + 1, kNumber));
    }
    if (!time || !number) return Skip(SkipReason::kNoTimeOrNumber);
    const std::vector<std::string_view> sentences = SentencesOf(line.substr(kStamp + kNumber + 2));
    for (const std::string_view sentence : sentences) {
      if (sentence.find('*') == std::string_view::npos) return Skip(SkipReason::kCutSentence);
    }
    LogRecord record;
    record.time = *time;
    record.number = *number;
    std::optional<LogPosition> shownPosition;
    for (const std::string_view sentence : sentences) {
      if (!ChecksumMatches(sentence, sentence.find('*'))) ++record.badChecksums;
      Sentence(record, sentence, shownPosition);
    }
    if (!record.position) record.position = shownPosition;
    record.values.resize(log_.columns.size());
    log_.records.push_back(std::move(record));
  }

  void Skip(SkipReason reason) { ++log_.skipped[static_cast<std::size_t>(reason)]; }

  void Finish() {
    for (LogRecord& record : log_.records) record.values.resize(log_.columns.size());
  }

 private:
  void Sentence(LogRecord& record, std::string_view sentence, std::optional<LogPosition>& shownPosition) {
    const std::vector<decode::ShownRow> rows = ShownRowsOf(sentence);
    const std::string_view key = sentence.substr(0, sentence.find(',') + 1);
    if (key == kNavigationKey && rows.size() >= 3) {
      const std::optional<double> latitude = DegreesOf(rows[1].label, rows[1].value, 'S', 'N');
      const std::optional<double> longitude = DegreesOf(rows[2].label, rows[2].value, 'W', 'E');
      if (latitude && longitude) record.position = LogPosition{*latitude, *longitude};
      record.fixTime = FixTimeOf(std::string(sentence));
      for (std::size_t i = 3; i < rows.size(); ++i) Put(record, key, rows[i], Trimmed(rows[i].label));
      return;
    }
    if (key == kPositionKey && rows.size() >= 2) {
      const std::optional<double> latitude = ShownDegreesOf(rows[0], 'S', 'N');
      const std::optional<double> longitude = ShownDegreesOf(rows[1], 'W', 'E');
      if (latitude && longitude) shownPosition = LogPosition{*latitude, *longitude};
      return;  // its last row is the time of the fix
    }
    for (const decode::ShownRow& row : rows) Put(record, key, row, Trimmed(row.label));
  }

  void Put(LogRecord& record, std::string_view key, const decode::ShownRow& row, const std::string& name) {
    std::string unit(UnitOf(name));
    if (key == kTransducerKey) {
      // The transducer's own unit letter follows its value, where the screen has room for it.
      const std::size_t comma = row.value.find(',');
      if (comma != std::string::npos) {
        const std::string_view after = std::string_view(row.value).substr(comma + 1);
        unit = Trimmed(after.substr(0, after.find(',')));
      }
    }
    const std::string columnKey = std::string(key) + name;
    auto [found, added] = columnOf_.try_emplace(columnKey, log_.columns.size());
    if (added) {
      std::string columnName = Utf8(name);
      // The same label from another kind of sentence: the kind tells them apart.
      const auto sameName = [&](const LogColumn& column) { return column.name == columnName; };
      if (std::any_of(log_.columns.begin(), log_.columns.end(), sameName)) {
        columnName += " " + std::string(key.substr(1, key.size() - 2));
      }
      log_.columns.push_back({columnName, unit, Utf8(row.label)});
    }
    if (found->second >= record.values.size()) record.values.resize(found->second + 1);
    record.values[found->second] = NumberOf(row.value);
  }

  CaptureLog& log_;
  std::map<std::string, std::size_t> columnOf_;
  LocalTimes localTimes_;
};

std::string SizeText(std::uintmax_t bytes) {
  return platform::FormatC("%.1f MiB (%ju bytes)", static_cast<double>(bytes) / (1024.0 * 1024.0), bytes);
}

}  // namespace

std::string_view SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoTimeOrNumber:
      return "no time or record number";
    case SkipReason::kCutSentence:
      return "a sentence cut before its checksum";
    case SkipReason::kNotText:
      return "bytes that are not text";
    case SkipReason::kTooLong:
      return "longer than 64 KiB";
    case SkipReason::kUnfinished:
      return "unfinished last line";
  }
  return "";
}

CaptureLogResult ReadCaptureLog(const std::string& path) {
  CaptureLogResult result;
  // What is there when it is read; a log still being written grows past it meanwhile. A
  // FIFO or a device is refused before it is opened.
  const platform::WholeFile file = platform::ReadWholeRegularFile(path, kLargestLog);
  switch (file.status) {
    case platform::WholeFileStatus::Read:
      break;
    case platform::WholeFileStatus::NotRegular:
      result.error = path + ": not a file";
      return result;
    case platform::WholeFileStatus::TooLarge:
      // Its size, unless it grew past the bound while it was read.
      result.error = path + (file.size > 0 ? " is " + SizeText(file.size) + ", larger" : std::string(" grew larger")) +
                     " than the " + SizeText(kLargestLog) + " a capture log is read to";
      return result;
    case platform::WholeFileStatus::CannotOpen:
    case platform::WholeFileStatus::ReadFailed:
      result.error = platform::WithReason("Cannot read the capture log", path, platform::SystemErrorText(file.error));
      return result;
  }
  if (file.text.empty()) {
    result.error = path + " is empty";
    return result;
  }
  LogBuilder builder(result.log);
  std::string_view rest = file.text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (line.size() > kLongestLine) {
      builder.Skip(SkipReason::kTooLong);
    } else if (end == std::string_view::npos) {
      builder.Skip(SkipReason::kUnfinished);
    } else {
      builder.Line(line);
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  builder.Finish();
  if (result.log.records.empty()) result.error = path + " holds no capture record";
  return result;
}

}  // namespace capture
