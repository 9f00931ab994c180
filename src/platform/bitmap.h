// Bitmaps, the canvas they are copied to, and where they come from.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A device-independent bitmap held in memory: 0xAARRGGBB pixels, top row first. One that
// handles share (below) no longer changes, so a canvas may keep it ready in a form of its
// own, for as long as a handle holds it.
class Bitmap : public std::enable_shared_from_this<Bitmap> {
 public:
  Bitmap(int width, int height, std::uint32_t fill = 0xFF000000u);
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void setPixel(int x, int y, std::uint32_t argb) { pixels_[static_cast<std::size_t>(y) * width_ + x] = argb; }
  const std::uint32_t* data() const { return pixels_.data(); }
  std::uint32_t* data() { return pixels_.data(); }

  // Bitmaps alive in this process; lets tests prove that themes do not accumulate them.
  static int LiveCount() { return live_.load(); }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  static std::atomic<int> live_;
};

// The handle of a bitmap in use; the last handle to let go releases it.
using BitmapHandle = std::shared_ptr<const Bitmap>;

// Reads an uncompressed BMP of any depth (1, 4 and 8 bits per pixel with a palette, 16, 24
// and 32 bits), bottom-up or top-down. Returns null for anything else, a truncated file
// included.
BitmapHandle DecodeBmp(const std::uint8_t* bytes, std::size_t size);
BitmapHandle LoadBmpFile(const std::string& path);
// Writes `bitmap` as a 24-bit BMP.
std::vector<std::uint8_t> EncodeBmp24(const Bitmap& bitmap);
bool SaveBmpFile(const Bitmap& bitmap, const std::string& path);

// A paint target: the window's client area in its own pixels.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // BitBlt with SRCCOPY: copies w x h pixels of `source` at (sx, sy) to (dx, dy).
  // Pixels that lie outside `source` are copied as opaque black; nothing is written
  // outside the canvas.
  virtual void Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) = 0;
};

// A canvas that draws into a bitmap (the window's frame buffer).
class BitmapCanvas final : public Canvas {
 public:
  explicit BitmapCanvas(Bitmap& target) : target_(target) {}
  void Copy(int dx, int dy, const Bitmap& source, int sx, int sy, int w, int h) override;

 private:
  Bitmap& target_;
};

// Where bitmaps come from: the program's resources, or a file by name.
class BitmapSource {
 public:
  virtual ~BitmapSource() = default;
  // The resource bitmap `id` (122, 123, 132, 134, 200); null when there is none.
  virtual BitmapHandle LoadResource(int id) = 0;
  // A bitmap file; null when it is missing or not a bitmap.
  virtual BitmapHandle LoadFile(const std::string& path) = 0;
};

// The program's embedded resources; files are read as BMP.
class ResourceBitmapSource final : public BitmapSource {
 public:
  BitmapHandle LoadResource(int id) override;
  BitmapHandle LoadFile(const std::string& path) override { return LoadBmpFile(path); }
};

}  // namespace platform
