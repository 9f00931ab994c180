// The gauge screen's picture twice: the frame buffer the renderer paints, and the same
// picture at a whole zoom (each pixel a zoom x zoom block), which the window shows.
#pragma once

#include <QImage>
#include <QRegion>

#include "platform/bitmap.h"

namespace platform {

// A canvas on the frame buffer that keeps the zoomed picture up to date as it is painted:
// each copy redraws its rectangle at the zoom as well and adds it to the damage, which
// tells the window what to show anew.
class ZoomedPicture final : public Canvas {
 public:
  ZoomedPicture(int width, int height);

  // Pixels written here directly reach the zoomed picture with the next copy that
  // changes them, or with the next SetZoom.
  Bitmap& frameBuffer() { return frame_; }
  const QImage& image() const { return zoomed_; }
  int zoom() const { return zoom_; }
  // Draws the whole picture anew at `zoom` (at least 1).
  void SetZoom(int zoom);

  // BitBlt with SRCCOPY, as BitmapCanvas: opaque black where the source has no pixels.
  void Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) override;
  // The frame buffer's rectangles that copies changed since the last call.
  QRegion TakeDamage();

 private:
  // Redraws `rect` of the frame buffer into the zoomed picture.
  void Magnify(const QRect& rect);

  Bitmap frame_;
  QImage zoomed_;
  int zoom_ = 0;
  QRegion damage_;
};

}  // namespace platform
