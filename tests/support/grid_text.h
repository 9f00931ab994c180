// The screen grid as text, for readable test expectations.
#pragma once

#include <string>

#include "decode/screen_grid.h"

namespace test {

// Row `row` as characters: "_" for a blank cell, the glyph's character otherwise ("-" for
// the dash BlankGrid leaves), "?" for a cell that holds no glyph offset.
inline std::string RowText(const decode::Grid& grid, int row) {
  static const std::string glyphs = "_0123456789._-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (int c = 0; c < decode::kGridCells; ++c) {
    const int v = grid[row][c];
    out += (v % 20 == 0 && v >= 0 && v <= 1300) ? glyphs[static_cast<std::size_t>(v / 20)] : '?';
  }
  return out;
}

// True when every cell shows the dash, as BlankGrid leaves the grid.
inline bool GridIsAllDashes(const decode::Grid& grid) {
  for (int row = 0; row < decode::kGridRows; ++row) {
    if (RowText(grid, row) != "-----------") return false;
  }
  return true;
}

}  // namespace test
