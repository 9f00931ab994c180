// The sentence decoder: one received block into grid rows and capture entries for the
// page shown.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "decode/page_keys.h"
#include "decode/screen_grid.h"

namespace decode {

// The sentence texts last decoded, by entry; the capture log records them.
inline constexpr int kCaptureEntries = 17;
using CaptureEntries = std::array<std::string, kCaptureEntries>;

// What a pass writes: the grid, the label and value of the row put last, and the capture
// entries.
struct DecodeOutput {
  Grid& grid;
  std::string& label;
  std::string& value;
  CaptureEntries& capture;
};

// Decodes `block` (its text ends at its first zero byte) with the keys of `page`; a page
// outside 0 to 4 decodes nothing.
void DecodeBlock(const std::string& block, int page, const PageKeyTable& pageKeys, const DecodeOutput& out);

// One row a sentence puts on the screen: its row, label and value as the screen shows them.
struct ShownRow {
  int row;
  std::string label;
  std::string value;
};

// The rows that the sentence at the start of `sentence` shows on `page`, in the order the
// decoder puts them; none when it is of no kind the pages decode. The checksum is not looked at.
std::vector<ShownRow> SentenceRows(std::string_view sentence, int page);

// Whether `block` holds the key of one of the sentence kinds the pages decode, wherever it
// lies and whatever the pages' keys.
bool HoldsSentenceKind(const std::string& block);

}  // namespace decode
