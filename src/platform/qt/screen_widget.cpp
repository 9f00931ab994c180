#include "platform/qt/screen_widget.h"

#include <QEvent>
#include <QLayout>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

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
  const QSize device = size() * ratio_;
  const int fitting = ZoomToFit(device.width(), device.height());
  if (fitting == picture_.zoom()) return;
  picture_.SetZoom(fitting);
  // Pieces made at the old zoom: the whole picture is drawn anew from the frame buffer.
  presenting_.clear();
  presented_ = QRegion();
}

namespace {

// The union of `rects` [first, last), merged in pairs: adding them one by one to a region
// would cost the square of their number.
QRegion UnionOf(const std::vector<QRect>& rects, std::size_t first, std::size_t last) {
  if (last - first == 1) return rects[first];
  const std::size_t middle = first + (last - first) / 2;
  return UnionOf(rects, first, middle) | UnionOf(rects, middle, last);
}

}  // namespace

void ScreenWidget::PresentNow() {
  // A hidden window (one not shown yet included) paints nothing now; once shown it draws
  // the frame buffer.
  if (!isVisible() || !updatesEnabled()) {
    picture_.DropPieces();
    return;
  }
  presenting_ = picture_.TakePieces();
  if (presenting_.empty()) return;
  std::vector<QRect> rects;
  rects.reserve(presenting_.size());
  for (const ZoomedPicture::Piece& piece : presenting_) rects.push_back(Shown(piece.rect).toAlignedRect());
  presented_ = UnionOf(rects, 0, rects.size());
  // Painted at once, or, while the window cannot show it, later from the frame buffer.
  repaint(presented_);
  presenting_.clear();
  presented_ = QRegion();
}

QRectF ScreenWidget::PictureArea() const {
  const QSize picture = picture_.size();
  const QSize spare = size() * ratio_ - picture;
  return {QPointF(std::max(spare.width() / 2, 0), std::max(spare.height() / 2, 0)) / ratio_, QSizeF(picture) / ratio_};
}

QRectF ScreenWidget::Shown(const QRect& rect) const {
  const qreal scale = picture_.zoom() / ratio_;
  return {PictureArea().topLeft() + QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale};
}

void ScreenWidget::DrawFrameBuffer(QPainter& painter, const QRect& rect) const {
  painter.setClipRect(rect);
  const QRectF area = PictureArea();
  const QRectF shown = QRectF(rect) & area;
  if (shown != QRectF(rect)) painter.fillRect(rect, Qt::black);
  if (shown.isEmpty()) return;
  // The frame buffer's pixels under `shown`, whole ones.
  const qreal scale = picture_.zoom() / ratio_;
  const QPointF first = (shown.topLeft() - area.topLeft()) / scale;
  const QPointF last = (shown.bottomRight() - area.topLeft()) / scale;
  const QRect pixels(QPoint(static_cast<int>(std::floor(first.x())), static_cast<int>(std::floor(first.y()))),
                     QPoint(static_cast<int>(std::ceil(last.x())) - 1, static_cast<int>(std::ceil(last.y())) - 1));
  const QRect inside = pixels & QRect(QPoint(0, 0), picture_.size() / picture_.zoom());
  painter.drawImage(Shown(inside), picture_.Magnified(inside));
}

namespace {

// The pixels the painter paints when they are an image of 32-bit pixels that may be written
// straight (opaque ones look alike in the three forms); null otherwise.
QImage* WritablePixels(QPainter& painter) {
  QPaintDevice* device = painter.paintEngine()->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  const bool rgb32 = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                     format == QImage::Format_ARGB32_Premultiplied;
  // A shared image would be copied at the first write, away from the painter's.
  return rgb32 && image->isDetached() ? image : nullptr;
}

bool OnWholePixels(const QRectF& rect) {
  return QRectF(rect.toAlignedRect()) == rect;
}

}  // namespace

void ScreenWidget::DrawPiece(QPainter& painter, QImage* pixels, const ZoomedPicture::Piece& piece,
                             const QRegion* region) const {
  const QRectF target = Shown(piece.rect);
  const QRect whole = target.toAlignedRect();
  const QRegion part = region ? *region & whole : QRegion(whole);
  const int z = picture_.zoom();
  const QTransform& toDevice = painter.deviceTransform();
  const QRectF device = toDevice.mapRect(target);
  const bool direct = pixels != nullptr && !piece.source.isNull() && QRectF(whole) == target &&
                      toDevice.type() <= QTransform::TxScale && OnWholePixels(device) &&
                      device.size() == QSizeF(piece.rect.size() * z);
  for (const QRect& rect : part) {
    const QRectF clip = toDevice.mapRect(QRectF(rect));
    if (direct && OnWholePixels(clip)) {
      WritePiece(piece, z, *pixels, device.topLeft().toPoint(), clip.toRect());
    } else {
      DrawFrameBuffer(painter, rect);
    }
  }
}

void ScreenWidget::paintEvent(QPaintEvent* event) {
  if (!qFuzzyCompare(devicePixelRatioF(), ratio_)) Refit();
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // What the pieces of a block's paint do not cover (an expose, a zoom change) comes from
  // the frame buffer, each rectangle clipped to itself, which lets the raster engine copy
  // the lines straight rather than go span by span through the clip of the whole region;
  // then the pieces, in their order.
  const QRegion& region = event->region();
  const bool onlyPieces = region == presented_;
  if (!onlyPieces) {
    for (const QRect& rect : region - presented_) DrawFrameBuffer(painter, rect);
  }
  if (presenting_.empty()) return;
  QImage* pixels = WritablePixels(painter);
  for (const ZoomedPicture::Piece& piece : presenting_) {
    DrawPiece(painter, pixels, piece, onlyPieces ? nullptr : &region);
  }
}

}  // namespace platform
