// The capture log: one record per capture interval of the sentences last decoded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "decode/decoder.h"

namespace capture {

// The record numbered `number`, taken at local time `time`: date and time, the number and
// the capture entries, comma-separated and ended by CR LF.
std::string FormatCaptureRecord(const std::tm& time, std::int32_t number, const decode::CaptureEntries& capture);

// Opens the log at `path` for a new recording, emptied; null when it cannot.
std::FILE* OpenCaptureFile(const std::string& path);
// The message of a log that did not open, with its path and the system's error `error`.
std::string CaptureOpenFailure(const std::string& path, int error);
// Closes `file` and forgets it; false when the close reported an error.
bool CloseCaptureFile(std::FILE*& file);
// Writes `line` to the log in one piece; false, with the log cut back to its whole
// records, when it cannot.
bool AppendWholeLine(std::FILE* file, const std::string& line);

// True when a record is due at `now` (whole seconds, compared as unsigned 32-bit), which
// then becomes the time of the last capture.
bool TakeCaptureTime(std::uint32_t& lastCapture, std::int32_t interval, std::int64_t now);

}  // namespace capture
