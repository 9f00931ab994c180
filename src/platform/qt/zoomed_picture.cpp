#include "platform/qt/zoomed_picture.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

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

}  // namespace

ZoomedPicture::ZoomedPicture(int width, int height) : frame_(width, height) {
  SetZoom(1);
}

void ZoomedPicture::SetZoom(int zoom) {
  zoom_ = std::max(zoom, 1);
  zoomed_ = QImage(frame_.width() * zoom_, frame_.height() * zoom_, QImage::Format_RGB32);
  Magnify(QRect(0, 0, frame_.width(), frame_.height()));
}

void ZoomedPicture::Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) {
  // The part of the target inside the frame buffer.
  const std::int64_t left = std::max<std::int64_t>(dx, 0);
  const std::int64_t top = std::max<std::int64_t>(dy, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{dx} + w, frame_.width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{dy} + h, frame_.height());
  if (left >= right || top >= bottom) return;
  const auto width = static_cast<int>(right - left);
  std::uint32_t* frame = frame_.data();
  for (std::int64_t y = top; y < bottom; ++y) {
    SourceRow(source, sx + (left - dx), sy + (y - dy), width, frame + y * frame_.width() + left);
  }
  const QRect rect(static_cast<int>(left), static_cast<int>(top), width, static_cast<int>(bottom - top));
  Magnify(rect);
  damage_ += rect;
}

QRegion ZoomedPicture::TakeDamage() {
  QRegion damage;
  damage.swap(damage_);
  return damage;
}

void ZoomedPicture::Magnify(const QRect& rect) {
  // No filtering: a tile stays a tile.
  const int z = zoom_;
  const auto stride = static_cast<std::size_t>(zoomed_.bytesPerLine() / 4);
  auto* zoomed = reinterpret_cast<std::uint32_t*>(zoomed_.bits());
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const std::uint32_t* source = frame_.data() + static_cast<std::size_t>(y) * frame_.width();
    std::uint32_t* first =
        zoomed + static_cast<std::size_t>(y) * z * stride + static_cast<std::size_t>(rect.left()) * z;
    for (int x = rect.left(); x <= rect.right(); ++x) {
      std::fill_n(first + static_cast<std::ptrdiff_t>(x - rect.left()) * z, z, source[x] | kOpaqueBlack);
    }
    for (int k = 1; k < z; ++k) std::copy_n(first, rect.width() * z, first + k * stride);
  }
}

}  // namespace platform
