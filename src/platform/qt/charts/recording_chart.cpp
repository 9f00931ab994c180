/*
 * Shows a log's readings as lines over time, with a check box for each, and saves the plot as a
 * PNG. The full points stay in readings_, while each series holds just the cut that ColumnExtremes
 * makes for the span and width on view. Zooming and panning change the time axis, whose
 * rangeChanged signal has the visible lines cut again from the full points; a change of the plot
 * area does the same. readings_, series_ and boxes_ share one index, which also picks the colour.
 */
#include "platform/qt/charts/recording_chart.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QLineSeries>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "platform/qt/charts/column_extremes.h"

namespace platform {
namespace {

// Pen colours far enough apart to tell the lines from each other and from the grid.
constexpr std::array<QRgb, 8> kDayPens = {0x1F5FBF, 0xC0392B, 0x1E8449, 0x8E44AD,
                                          0xD68910, 0x117A8B, 0x7B241C, 0x2E4053};
constexpr std::array<QRgb, 8> kNightPens = {0x3FB89C, 0xD9822B, 0x6C8EBF, 0xC2B64A,
                                            0xB0577A, 0x8FBF5A, 0x5AB0C2, 0xA08A6C};

struct ChartColours {
  QColor background, plot, text, grid;
};
constexpr ChartColours kDayColours{QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x20, 0x20, 0x20),
                                   QColor(0xD8, 0xD8, 0xD8)};
// The main window's Night colours, so that the chart does not light up the wheelhouse.
constexpr ChartColours kNightColours{QColor(0x0B, 0x0F, 0x0E), QColor(0x07, 0x0A, 0x09), QColor(0x3F, 0xB8, 0x9C),
                                     QColor(0x24, 0x54, 0x4A)};

// The wheel zooms the time axis around the pointer, a drag pans it, a double click shows
// the whole log again.
class PanZoomView final : public QChartView {
 public:
  explicit PanZoomView(QChart* chart) : QChartView(chart) {
    setRenderHint(QPainter::Antialiasing, false);
    setDragMode(QGraphicsView::NoDrag);
  }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    // 1.25 undoes 0.8, so a notch in and a notch out give the same width again.
    const qreal factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;
    const QRectF area = chart()->plotArea();
    const qreal atX = std::clamp(event->position().x(), area.left(), area.right());
    // Zooms the plot area's width around the pointer, keeping its height.
    const qreal width = area.width() * factor;
    // The pointer keeps its share of the width: with the area from 100 to 600 and the pointer at
    // 200, factor 0.8 gives 120 to 520, and 200 is still a fifth of the way in.
    const qreal left = atX - (atX - area.left()) * factor;
    chart()->zoomIn(QRectF(left, area.top(), width, area.height()));
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF to = event->position();
    // Scrolls by the step since the last move, so dragging 10 pixels to the left brings up later
    // times and the line stays under the pointer.
    chart()->scroll(dragFrom_.x() - to.x(), 0);
    dragFrom_ = to;
    event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    chart()->zoomReset();
    event->accept();
  }

 private:
  QPointF dragFrom_;
};

}  // namespace

// The view takes over the chart, and the chart its axes and series; the widgets get parents
// through the layouts and the scroll area, so nothing is deleted by hand.
RecordingChart::RecordingChart(const QString& title, std::vector<ChartReading> readings, QWidget* parent)
    : QWidget(parent),
      readings_(std::move(readings)),
      chart_(new QChart),
      view_(new PanZoomView(chart_)),
      timeAxis_(new QDateTimeAxis),
      valueAxis_(new QValueAxis) {
  setWindowTitle(title);
  chart_->legend()->hide();
  chart_->addAxis(timeAxis_, Qt::AlignBottom);
  chart_->addAxis(valueAxis_, Qt::AlignLeft);
  // QDateTimeAxis shows the machine's local time.
  timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
  timeAxis_->setTickCount(6);

  auto* boxes = new QWidget;
  auto* boxLayout = new QVBoxLayout(boxes);
  qreal first = std::numeric_limits<qreal>::max();
  qreal last = std::numeric_limits<qreal>::lowest();
  for (std::size_t i = 0; i < readings_.size(); ++i) {
    const ChartReading& reading = readings_[i];
    auto* series = new QLineSeries;
    // Drawn by the raster painter: OpenGL is not on every machine nor offscreen.
    series->setUseOpenGL(false);
    chart_->addSeries(series);
    series->attachAxis(timeAxis_);
    series->attachAxis(valueAxis_);
    series_.push_back(series);
    if (!reading.points.isEmpty()) {
      first = std::min(first, reading.points.front().x());
      last = std::max(last, reading.points.back().x());
    }
    auto* box = new QCheckBox(reading.name);
    // Checked before the connection is made: toggled would otherwise call ShowReading while boxes_
    // still lacks this box.
    box->setChecked(true);
    connect(box, &QCheckBox::toggled, this, [this, i](bool shown) { ShowReading(static_cast<int>(i), shown); });
    boxLayout->addWidget(box);
    boxes_.push_back(box);
  }
  boxLayout->addStretch();
  // Without points first stays above last and the axis is left alone. A single instant, say 5000,
  // is widened to 5000 to 6000, as a span of no width cannot be cut into columns.
  if (first <= last) ShowSpan(first, last == first ? first + 1000 : last);
  FitValueAxis();
  FitLines();
  connect(timeAxis_, &QDateTimeAxis::rangeChanged, this, [this] { FitLines(); });
  connect(chart_, &QChart::plotAreaChanged, this, [this] { FitLines(); });

  auto* scroll = new QScrollArea;
  scroll->setWidget(boxes);
  scroll->setWidgetResizable(true);
  auto* save = new QPushButton(tr("Save picture..."));
  connect(save, &QPushButton::clicked, this, [this] { SavePictureAsked(); });
  auto* side = new QVBoxLayout;
  side->addWidget(scroll, 1);
  side->addWidget(save);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(side);
  layout->addWidget(view_, 1);
  resize(900, 500);
  // Comes after the loop, since it gives pens to series_ and swatches to boxes_, which must be
  // filled by then.
  SetNight(false);
}

