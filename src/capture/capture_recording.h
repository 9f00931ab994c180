// The capture log: one record per capture interval of the sentences last decoded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "decode/decoder.h"
#include "platform/clock.h"
#include "platform/shell.h"

namespace capture {

// The record numbered `number`, taken at local time `time`: date and time, the number and
// the capture entries, comma-separated and ended by CR LF.
std::string FormatCaptureRecord(const std::tm& time, std::int32_t number, const decode::CaptureEntries& capture);

// What went wrong, as the messages to show (caption "Error") in their order; empty when
// nothing did.
using Failures = std::vector<std::string>;
// Shows each of `failures` with an OK button; true when there are none.
bool ShowFailures(platform::Messages& messages, const Failures& failures);

// A recording over the fields that hold it, the window's record or a console's own: the
// open log, whether it runs, the records written (the number of the next one) and the time
// of the last record, which outlives the recording.
struct Recording {
  std::FILE*& file;
  bool& running;
  std::int32_t& count;
  std::uint32_t& lastCapture;

  // Opens the log at `path`, emptied, and runs with records numbered from 0. When it
  // cannot, the recording stays off and the result says why; records follow the blocks
  // of a line, so without `lineUp` it stays off with nothing to say.
  Failures Start(const std::string& path, bool lineUp);
  // True while it runs and a record is due at `now` (whole seconds, compared as unsigned
  // 32-bit with the last capture plus `interval`), which then becomes the last capture.
  bool Due(std::int32_t interval, std::int64_t now);
  // Writes the record of `capture` at the clock's local time and counts it. A log that
  // cannot take it whole is cut back to its whole records, closed and stopped.
  Failures Write(platform::Clock& clock, const decode::CaptureEntries& capture);
  // Closes the log and stops.
  Failures Stop();
};

}  // namespace capture
