// A capture log's readings as chart lines: one line a named reading, over local time.
#pragma once

#include <string>
#include <vector>

#include "platform/qt/charts/recording_chart.h"

namespace platform {

struct ReadingsOrError {
  std::vector<ChartReading> readings;
  std::string error;  // the reader's own words; empty when the log was read
};

// The log at `path`, read-only: it may be the one being written.
ReadingsOrError LoadLogReadings(const std::string& path);

}  // namespace platform
