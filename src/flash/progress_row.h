// The progress row of the flash commands: FLASH, a blank and a four-digit address in
// cells 0 to 9 of screen row 0, as glyph offsets (glyph code x 20).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace flash {

inline constexpr int kProgressCells = 10;

// "0"-"9" give 1-10, "A"-"F" give 14-19, everything else (small letters too) 0, the blank.
int HexGlyphCode(char c);

// The ten cells for `addressText` (its first four characters; missing ones are blanks).
std::array<std::int32_t, kProgressCells> ProgressRowCells(std::string_view addressText);

}  // namespace flash
