// export: a capture log as CSV, a GPX track or JSON lines, and a summary of what it held.
#pragma once

#include <ctime>
#include <string>

#include "capture/capture_log.h"
#include "cli/options.h"

namespace cli {

// `time` as ISO 8601 local time with the offset the machine's time zone gives it.
std::string LocalIsoTime(std::time_t time);

// The records of `log` in `format`; `name` names the GPX track.
std::string ExportText(const capture::CaptureLog& log, ExportFormat format, const std::string& name);

// Records, time span, readings found and the lines skipped with their reasons.
std::string ExportSummary(const capture::CaptureLog& log, const std::string& name);

}  // namespace cli
