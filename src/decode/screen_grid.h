// The screen grid: 9 rows of 11 cells, each the x-offset of its glyph in the glyph strip
// (glyph code x 20; 0 is the blank glyph, 260 the dash).
#pragma once

#include <cstdint>
#include <string>

namespace decode {

inline constexpr int kGridRows = 9;
inline constexpr int kGridCells = 11;
inline constexpr std::int32_t kGlyphWidth = 20;
inline constexpr std::int32_t kDashCell = 13 * kGlyphWidth;

using Grid = std::int32_t[kGridRows][kGridCells];

// The glyph of the first character of `text`: 0 (blank) for an empty text and for every
// character the strip has no glyph for.
int GlyphCode(const std::string& text);

// Row `row` from `label`, left-aligned and cut at the row's end, and `value`, right-aligned,
// with the cells from the eighth to the value blanked. A row outside the grid changes nothing.
void PutGridRow(Grid& grid, int row, const std::string& label, const std::string& value);

// Every cell to `cell`: kDashCell while no data has come, 0 while a new page waits for it.
void FillGrid(Grid& grid, std::int32_t cell);

}  // namespace decode
