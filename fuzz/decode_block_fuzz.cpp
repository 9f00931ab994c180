// Any bytes as a received block, on every page, with the default keys, the keys a page
// file gives, or keys the input picks. The decoder must stay inside the block, the grid
// and the capture entries, and leave a glyph offset in every cell.
//
// Input: byte 0 picks the page (value % 5) and the keys (value / 5 % 3: defaults, page
// file, picked); with picked keys the next 8 bytes choose the page's slots 0 to 7; the
// rest is the block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "decode/decoder.h"
#include "decode/page_file.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

namespace {

const char* const kKeyChoices[] = {"$IIXDR,", "$SDMTW,", "$SDDBT,", "$SDVLW,", "$SDVHW,",   "$GPRMC,", "$GPGLL,",
                                   "$SDDBT",  "",        "#00::",   "#0,::",   "$GPRMC,ab", "$GPGSV,"};
constexpr std::size_t kKeyChoiceCount = sizeof kKeyChoices / sizeof kKeyChoices[0];

// The decoder's state as start-up leaves it, kept from one input to the next.
struct Harness {
  decode::PageKeyTable pageFileKeys;
  decode::PageKeyTable pageKeys;
  decode::Grid grid = {};
  std::string label;
  std::string value;
  decode::CaptureEntries capture;

  Harness() {
    test::TempDir dir;
    test::ScriptedShell shell;
    // A page file with a comma entry, whose key survives the cut as "#0,".
    const std::string pageFile = dir.File(decode::kPageFileName);
    std::ofstream(pageFile) << "[Main]0,1,2,3,\n[Wind],,4,\n5,6,7,8,9,A,B,\n\n[x]\n";
    decode::LoadPageFile(pageFile.c_str(), pageFileKeys, shell);
    decode::FillGrid(grid, decode::kDashCell);
  }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  if (size == 0) return 0;
  const int page = data[0] % decode::kPages;
  const int keys = data[0] / decode::kPages % 3;
  std::size_t used = 1;
  harness.pageKeys = keys == 1 ? harness.pageFileKeys : decode::DefaultPageKeys();
  if (keys == 2) {
    for (std::size_t slot = 0; slot < 8 && used < size; ++slot, ++used) {
      harness.pageKeys[static_cast<std::size_t>(page)][slot] = kKeyChoices[data[used] % kKeyChoiceCount];
    }
  }

  const auto before = harness.capture;
  // An exactly sized copy, so that a read past the block's end is caught.
  std::string block(reinterpret_cast<const char*>(data) + used, size - used);
  decode::DecodeBlock(block, page, harness.pageKeys, {harness.grid, harness.label, harness.value, harness.capture});

  for (const auto& row : harness.grid) {
    for (const std::int32_t cell : row) Check(cell >= 0 && cell <= 1300 && cell % 20 == 0);
  }
  for (std::size_t entry = 9; entry < harness.capture.size(); ++entry) Check(harness.capture[entry].empty());
  // What this pass stored is a slice of this block.
  for (std::size_t entry = 0; entry < 9; ++entry) {
    const std::string& kept = harness.capture[entry];
    Check(kept == before[entry] || kept.size() <= size - used);
  }
  return 0;
}
