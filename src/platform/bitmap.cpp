#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "embedded.h"

namespace platform {

std::atomic<int> Bitmap::live_{0};

Bitmap::Bitmap(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {
  ++live_;
}

Bitmap::Bitmap(const Bitmap& other) : width_(other.width_), height_(other.height_), pixels_(other.pixels_) {
  ++live_;
}

Bitmap::~Bitmap() {
  --live_;
}

namespace {

std::uint32_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

BitmapHandle DecodeBmp(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t kFileHeader = 14;
  if (bytes == nullptr || size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  const std::uint32_t dataOffset = ReadLe(bytes + 10, 4);
  const std::uint32_t infoSize = ReadLe(bytes + 14, 4);
  if (infoSize < 40) return nullptr;
  const auto width = static_cast<std::int32_t>(ReadLe(bytes + 18, 4));
  const auto rawHeight = static_cast<std::int32_t>(ReadLe(bytes + 22, 4));
  const std::uint32_t planes = ReadLe(bytes + 26, 2);
  const std::uint32_t bpp = ReadLe(bytes + 28, 2);
  const std::uint32_t compression = ReadLe(bytes + 30, 4);
  // BI_RGB, or BI_BITFIELDS for 32-bit files with the usual masks.
  if (planes != 1 || (bpp != 24 && bpp != 32) || !(compression == 0 || (compression == 3 && bpp == 32))) {
    return nullptr;
  }
  if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight < -16384 || rawHeight > 16384) return nullptr;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  if (dataOffset > size || stride * height > size - dataOffset) return nullptr;

  auto bitmap = std::make_shared<Bitmap>(width, height);
  const int step = static_cast<int>(bpp / 8);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bytes + dataOffset + stride * (topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * step;
      bitmap->setPixel(x, y, 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
    }
  }
  return bitmap;
}

BitmapHandle LoadBmpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeBmp(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> EncodeBmp24(const Bitmap& bitmap) {
  const std::size_t stride = ((static_cast<std::size_t>(bitmap.width()) * 24 + 31) / 32) * 4;
  const std::size_t imageSize = stride * bitmap.height();
  std::vector<std::uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutLe(out, static_cast<std::uint32_t>(54 + imageSize), 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(bitmap.width()), 4);
  PutLe(out, static_cast<std::uint32_t>(bitmap.height()), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, static_cast<std::uint32_t>(imageSize), 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = bitmap.height() - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint32_t p = bitmap.pixel(x, y);
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p >> 16));
    }
    out.resize(rowStart + stride, 0);
  }
  return out;
}

bool SaveBmpFile(const Bitmap& bitmap, const std::string& path) {
  const std::vector<std::uint8_t> bytes = EncodeBmp24(bitmap);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

void BitmapCanvas::Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) {
  // Positions in 64 bits: an offset near the ends of int must not wrap into the picture.
  using Wide = std::int64_t;
  for (int y = 0; y < h; ++y) {
    const Wide ty = Wide{dy} + y;
    if (ty < 0 || ty >= target_.height()) continue;
    const Wide fy = Wide{sy} + y;
    for (int x = 0; x < w; ++x) {
      const Wide tx = Wide{dx} + x;
      if (tx < 0 || tx >= target_.width()) continue;
      const Wide fx = Wide{sx} + x;
      const bool inside = fx >= 0 && fy >= 0 && fx < source.width() && fy < source.height();
      target_.setPixel(static_cast<int>(tx), static_cast<int>(ty),
                       inside ? source.pixel(static_cast<int>(fx), static_cast<int>(fy)) : 0xFF000000u);
    }
  }
}

BitmapHandle ResourceBitmapSource::LoadResource(int id) {
  const auto& files = res::EmbeddedFiles();
  const auto it = files.find(id);
  if (it == files.end() || id >= res::kIconKeyBase) return nullptr;
  return DecodeBmp(it->second.data, it->second.size);
}

}  // namespace platform
