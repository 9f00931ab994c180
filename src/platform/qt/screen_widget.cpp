#include "platform/qt/screen_widget.h"

#include <QEvent>
#include <QLayout>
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

ScreenWidget::ScreenWidget(QWidget* parent) : QWidget(parent), frameBuffer_(kScreenWidth, kScreenHeight) {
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
  const int fitting = ZoomToFit(size() * devicePixelRatioF());
  if (fitting == zoom_ && zoomed_.width() == kScreenWidth * zoom_) return;
  zoom_ = fitting;
  Rescale();
}

void ScreenWidget::PresentNow() {
  Rescale();
  repaint();
}

void ScreenWidget::Rescale() {
  // Each frame-buffer pixel becomes a zoom x zoom block: no filtering, so a tile stays a tile.
  const int z = zoom_;
  if (zoomed_.width() != kScreenWidth * z) zoomed_ = QImage(kScreenWidth * z, kScreenHeight * z, QImage::Format_RGB32);
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* first = reinterpret_cast<std::uint32_t*>(zoomed_.scanLine(y * z));
    const std::uint32_t* source = frameBuffer_.data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x)
      std::fill_n(first + static_cast<std::ptrdiff_t>(x) * z, z, source[x] | 0xFF000000u);
    for (int k = 1; k < z; ++k)
      std::copy_n(first, kScreenWidth * z, reinterpret_cast<std::uint32_t*>(zoomed_.scanLine(y * z + k)));
  }
  zoomed_.setDevicePixelRatio(devicePixelRatioF());
}

void ScreenWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const qreal ratio = devicePixelRatioF();
  if (!qFuzzyCompare(zoomed_.devicePixelRatio(), ratio)) {
    Refit();
    Rescale();
  }
  painter.fillRect(rect(), Qt::black);
  // Centred on whole device pixels, so that every block stays whole.
  const QSize spare = size() * ratio - zoomed_.size();
  painter.drawImage(QPointF(std::max(spare.width() / 2, 0) / ratio, std::max(spare.height() / 2, 0) / ratio), zoomed_);
}

}  // namespace platform
