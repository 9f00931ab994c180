// The artwork files embedded into the binary, by resource number.
#pragma once

#include <cstddef>
#include <map>

namespace res {

struct EmbeddedFile {
  const unsigned char* data;
  std::size_t size;
};

// Bitmaps 122, 123, 132, 134, 200 (BMP) under their numbers; icons 121 and 200 (PNG)
// under kIconKeyBase plus their numbers.
inline constexpr int kIconKeyBase = 1000;
const std::map<int, EmbeddedFile>& EmbeddedFiles();

}  // namespace res
