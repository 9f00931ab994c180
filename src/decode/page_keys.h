// The sentence keys of the five pages when no page file is read.
#pragma once

#include <array>
#include <string>

namespace decode {

inline constexpr int kPages = 5;
inline constexpr int kPageSlots = 9;

using PageKeyTable = std::array<std::array<std::string, kPageSlots>, kPages>;

const PageKeyTable& DefaultPageKeys();

}  // namespace decode
