// Any bytes as a BMP file: refused, or a picture of the size its header gives and no larger
// than the reader takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::BitmapHandle bitmap = platform::DecodeBmp(data, size);
  if (bitmap && (bitmap->width() <= 0 || bitmap->height() <= 0 || bitmap->width() > 16384 ||
                 bitmap->height() > 16384)) {
    std::abort();
  }
  return 0;
}
