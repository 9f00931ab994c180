/*
 * Opens a chart window for a log that loads and keeps a guarded pointer to it. A window deletes
 * itself on closing, which nulls its pointer, so a null in the list means a closed window. The
 * night flag is kept apart from the windows, so later ones open in the current colours.
 */
#include "platform/qt/charts/recording_windows.h"

#include <QFileInfo>

#include "platform/qt/charts/log_readings.h"

namespace platform {

RecordingWindows::~RecordingWindows() {
  CloseAll();
}

void RecordingWindows::ViewRecording(const std::string& path) {
  const QString name = QString::fromStdString(path);
  const ReadingsOrError log = LoadLogReadings(path);
  if (!log.error.empty()) {
    messages_.ShowMessage(log.error, "View recording", MessageButtons::Ok);
    return;
  }
  auto* chart = new RecordingChart(QFileInfo(name).fileName(), log.readings);
  chart->setAttribute(Qt::WA_DeleteOnClose);
  chart->SetNight(night_);
  // Closed windows leave null pointers behind; they go before the list grows.
  std::erase_if(windows_, [](const QPointer<RecordingChart>& window) { return window.isNull(); });
  windows_.emplace_back(chart);
  chart->show();
}

void RecordingWindows::SetNight(bool night) {
  night_ = night;
  for (const auto& window : windows_) {
    if (window) window->SetNight(night);
  }
}

std::vector<RecordingChart*> RecordingWindows::OpenWindows() const {
  std::vector<RecordingChart*> open;
  for (const auto& window : windows_) {
    if (window) open.push_back(window.data());
  }
  return open;
}

void RecordingWindows::CloseAll() {
  // Deleting a window nulls its entry but leaves the list's length alone; for one already closed
  // this deletes null, which does nothing.
  for (const auto& window : windows_) delete window.data();
  windows_.clear();
}

}  // namespace platform
