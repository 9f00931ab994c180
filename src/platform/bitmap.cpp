#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "embedded.h"

// stb_image for BMP files only: every uncompressed depth (1, 4, 8, 16, 24 and 32 bits per
// pixel, palettes and bit fields), bottom-up or top-down.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace platform {

std::atomic<int> Bitmap::live_{0};

Bitmap::Bitmap(int width, int height, std::uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {
  ++live_;
}

// A copy is a bitmap of its own, shared by no handle yet.
Bitmap::Bitmap(const Bitmap& other)
    : std::enable_shared_from_this<Bitmap>(other), width_(other.width_), height_(other.height_), pixels_(other.pixels_) {
  ++live_;
}

Bitmap::~Bitmap() {
  --live_;
}

namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The bytes of a file as stb_image reads them. stb_image gives zeros for whatever lies past
// the end of a cut file; the reader notes every such request, so that the file is refused.
struct BmpReader {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t position = 0;
  bool pastEnd = false;

  static int Read(void* user, char* data, int wanted) {
    auto& r = *static_cast<BmpReader*>(user);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)), r.size - r.position);
    if (count == 0 && wanted > 0) r.pastEnd = true;
    std::memcpy(data, r.bytes + r.position, count);
    r.position += count;
    return static_cast<int>(count);
  }
  static void Skip(void* user, int count) {
    auto& r = *static_cast<BmpReader*>(user);
    if (count < 0 || static_cast<std::size_t>(count) > r.size - r.position) {
      r.pastEnd = true;
      r.position = r.size;
      return;
    }
    r.position += static_cast<std::size_t>(count);
  }
  static int AtEnd(void* user) {
    const auto& r = *static_cast<BmpReader*>(user);
    return r.position == r.size ? 1 : 0;
  }
};

constexpr int kLargestSide = 16384;

std::uint32_t ReadLe(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The common case, an uncompressed 24-bit file whose rows are all there (the program's
// artwork and the files that replace it), read row by row: several times faster than
// stb_image's byte by byte. Null for any other file, which stb_image then reads.
BitmapHandle DecodeWholeBmp24(const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t kFileHeader = 14;
  constexpr std::size_t kInfoHeader = 40;
  if (size < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  const std::uint32_t offset = ReadLe(bytes + 10, 4);
  const std::uint32_t infoSize = ReadLe(bytes + 14, 4);
  const auto width = static_cast<std::int32_t>(ReadLe(bytes + 18, 4));
  const auto height = static_cast<std::int32_t>(ReadLe(bytes + 22, 4));
  const bool plain24 = ReadLe(bytes + 26, 2) == 1 && ReadLe(bytes + 28, 2) == 24 && ReadLe(bytes + 30, 4) == 0;
  if (!plain24 || infoSize < kInfoHeader || offset < kFileHeader + infoSize) return nullptr;
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (width <= 0 || width > kLargestSide || rows <= 0 || rows > kLargestSide) return nullptr;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  if (offset > size || (size - offset) / stride < static_cast<std::size_t>(rows)) return nullptr;

  auto bitmap = std::make_shared<Bitmap>(width, static_cast<int>(rows));
  for (std::int64_t row = 0; row < rows; ++row) {
    // Rows run bottom-up unless the height is negative.
    const std::int64_t y = height < 0 ? row : rows - 1 - row;
    const std::uint8_t* p = bytes + offset + static_cast<std::size_t>(row) * stride;
    std::uint32_t* out = bitmap->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::int32_t x = 0; x < width; ++x, p += 3) {
      out[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
  }
  return bitmap;
}

}  // namespace

BitmapHandle DecodeBmp(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) return nullptr;
  if (BitmapHandle whole = DecodeWholeBmp24(bytes, size)) return whole;
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) == 0) return nullptr;
  // A top-down file gives its height as a negative number.
  const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
  if (width <= 0 || width > kLargestSide || rows <= 0 || rows > kLargestSide) return nullptr;
  // Even at 1 bit per pixel the rows need this many bytes: a file that is far too small is
  // refused before its picture is allocated.
  const std::size_t leastRowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  if (leastRowBytes * static_cast<std::size_t>(rows) > size) return nullptr;

  BmpReader reader{bytes, size};
  const stbi_io_callbacks callbacks{BmpReader::Read, BmpReader::Skip, BmpReader::AtEnd};
  const std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_callbacks(&callbacks, &reader, &width, &height, &channels, 3), stbi_image_free);
  if (!rgb || reader.pastEnd) return nullptr;

  auto bitmap = std::make_shared<Bitmap>(width, height);
  const stbi_uc* p = rgb.get();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 3) {
      bitmap->setPixel(x, y, 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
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
