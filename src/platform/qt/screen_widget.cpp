#include "platform/qt/screen_widget.h"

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

ScreenWidget::ScreenWidget(QWidget* parent) : QWidget(parent), frameBuffer_(kScreenWidth, kScreenHeight) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetZoom(1);
}

void ScreenWidget::SetZoom(int zoom) {
  zoom_ = std::max(zoom, 1);
  // The zoom counts device pixels; the widget's size is in logical ones.
  const qreal ratio = devicePixelRatioF();
  setFixedSize(static_cast<int>(std::ceil(kScreenWidth * zoom_ / ratio)),
               static_cast<int>(std::ceil(kScreenHeight * zoom_ / ratio)));
  Rescale();
  update();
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
  if (!qFuzzyCompare(zoomed_.devicePixelRatio(), devicePixelRatioF())) Rescale();
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(QPointF(0, 0), zoomed_);
}

}  // namespace platform
