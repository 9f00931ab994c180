// The gauge screen of the window, kept as the window keeps it, and shown as text: the
// grid after each block, with the box's status text.
#pragma once

#include <cstdio>
#include <string>

#include "decode/decoder.h"
#include "decode/page_keys.h"
#include "decode/screen_grid.h"
#include "platform/shell.h"

namespace cli {

struct Screen {
  int page = 0;
  decode::PageKeyTable pageKeys;
  decode::Grid grid{};
  std::string label;
  std::string value;
  decode::CaptureEntries capture;
  std::string status;  // the box's status text
  long blocks = 0;     // blocks taken

  // What a received block does to the window's screen: the status text, then the decoder.
  void Take(const std::string& block);
};

// The screen as the window starts it on `page`: the page file's keys (its read errors told
// through `messages`) or the defaults; dashes on the first page, blank cells on another,
// as after its page command.
Screen StartScreen(int page, platform::Messages& messages);

// Row `row` of the grid as its glyphs' characters, a blank cell as a space.
std::string RowText(const decode::Grid& grid, int row);

// Prints a screen per block: as text, redrawn over the last one on a terminal, or as one
// JSON object per line.
class ScreenPrinter {
 public:
  enum class Style { Text, TextInPlace, Json };
  ScreenPrinter(std::FILE* out, Style style) : out_(out), style_(style) {}
  void Print(const Screen& screen);

 private:
  std::FILE* out_;
  Style style_;
  bool printed_ = false;
};

}  // namespace cli
