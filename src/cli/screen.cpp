/*
 * Keeps a copy of the gauge screen and writes it as text or JSON. StartScreen sets up the page,
 * its keys and the first grid; after that each block goes through Take, which updates the grid,
 * status and capture entries, and then to ScreenPrinter::Print.
 */
#include "cli/screen.h"

#include "cli/options.h"
#include "decode/page_file.h"
#include "platform/c_locale.h"
#include "serial/received_block.h"

namespace cli {
namespace {

// The index is the glyph's code: "0" is 1, "A" is 14. RowText divides a cell by kGlyphWidth to get
// it, so the order must match the grid's codes.
constexpr char kGlyphs[] = " 0123456789. -ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kCaptureRecordSlots = 16;
constexpr char kFrame[] = "+-----------+";

// Text for a JSON string: one character per byte, as the line carries it.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += platform::FormatC("\\u%04x", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonLine(const Screen& screen) {
  std::string out = platform::FormatC("{\"block\":%ld,\"page\":%d,\"status\":", screen.blocks, screen.page + 1);
  out += JsonString(screen.status) + ",\"rows\":[";
  for (int row = 0; row < decode::kGridRows; ++row) out += (row ? "," : "") + JsonString(RowText(screen.grid, row));
  out += "],\"capture\":[";
  for (int slot = 0; slot < kCaptureRecordSlots; ++slot) {
    out += (slot ? "," : "") + JsonString(screen.capture[static_cast<std::size_t>(slot)]);
  }
  return out + "]}\n";
}

std::string TextScreen(const Screen& screen, const char* lineEnd) {
  std::string out = platform::FormatC("block %ld, page %s, status %s%s\n", screen.blocks, PageName(screen.page),
                                      screen.status.empty() ? "(none)" : screen.status.c_str(), lineEnd);
  out += std::string(kFrame) + lineEnd + "\n";
  for (int row = 0; row < decode::kGridRows; ++row) out += "|" + RowText(screen.grid, row) + "|" + lineEnd + "\n";
  out += std::string(kFrame) + lineEnd + "\n";
  return out;
}

// The heading and two frame lines add 3. Printing in place moves the cursor up by this count, so
// it must follow any change to TextScreen.
constexpr int kTextScreenLines = decode::kGridRows + 3;

}  // namespace

void Screen::Take(const std::string& block) {
  serial::ShowReceivedBlock(block, status, page, pageKeys, {grid, label, value, capture});
  ++blocks;
}

Screen StartScreen(int page, platform::Messages& messages) {
  Screen screen;
  screen.page = page;
  if (!decode::LoadPageFile(decode::kPageFileName, screen.pageKeys, messages)) {
    // Replaces the whole table, whatever the failed load left in it.
    screen.pageKeys = decode::DefaultPageKeys();
  }
  decode::FillGrid(screen.grid, page == 0 ? decode::kDashCell : 0);
  return screen;
}

std::string RowText(const decode::Grid& grid, int row) {
  std::string out;
  for (const std::int32_t cell : grid[row]) {
    const std::int32_t code = cell / decode::kGlyphWidth;
    // A cell between two glyphs or outside the table, negative ones included, shows as "?".
    out += cell % decode::kGlyphWidth == 0 && code >= 0 && code < static_cast<std::int32_t>(sizeof kGlyphs - 1)
               ? kGlyphs[code]
               : '?';
  }
  return out;
}

void ScreenPrinter::Print(const Screen& screen) {
  switch (style_) {
    case Style::Json:
      std::fputs(JsonLine(screen).c_str(), out_);
      break;
    case Style::Text:
      if (printed_) std::fputs("\n", out_);
      std::fputs(TextScreen(screen, "").c_str(), out_);
      break;
    case Style::TextInPlace:
      // Back to the top of the last screen, each line cleared to its end as it is written.
      if (printed_) std::fprintf(out_, "\x1b[%dF", kTextScreenLines);
      std::fputs(TextScreen(screen, "\x1b[K").c_str(), out_);
      break;
  }
  // Lets a reader at the other end of a pipe see each screen at once.
  std::fflush(out_);
  printed_ = true;
}

}  // namespace cli
