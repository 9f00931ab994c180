// The gauge screen: a 240 x 286 frame buffer shown at an integer zoom, pixel for pixel.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include "platform/bitmap.h"

namespace platform {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 286;

// The largest whole zoom (in device pixels per frame-buffer pixel) at which the picture
// takes at most four fifths of the available screen area; at least 1.
int ZoomForScreen(QSize available, qreal devicePixelRatio);

class ScreenWidget final : public QWidget {
 public:
  explicit ScreenWidget(QWidget* parent = nullptr);

  // The frame buffer persists between paints: a paint that copies only the cells leaves
  // the rest of the picture as it was.
  Bitmap& frameBuffer() { return frameBuffer_; }
  // Shows the frame buffer as it is now; paints at once when the widget is visible.
  void PresentNow();

  int zoom() const { return zoom_; }
  void SetZoom(int zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Rescale();

  Bitmap frameBuffer_;
  QImage zoomed_;
  int zoom_ = 1;
};

}  // namespace platform
