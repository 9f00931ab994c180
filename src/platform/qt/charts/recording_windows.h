// The chart windows of the Qt front-end: one a capture log opened, beside the main window,
// in the main window's Day or Night colours.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/qt/charts/recording_chart.h"
#include "platform/shell.h"

namespace platform {

class RecordingWindows final : public RecordingViewer {
 public:
  // A log that cannot be read is reported through `messages`.
  explicit RecordingWindows(Messages& messages) : messages_(messages) {}
  ~RecordingWindows() override;
  RecordingWindows(const RecordingWindows&) = delete;
  RecordingWindows& operator=(const RecordingWindows&) = delete;

  void ViewRecording(const std::string& path) override;
  void SetNight(bool night);
  // The windows still open, the latest last.
  std::vector<RecordingChart*> OpenWindows() const;
  void CloseAll();

 private:
  Messages& messages_;
  std::vector<QPointer<RecordingChart>> windows_;
  bool night_ = false;
};

}  // namespace platform
