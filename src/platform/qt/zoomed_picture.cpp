#include "platform/qt/zoomed_picture.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
// More copies than a paint makes (the background and each cell); beyond, a window that
// never takes them gets the whole frame buffer instead.
constexpr std::size_t kMostCopies = 256;
// The copies of a block that changes a few cells.
constexpr std::size_t kFewCopies = 16;

// `width` pixels of `source` from (fx, fy) into `out`, opaque black where they lie outside
// it. The coordinates are 64-bit: an offset may be any 32-bit value, and no sum overflows.
void SourceRow(const Bitmap& source, std::int64_t fx, std::int64_t fy, int width, std::uint32_t* out) {
  std::fill_n(out, width, kOpaqueBlack);
  if (fy < 0 || fy >= source.height()) return;
  const std::int64_t first = std::max<std::int64_t>(fx, 0);
  const std::int64_t last = std::min<std::int64_t>(fx + width, source.width());
  if (first >= last) return;
  const std::uint32_t* row = source.data() + fy * source.width();
  std::copy(row + first, row + last, out + (first - fx));
}

// `rect` of `bitmap` (inside it) with each pixel `zoom` pixels wide and each row `rowZoom`
// rows tall; no filtering, so that a tile stays a tile.
QImage Zoomed(const Bitmap& bitmap, const QRect& rect, int zoom, int rowZoom) {
  QImage zoomed(rect.width() * zoom, rect.height() * rowZoom, QImage::Format_RGB32);
  const auto stride = static_cast<std::size_t>(zoomed.bytesPerLine() / 4);
  auto* out = reinterpret_cast<std::uint32_t*>(zoomed.bits());
  for (int y = 0; y < rect.height(); ++y) {
    const std::uint32_t* source =
        bitmap.data() + static_cast<std::size_t>(rect.top() + y) * bitmap.width() + rect.left();
    std::uint32_t* first = out + static_cast<std::size_t>(y) * rowZoom * stride;
    for (int x = 0; x < rect.width(); ++x) {
      std::fill_n(first + static_cast<std::ptrdiff_t>(x) * zoom, zoom, source[x] | kOpaqueBlack);
    }
    for (int k = 1; k < rowZoom; ++k) std::copy_n(first, rect.width() * zoom, first + k * stride);
  }
  return zoomed;
}

}  // namespace

ZoomedPicture::ZoomedPicture(int width, int height) : frame_(width, height) {}

void ZoomedPicture::SetZoom(int zoom) {
  zoom_ = std::max(zoom, 1);
  ready_.clear();
  copies_.clear();
}

void ZoomedPicture::Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) {
  // The part of the target inside the frame buffer.
  const std::int64_t left = std::max<std::int64_t>(dx, 0);
  const std::int64_t top = std::max<std::int64_t>(dy, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{dx} + w, frame_.width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{dy} + h, frame_.height());
  if (left >= right || top >= bottom) return;
  const auto width = static_cast<int>(right - left);
  const auto height = static_cast<int>(bottom - top);
  const std::int64_t fromX = sx + (left - dx);
  const std::int64_t fromY = sy + (top - dy);
  // Only the pixels that change need drawing: the window shows the others already.
  int changedLeft = width;
  int changedRight = -1;
  int changedTop = height;
  int changedBottom = -1;
  row_.resize(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    SourceRow(source, fromX, fromY + y, width, row_.data());
    std::uint32_t* frame = frame_.data() + (top + y) * frame_.width() + left;
    const auto first = std::mismatch(row_.begin(), row_.end(), frame).first;
    if (first == row_.end()) continue;
    const auto last = std::mismatch(row_.rbegin(), row_.rend(), std::reverse_iterator(frame + width)).first;
    changedLeft = std::min(changedLeft, static_cast<int>(first - row_.begin()));
    changedRight = std::max(changedRight, static_cast<int>(row_.rend() - last) - 1);
    changedTop = std::min(changedTop, y);
    changedBottom = y;
    std::copy(row_.begin(), row_.end(), frame);
  }
  if (changedBottom < 0) return;
  if (copies_.size() == kMostCopies) {
    // Never presented (no window to show them): the frame buffer holds what they made.
    copies_.clear();
    const QRect all(0, 0, frame_.width(), frame_.height());
    copies_.push_back({all, all, {}, QPoint()});
  }
  const QRect rect(static_cast<int>(left), static_cast<int>(top), width, height);
  const QRect changed(rect.left() + changedLeft, rect.top() + changedTop, changedRight - changedLeft + 1,
                      changedBottom - changedTop + 1);
  // Only a copy that lies wholly inside the source can be drawn from it.
  const bool inside = fromX >= 0 && fromY >= 0 && fromX + width <= source.width() && fromY + height <= source.height();
  if (!inside) {
    copies_.push_back({rect, changed, {}, QPoint()});
    return;
  }
  copies_.push_back({rect, changed, source.weak_from_this(), QPoint(static_cast<int>(fromX), static_cast<int>(fromY))});
}

