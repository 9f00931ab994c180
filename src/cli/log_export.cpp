/*
 * Turns a capture log into CSV, GPX or JSON and reports what it held. RunExport reads the log, has
 * ExportText build the whole output in memory, writes it to a file or to the output stream, and
 * only then prints the summary on the error stream. A failure at any of these steps returns
 * kExitFile without a summary. The three formatters walk the records in log order and share the
 * number and time helpers, while each format has its own escaping.
 */
#include "cli/log_export.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "platform/c_locale.h"
#include "platform/clock.h"
#include "platform/durable_file.h"
#include "platform/failure_reason.h"

namespace cli {
namespace {

// Up to ten significant digits without trailing zeros: 12.50 gives 12.5. From 1e10 on it switches
// to an exponent, which CSV readers and JSON both take.
std::string Number(double value) {
  return platform::FormatC("%.10g", value);
}

// Fixed notation, because GPX coordinates are plain decimals: %g would write 0.00001 as 1e-05.
// Seven decimals resolve about a centimetre of latitude.
std::string Degrees(double value) {
  return platform::FormatC("%.7f", value);
}

// Quotes a field only when it holds a comma, a quote or a line end, and doubles the quotes inside:
// a"b,c becomes "a""b,c".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Names and units are UTF-8 and pass as they are; only quotes, backslashes and controls
// are escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += platform::FormatC("\\u%04x", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// One pass over the input, so the ampersands of inserted entities are not escaped again.
std::string XmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ColumnTitle(const capture::LogColumn& column) {
  return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

std::string Csv(const capture::CaptureLog& log) {
  std::string out = "time,record";
  // The title is quoted after the unit is joined on, so a comma in either part stays inside one
  // field.
  for (const capture::LogColumn& column : log.columns) out += "," + CsvField(ColumnTitle(column));
  out += ",bad checksums,latitude,longitude\r\n";
  for (const capture::LogRecord& record : log.records) {
    out += LocalIsoTime(record.time) + platform::FormatC(",%d", static_cast<int>(record.number));
    // A missing reading still writes its comma, which keeps later values under their titles. The
    // values must be in the order of log.columns.
    for (const std::optional<double>& value : record.values) out += "," + (value ? Number(*value) : std::string());
    out += platform::FormatC(",%d,", record.badChecksums);
    // Both branches fill two fields: without a position the single comma separates two empty ones,
    // so the row ends in ",," after the checksum count.
    if (record.position)
      out += Degrees(record.position->latitude) + "," + Degrees(record.position->longitude);
    else
      out += ",";
    out += "\r\n";
  }
  return out;
}

std::string UtcIsoTime(std::time_t time) {
  const std::tm utc = platform::UtcCalendar(time);
  return platform::FormatC("%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                           utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string Gpx(const capture::CaptureLog& log, const std::string& name) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"kelvane-cli\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
      "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "  <trk>\n    <name>" +
      XmlText(name) + "</name>\n    <trkseg>\n";
  for (const capture::LogRecord& record : log.records) {
    // Records without a position leave no gap: the points before and after them follow each other
    // in the same segment.
    if (!record.position) continue;
    // The position's own fix time is preferred, with the record's time standing in when there is
    // none. GPX times are UTC, unlike the local times of the other two formats.
    out += "      <trkpt lat=\"" + Degrees(record.position->latitude) + "\" lon=\"" +
           Degrees(record.position->longitude) + "\"><time>" + UtcIsoTime(record.fixTime.value_or(record.time)) +
           "</time></trkpt>\n";
  }
  return out + "    </trkseg>\n  </trk>\n</gpx>\n";
}

// One object per line with no array around them, so the output can be read line by line; a log
// without records gives empty text.
std::string Json(const capture::CaptureLog& log) {
  std::string out;
  for (const capture::LogRecord& record : log.records) {
    out += "{\"time\":" + JsonString(LocalIsoTime(record.time)) +
           platform::FormatC(",\"record\":%d,\"readings\":{", static_cast<int>(record.number));
    for (std::size_t i = 0; i < log.columns.size(); ++i) {
      // Indexed by column, so each record must hold at least as many values as the log has
      // columns.
      const std::optional<double>& value = record.values[i];
      out += (i ? "," : "") + JsonString(log.columns[i].name) + ":" + (value ? Number(*value) : "null");
    }
    out += platform::FormatC("},\"bad_checksums\":%d,\"position\":", record.badChecksums);
    if (record.position) {
      out += "{\"latitude\":" + Degrees(record.position->latitude) +
             ",\"longitude\":" + Degrees(record.position->longitude) + "}";
    } else {
      out += "null";
    }
    out += "}\n";
  }
  return out;
}

}  // namespace

std::string LocalIsoTime(std::time_t time) {
  const std::tm local = platform::LocalCalendar(time);
  // The zone's offset at that moment: the local calendar read as UTC, less the moment.
  const long offset = static_cast<long>(platform::UtcSecondsOf(local) - static_cast<std::int64_t>(time));
  // The sign is printed separately, so the division works on the magnitude. At UTC-3:30 the offset
  // is -12600 s, which gives 210 minutes and "-03:30"; dividing the negative number would put a
  // minus in both parts.
  const long minutes = std::labs(offset) / 60;
  return platform::FormatC("%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                           minutes / 60, minutes % 60);
}

std::string ExportText(const capture::CaptureLog& log, ExportFormat format, const std::string& name) {
  switch (format) {
    case ExportFormat::Csv:
      return Csv(log);
    case ExportFormat::Gpx:
      return Gpx(log, name);
    case ExportFormat::Json:
      return Json(log);
  }
  return {};
}

std::string ExportSummary(const capture::CaptureLog& log, const std::string& name) {
  std::string out = platform::FormatC("%s: %zu records", name.c_str(), log.records.size());
  // front() and back() need at least one record. The span is that of the first and last records in
  // log order, not of the earliest and latest times.
  if (!log.records.empty()) {
    out += ", " + LocalIsoTime(log.records.front().time) + " to " + LocalIsoTime(log.records.back().time);
  }
  std::size_t positions = 0;
  for (const capture::LogRecord& record : log.records) positions += record.position ? 1 : 0;
  out += platform::FormatC("\n%zu readings:", log.columns.size());
  for (const capture::LogColumn& column : log.columns) out += " " + ColumnTitle(column) + ";";
  // Drops the semicolon after the last title; without columns the last character is the colon,
  // which stays.
  if (!log.columns.empty()) out.pop_back();
  out += platform::FormatC("\n%zu positions\n", positions);
  long skipped = 0;
  std::string reasons;
  for (std::size_t reason = 0; reason < capture::kSkipReasons; ++reason) {
    const long count = log.skipped[reason];
    if (count == 0) continue;
    skipped += count;
    // The first reason opens with a colon and later ones with a comma: counts of 3 and 1 give "4
    // lines skipped: 3 ..., 1 ...". The reasons are gathered apart because the total before them
    // is known only after the loop.
    reasons += platform::FormatC("%s%ld ", reasons.empty() ? ": " : ", ", count);
    reasons += capture::SkipReasonText(static_cast<capture::SkipReason>(reason));
  }
  return out + platform::FormatC("%ld lines skipped", skipped) + reasons + "\n";
}

namespace {

// `text` into `path` whole or not at all: written beside it, then put in its place.
std::string WriteWhole(const std::string& path, const std::string& text) {
  std::string aside;
  std::FILE* file = platform::CreateAside(path, aside);
  if (file == nullptr) return platform::WithReason("Cannot write", path, platform::SystemErrorText(errno));
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    // Saved first, since closing and removing the file may overwrite errno and the message would
    // then give the wrong reason.
    const int error = errno;
    std::fclose(file);
    platform::RemoveFile(aside);
    return platform::WithReason("Cannot write", path, platform::SystemErrorText(error));
  }
  const int error = platform::KeepAside(file, aside, path);
  // KeepAside returns its error number, 0 for success, so errno is not consulted here.
  return error == 0 ? std::string() : platform::WithReason("Cannot write", path, platform::SystemErrorText(error));
}

}  // namespace

int RunExport(const Options& options, Console& console) {
  const capture::CaptureLogResult read = capture::ReadCaptureLog(options.file);
  // Returns before any output is opened, so a log that cannot be read leaves an existing export as
  // it was.
  if (!read.error.empty()) {
    std::fprintf(console.err, "kelvane-cli: %s\n", read.error.c_str());
    return kExitFile;
  }
  // CSV is the default; the log's path doubles as the track name in GPX.
  const std::string text = ExportText(read.log, options.exportFormat.value_or(ExportFormat::Csv), options.file);
  if (options.output) {
    if (const std::string failure = WriteWhole(*options.output, text); !failure.empty()) {
      std::fprintf(console.err, "kelvane-cli: %s\n", failure.c_str());
      return kExitFile;
    }
  } else if (std::fwrite(text.data(), 1, text.size(), console.out) != text.size() || std::fflush(console.out) != 0) {
    // The flush is checked as well because a buffered write can succeed although the device later
    // refuses the data, as on a full disk.
    std::fprintf(console.err, "kelvane-cli: cannot write the export to standard output\n");
    return kExitFile;
  }
  // Kept off the output stream so that a piped export holds nothing but the data.
  std::fputs(ExportSummary(read.log, options.file).c_str(), console.err);
  return kExitDone;
}

}  // namespace cli
