#include "decode/screen_grid.h"

#include <algorithm>

namespace decode {

int GlyphCode(const std::string& text) {
  if (text.empty()) return 0;
  const auto c = static_cast<signed char>(text[0]);
  if (c == ' ') return 0;
  if (c == '-') return 13;
  if (c == '.') return 11;
  if (c >= '0' && c <= '9') return c - 47;
  if (c >= 'A' && c <= 'Z') return c - 51;
  if (c >= 'a' && c <= 'z') return c - 57;
  return 0;
}

void PutGridRow(Grid& grid, int row, const std::string& label, const std::string& value) {
  if (row < 0 || row >= kGridRows) return;
  std::int32_t* cells = grid[row];

  // A label longer than the row is cut at its 11th character.
  const std::size_t labelCells = std::min<std::size_t>(label.size(), kGridCells);
  for (std::size_t i = 0; i < labelCells; ++i) cells[i] = GlyphCode(label.substr(i, 1)) * kGlyphWidth;

  // The value is right-aligned; characters without a glyph take no cell. A value with
  // more than 11 glyphs keeps its rightmost 11.
  int k = kGridCells - 1;
  for (auto it = value.rbegin(); it != value.rend() && k >= 0; ++it) {
    const int g = GlyphCode(std::string(1, *it));
    if (g > 0) cells[k--] = g * kGlyphWidth;
  }
  for (int c = 7; c <= k; ++c) cells[c] = 0;
}

void FillGrid(Grid& grid, std::int32_t cell) {
  for (auto& row : grid) std::fill(std::begin(row), std::end(row), cell);
}

}  // namespace decode