std::vector<ZoomedPicture::Piece> ZoomedPicture::TakePieces() {
  // A few copies are drawn where they changed pixels. Many are drawn whole: a whole cell
  // is more to copy, but the cells of a row make one band of rectangles, and the window
  // system's regions cost the square of their bands' rectangles.
  const bool whole = copies_.size() > kFewCopies;
  std::vector<Piece> pieces;
  pieces.reserve(copies_.size());
  for (const CopyMade& copy : copies_) {
    const QRect& rect = whole ? copy.rect : copy.changed;
    pieces.push_back({rect, Ready(copy.source), copy.from + (rect.topLeft() - copy.rect.topLeft())});
  }
  copies_.clear();
  return pieces;
}

QImage ZoomedPicture::Magnified(const QRect& rect) const {
  return Zoomed(frame_, rect & QRect(0, 0, frame_.width(), frame_.height()), zoom_, zoom_);
}

QImage ZoomedPicture::Ready(const std::weak_ptr<const Bitmap>& source) {
  const BitmapHandle shared = source.lock();
  if (!shared) return {};
  // Bitmaps let go of (an earlier theme's) go with their widened pixels.
  std::erase_if(ready_, [](const ReadyBitmap& ready) { return ready.bitmap.expired(); });
  for (const ReadyBitmap& ready : ready_) {
    if (!ready.bitmap.owner_before(source) && !source.owner_before(ready.bitmap)) return ready.widened;
  }
  // Only widened: the rows of a zoom x zoom block are alike, and the window repeats them from
  // one row that stays in the cache rather than reading zoom copies of it.
  ready_.push_back({source, Zoomed(*shared, QRect(0, 0, shared->width(), shared->height()), zoom_, 1)});
  return ready_.back().widened;
}

void WritePiece(const ZoomedPicture::Piece& piece, int zoom, QImage& target, QPoint at, const QRect& clip) {
  const QRect area = QRect(at, piece.rect.size() * zoom) & clip & target.rect();
  if (area.isEmpty()) return;
  const auto width = static_cast<std::size_t>(area.width());
  const auto* sourceRows = reinterpret_cast<const std::uint32_t*>(piece.source.constBits());
  const auto sourceStride = static_cast<std::size_t>(piece.source.bytesPerLine() / 4);
  const std::size_t sourceX = static_cast<std::size_t>(piece.from.x()) * zoom + (area.left() - at.x());
  auto* targetRows = reinterpret_cast<std::uint32_t*>(target.bits());
  const auto targetStride = static_cast<std::size_t>(target.bytesPerLine() / 4);
  for (int y = area.top(); y <= area.bottom();) {
    const int row = (y - at.y()) / zoom;
    const std::uint32_t* source = sourceRows + static_cast<std::size_t>(piece.from.y() + row) * sourceStride + sourceX;
    for (const int end = std::min(at.y() + (row + 1) * zoom, area.bottom() + 1); y < end; ++y) {
      std::copy_n(source, width, targetRows + static_cast<std::size_t>(y) * targetStride + area.left());
    }
  }
}

}  // namespace platform
