/*
 * Turns an address text into the glyph offsets of the progress row: six fixed cells, then four
 * looked up from the text.
 */
#include "flash/progress_row.h"

namespace flash {
namespace {

constexpr std::int32_t kGlyphWidth = 20;
// F, L, A, S, H and a blank.
constexpr std::int32_t kFlashWordCells[] = {380, 500, 280, 640, 420, 0};
constexpr std::size_t kAddressDigits = 4;

}  // namespace

int HexGlyphCode(char c) {
  if (c >= '0' && c <= '9') return c - '0' + 1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 14;
  return 0;
}

std::array<std::int32_t, kProgressCells> ProgressRowCells(std::string_view addressText) {
  std::array<std::int32_t, kProgressCells> cells{};
  std::size_t cell = 0;
  for (const std::int32_t value : kFlashWordCells) cells[cell++] = value;
  for (std::size_t i = 0; i < kAddressDigits; ++i) {
    // 'A' has code 14, so its cell holds 280, the same offset as the A in the fixed word.
    cells[cell++] = i < addressText.size() ? HexGlyphCode(addressText[i]) * kGlyphWidth : 0;
  }
  return cells;
}

}  // namespace flash
