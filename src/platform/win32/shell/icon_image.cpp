/*
 * Turns an embedded PNG into a Win32 icon: the file is looked up by its number, decoded to RGBA
 * bytes, repacked into a 32-bit bitmap with alpha and joined with a mask. A failed lookup, decode
 * or colour bitmap ends it with null.
 */
#include "platform/win32/shell/icon_image.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "embedded.h"

// PNG only, kept to this file: the platform library decodes BMP with its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
// A larger side fails to decode, which also keeps width * height * 4 well within an int.
#define STBI_MAX_DIMENSIONS 1024
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace platform {

HICON__* LoadIconResource(int id) {
  const auto& files = res::EmbeddedFiles();
  const auto it = files.find(res::kIconKeyBase + id);
  if (it == files.end()) return nullptr;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The 4 asks for RGBA whatever the PNG holds; channels only reports what it held. The pointer
  // frees the pixels on every return.
  const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
      stbi_load_from_memory(it->second.data, static_cast<int>(it->second.size), &width, &height, &channels, 4),
      stbi_image_free);
  if (!rgba) return nullptr;

  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = width;
  header.bV5Height = -height;  // top row first
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  auto* pixels = static_cast<std::uint32_t*>(bits);
  const stbi_uc* p = rgba.get();
  // The bytes R, G, B, A become one word laid out as the masks above say: 11 22 33 FF gives
  // 0xFF112233.
  for (int i = 0; i < width * height; ++i, p += 4) {
    pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  // The alpha channel decides; the mask, all clear, only has to be there (rows of whole WORDs).
  const std::vector<std::uint8_t> clear(static_cast<std::size_t>((width + 15) / 16) * 2 * height, 0);
  // A width of 17 gives (17 + 15) / 16 = 2 WORDs, so 4 bytes a row.
  HBITMAP mask = CreateBitmap(width, height, 1, 1, clear.data());
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  // The icon has its own copies of both bitmaps, so these are deleted whether or not it was made.
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace platform
