// The gauge screen: a 240 x 286 frame buffer shown at an integer zoom, pixel for pixel.
#pragma once

#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QWidget>
#include <vector>

#include "platform/bitmap.h"
#include "platform/qt/zoomed_picture.h"
#include "platform/screen_zoom.h"

class QPainter;

namespace platform {

inline int ZoomForScreen(QSize available, qreal devicePixelRatio) {
  return ZoomForScreen(available.width(), available.height(), devicePixelRatio);
}

class ScreenWidget final : public QWidget {
 public:
  explicit ScreenWidget(QWidget* parent = nullptr);

  // The frame buffer persists between paints: a paint that copies only the cells leaves
  // the rest of the picture as it was.
  Bitmap& frameBuffer() { return picture_.frameBuffer(); }
  // The canvas the window's paints draw on.
  Canvas& canvas() { return picture_; }
  // Shows what the paints since the last call changed, and nothing else; at once when the
  // widget is visible.
  void PresentNow();

  // The zoom shown: the largest that fits the widget, the picture centred in it.
  int zoom() const { return picture_.zoom(); }
  // The zoom the window is made for: the widget, and its window, take the picture's size
  // at `zoom`. A window made larger or smaller later shows the zoom that fits it.
  void SetZoom(int zoom);

  // Gives the window the size of its contents with the picture at the preferred zoom.
  void FitWindow();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The widget's size, in logical pixels, that shows the picture at `zoom` exactly.
  QSize PictureSize(int zoom) const;
  // Takes the zoom that fits the widget as it is now.
  void Refit();
  // Where the picture is shown, in logical pixels: centred, on whole device pixels.
  QRectF PictureArea() const;
  // Where `rect` of the frame buffer is shown, in logical pixels.
  QRectF Shown(const QRect& rect) const;
  // `rect` (logical pixels) drawn from the frame buffer, black around the picture.
  void DrawFrameBuffer(QPainter& painter, const QRect& rect) const;
  // The part of `piece` inside `region` (all of it without one): its source's rows written
  // straight into `pixels` (the painter's, when they can be written) where it covers whole
  // pixels, otherwise from the frame buffer.
  void DrawPiece(QPainter& painter, QImage* pixels, const ZoomedPicture::Piece& piece, const QRegion* region) const;

  ZoomedPicture picture_;
  std::vector<ZoomedPicture::Piece> presenting_;  // what PresentNow asks the paint to draw
  QRegion presented_;                             // and where, in logical pixels
  qreal ratio_ = 0;                               // the device pixel ratio the zoom was fitted to
  int preferredZoom_ = 1;
  QSize fittedWindow_;  // the window's size as FitWindow last made it
};

}  // namespace platform
