/*
 * Turns each column of a capture log that holds values into one named line of points, in
 * milliseconds as the chart's time axis takes them, or passes on the reader's error with no
 * readings.
 */
#include "platform/qt/charts/log_readings.h"

#include "capture/capture_log.h"

namespace platform {

ReadingsOrError LoadLogReadings(const std::string& path) {
  const capture::CaptureLogResult read = capture::ReadCaptureLog(path);
  if (!read.error.empty()) return {{}, read.error};
  const capture::CaptureLog& log = read.log;
  ReadingsOrError result;
  for (std::size_t column = 0; column < log.columns.size(); ++column) {
    const capture::LogColumn& named = log.columns[column];
    ChartReading reading;
    reading.name = QString::fromStdString(named.name);
    if (!named.unit.empty()) reading.name += QStringLiteral(" (%1)").arg(QString::fromStdString(named.unit));
    for (const capture::LogRecord& record : log.records) {
      // A record shorter than the column list, or without a value here, adds no point, so the line
      // runs straight to the next one. Time 12 becomes x 12000.
      if (column < record.values.size() && record.values[column])
        reading.points.append({static_cast<qreal>(record.time) * 1000, *record.values[column]});
    }
    // A reading no record holds a value of would be a check box with nothing behind it.
    if (!reading.points.isEmpty()) result.readings.push_back(std::move(reading));
  }
  if (result.readings.empty()) result.error = path + " holds no readings to chart.";
  return result;
}

}  // namespace platform
