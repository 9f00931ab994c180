// The chart window of a capture log: each reading a line over local time, the readings
// shown chosen by check boxes, zoom with the wheel, pan by dragging, the Day or Night
// colours, and the picture saved as PNG.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
class QVBoxLayout;
class QCheckBox;

namespace platform {

// One reading over time: x is milliseconds since the epoch, y the reading's value.
struct ChartReading {
  QString name;  // as the screen labels it, with its unit
  QList<QPointF> points;
};

class RecordingChart final : public QWidget {
 public:
  RecordingChart(const QString& title, std::vector<ChartReading> readings, QWidget* parent = nullptr);
  ~RecordingChart() override;
  RecordingChart(const RecordingChart&) = delete;
  RecordingChart& operator=(const RecordingChart&) = delete;

  void SetNight(bool night);
  void ShowReading(int index, bool shown);
  // The chart as shown, at its size on screen; false when the file cannot be written.
  bool SavePicture(const QString& path) const;
  // The time span shown, in milliseconds since the epoch.
  void ShowSpan(qreal first, qreal last);
  // The pen colour of reading `index`.
  QColor ReadingColour(int index) const;
  QChartView& view() const { return *view_; }
  QLineSeries& series(int index) const { return *series_.at(index); }

 private:
  void SavePictureAsked();
  void FitValueAxis();
  // The shown lines cut down to the points the plot's width can show of the time shown.
  void FitLines();
  void FitLine(std::size_t index);

  std::vector<ChartReading> readings_;
  QChart* chart_;
  QChartView* view_;
  QDateTimeAxis* timeAxis_;
  QValueAxis* valueAxis_;
  std::vector<QLineSeries*> series_;
  std::vector<QCheckBox*> boxes_;
  bool night_ = false;
};

}  // namespace platform
