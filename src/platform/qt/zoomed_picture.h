// The gauge screen's picture: the frame buffer the renderer paints, and what each copy
// asks the window to show anew at a whole zoom (each pixel a zoom x zoom block).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"

namespace platform {

// A canvas on the frame buffer that remembers what its copies change as pieces for the
// window to draw.
// A bitmap that handles share is kept ready widened to the zoom once a piece of it is taken
// to be drawn, so that its pieces are drawn with plain copies of its rows straight from it;
// any other piece is drawn from the frame buffer, magnified then. Copies that are never
// drawn (the window not shown yet, a theme replaced before it was) widen nothing.
class ZoomedPicture final : public Canvas {
 public:
  // `rect` of the frame buffer, to be drawn from `source` (a bitmap widened to the zoom: each
  // pixel `zoom` wide, each row standing for `zoom` rows) at `from` (in the bitmap's own
  // pixels); a null source means the frame buffer itself.
  struct Piece {
    QRect rect;
    QImage source;
    QPoint from;
  };

  ZoomedPicture(int width, int height);

  // Pixels written here directly reach the window with a draw of the frame buffer (an
  // expose, a zoom change), or where a later copy changes them again.
  Bitmap& frameBuffer() { return frame_; }
  int zoom() const { return zoom_; }
  // The picture's size at the zoom.
  QSize size() const { return QSize(frame_.width(), frame_.height()) * zoom_; }
  // Takes `zoom` (at least 1). The bitmaps kept ready and the pieces not yet taken go: the
  // whole picture is to be drawn anew.
  void SetZoom(int zoom);

  // BitBlt with SRCCOPY, as BitmapCanvas: opaque black where the source has no pixels.
  void Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) override;
  // The pieces of the copies since the last call, in their order: where two overlap the
  // later one holds. A copy that changed nothing has none.
  std::vector<Piece> TakePieces();
  // Forgets the copies since the last call, for a window that cannot show them: it draws
  // the frame buffer when it can again.
  void DropPieces() { copies_.clear(); }
  // The part of `rect` inside the frame buffer, at the zoom.
  QImage Magnified(const QRect& rect) const;

 private:
  // `source` widened to the zoom, made on the first piece of it taken at this zoom; null once
  // no handle shares it any more (or never did: a bitmap that may still change).
  QImage Ready(const std::weak_ptr<const Bitmap>& source);

  // What a copy wrote: `rect`, the part of it that `changed`, and where it came from in
  // `source` (none for the frame buffer's pixels).
  struct CopyMade {
    QRect rect;
    QRect changed;
    std::weak_ptr<const Bitmap> source;
    QPoint from;
  };
  struct ReadyBitmap {
    std::weak_ptr<const Bitmap> bitmap;
    QImage widened;
  };

  Bitmap frame_;
  int zoom_ = 1;
  std::vector<ReadyBitmap> ready_;
  std::vector<CopyMade> copies_;
  std::vector<std::uint32_t> row_;  // a copy's row before it reaches the frame buffer
};

// Writes `piece`, which has a source, at `zoom` into `target` (32-bit opaque pixels) with its
// top left at `at`, only inside `clip`: each source row `zoom` times.
void WritePiece(const ZoomedPicture::Piece& piece, int zoom, QImage& target, QPoint at, const QRect& clip);

}  // namespace platform