RecordingChart::~RecordingChart() = default;

// Colours repeat after eight: readings 0 and 8 share one.
QColor RecordingChart::ReadingColour(int index) const {
  const auto& pens = night_ ? kNightPens : kDayPens;
  return QColor(pens.at(static_cast<std::size_t>(index) % pens.size()));
}

void RecordingChart::SetNight(bool night) {
  night_ = night;
  const ChartColours& colours = night ? kNightColours : kDayColours;
  chart_->setBackgroundBrush(colours.background);
  chart_->setPlotAreaBackgroundBrush(colours.plot);
  chart_->setPlotAreaBackgroundVisible(true);
  chart_->setTitleBrush(colours.text);
  view_->setBackgroundBrush(colours.background);
  for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(timeAxis_), static_cast<QAbstractAxis*>(valueAxis_)}) {
    axis->setLabelsBrush(colours.text);
    axis->setLinePenColor(colours.grid);
    axis->setGridLineColor(colours.grid);
  }
  for (std::size_t i = 0; i < series_.size(); ++i) {
    QPen pen(ReadingColour(static_cast<int>(i)));
    pen.setWidth(2);
    series_[i]->setPen(pen);
    // The box's swatch is the line's key.
    QPixmap swatch(12, 12);
    swatch.fill(pen.color());
    boxes_[i]->setIcon(swatch);
  }
}

void RecordingChart::ShowReading(int index, bool shown) {
  series_.at(static_cast<std::size_t>(index))->setVisible(shown);
  // The series must have its new visibility by now, for FitLine skips hidden ones; zooms made
  // while it was hidden have left its points out of date.
  FitLine(static_cast<std::size_t>(index));
  QCheckBox* box = boxes_.at(static_cast<std::size_t>(index));
  // A call from code changes the box here, and its toggled signal calls this method again; that
  // second call finds the box already matching, which ends the round.
  if (box->isChecked() != shown) box->setChecked(shown);
  FitValueAxis();
}

void RecordingChart::ShowSpan(qreal first, qreal last) {
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first)),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last)));
}

// Goes through the full points of the visible readings over the whole log, so zooming the time
// axis does not change the heights. Values from 10 to 30 give an axis from 9 to 31, a flat 5 gives
// 4 to 6, and no visible points give -0.05 to 1.05.
void RecordingChart::FitValueAxis() {
  qreal low = std::numeric_limits<qreal>::max();
  qreal high = std::numeric_limits<qreal>::lowest();
  for (std::size_t i = 0; i < readings_.size(); ++i) {
    if (!series_[i]->isVisible()) continue;
    for (const QPointF& p : readings_[i].points) {
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
  }
  if (low > high) {
    low = 0;
    high = 1;
  }
  // A margin keeps a flat line off the plot's edge.
  const qreal margin = high > low ? (high - low) * 0.05 : 1;
  valueAxis_->setRange(low - margin, high + margin);
}

void RecordingChart::FitLines() {
  for (std::size_t i = 0; i < series_.size(); ++i) FitLine(i);
}

void RecordingChart::FitLine(std::size_t index) {
  QLineSeries* series = series_[index];
  const auto columns = static_cast<int>(chart_->plotArea().width());
  // Before its first layout the plot has no width; its layout fits the lines then.
  if (!series->isVisible() || columns <= 0) return;
  const auto first = static_cast<qreal>(timeAxis_->min().toMSecsSinceEpoch());
  const auto last = static_cast<qreal>(timeAxis_->max().toMSecsSinceEpoch());
  // Starts from the full points, not from those in the series, so detail dropped at a wide span
  // returns on zooming in.
  series->replace(ColumnExtremes(readings_[index].points, first, last, columns));
}

// Takes the view with its present zoom and colours, without the check boxes beside it; false when
// the file cannot be written.
bool RecordingChart::SavePicture(const QString& path) const {
  return view_->grab().save(path, "PNG");
}

void RecordingChart::SavePictureAsked() {
  QString path = QFileDialog::getSaveFileName(this, tr("Save picture"), QString(), tr("PNG Images (*.png)"));
  if (path.isEmpty()) return;
  // "trip" becomes "trip.png", while "trip.PNG" stays as it is.
  if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
  if (!SavePicture(path)) QMessageBox::warning(this, windowTitle(), tr("Cannot write %1").arg(path));
}

}  // namespace platform
