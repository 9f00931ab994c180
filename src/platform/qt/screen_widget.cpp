#include "platform/qt/screen_widget.h"

#include <QEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

int ZoomForScreen(QSize available, qreal devicePixelRatio) {
  const double width = available.width() * devicePixelRatio * 0.8;
  const double height = available.height() * devicePixelRatio * 0.8;
  const int zoom = static_cast<int>(std::min(std::floor(width / kScreenWidth), std::floor(height / kScreenHeight)));
  return std::max(zoom, 1);
}

int ZoomToFit(QSize deviceSize) {
  return std::max(std::min(deviceSize.width() / kScreenWidth, deviceSize.height() / kScreenHeight), 1);
}

ScreenWidget::ScreenWidget(QWidget* parent) : QWidget(parent), picture_(kScreenWidth, kScreenHeight) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (window() != this) window()->installEventFilter(this);
  SetZoom(1);
}

QSize ScreenWidget::PictureSize(int zoom) const {
  // The zoom counts device pixels; the widget's size is in logical ones.
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::ceil(kScreenWidth * zoom / ratio)),
          static_cast<int>(std::ceil(kScreenHeight * zoom / ratio))};
}

QSize ScreenWidget::sizeHint() const {
  return PictureSize(preferredZoom_);
}

QSize ScreenWidget::minimumSizeHint() const {
  return PictureSize(1);
}

void ScreenWidget::SetZoom(int zoom) {
  preferredZoom_ = std::max(zoom, 1);
  updateGeometry();
  resize(sizeHint());
  if (QLayout* layout = window()->layout(); layout && window() != this) layout->invalidate();
  FitWindow();
  Refit();
  update();
}

void ScreenWidget::FitWindow() {
  QWidget* top = window();
  if (top == this) return;
  fittedWindow_ = top->sizeHint();
  top->resize(fittedWindow_);
}

bool ScreenWidget::eventFilter(QObject* watched, QEvent* event) {
  // The menu bar and the tool bar arrive after the picture: a window still at the size
  // made for its zoom grows with them, one that the user or the desktop sized stays so.
  if (watched == window() && event->type() == QEvent::LayoutRequest && window()->size() == fittedWindow_) {
    FitWindow();
  }
  return QWidget::eventFilter(watched, event);
}

void ScreenWidget::resizeEvent(QResizeEvent* /*event*/) {
  Refit();
}

void ScreenWidget::Refit() {
  ratio_ = devicePixelRatioF();
  const int fitting = ZoomToFit(size() * ratio_);
  if (fitting != picture_.zoom()) picture_.SetZoom(fitting);
}

void ScreenWidget::PresentNow() {
  const QRegion damage = picture_.TakeDamage();
  if (damage.isEmpty()) return;
  // Frame-buffer pixels to the widget's logical ones, each rectangle grown to whole ones.
  const QRectF area = PictureArea();
  const qreal scale = picture_.zoom() / ratio_;
  QRegion shown;
  for (const QRect& rect : damage) {
    shown += QRectF(area.topLeft() + QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
  }
  repaint(shown);
}

QRectF ScreenWidget::PictureArea() const {
  const QSize picture = picture_.image().size();
  const QSize spare = size() * ratio_ - picture;
  return {QPointF(std::max(spare.width() / 2, 0), std::max(spare.height() / 2, 0)) / ratio_, QSizeF(picture) / ratio_};
}

void ScreenWidget::paintEvent(QPaintEvent* event) {
  if (!qFuzzyCompare(devicePixelRatioF(), ratio_)) Refit();
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRectF area = PictureArea();
  // Only the rectangles asked for: a block's paint asks for its changed cells alone. Each
  // is drawn clipped to itself, which lets the raster engine copy the lines straight,
  // rather than go span by span through the clip of the whole region.
  for (const QRect& rect : event->region()) {
    painter.setClipRect(rect);
    const QRectF shown = QRectF(rect) & area;
    if (shown != QRectF(rect)) painter.fillRect(rect, Qt::black);
    if (shown.isEmpty()) continue;
    const QRectF source((shown.topLeft() - area.topLeft()) * ratio_, shown.size() * ratio_);
    painter.drawImage(shown, picture_.image(), source);
  }
}

}  // namespace platform
