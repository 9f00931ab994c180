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
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "decode/page_keys.h"
#include "support/headless_platform.h"
#include "support/temp_dir.h"

namespace {

const char* const kKeyChoices[] = {"$IIXDR,", "$SDMTW,", "$SDDBT,", "$SDVLW,", "$SDVHW,",   "$GPRMC,", "$GPGLL,",
                                   "$SDDBT",  "",        "#00::",   "#0,::",   "$GPRMC,ab", "$GPGSV,"};
constexpr std::size_t kKeyChoiceCount = sizeof kKeyChoices / sizeof kKeyChoices[0];

struct Harness {
  test::TempDir dir;
  test::HeadlessPlatform platform;
  std::unique_ptr<CMainFrame> frame;
  PageKeyTable pageFileKeys;

  Harness() {
    // Only for start-up: libFuzzer reads and writes its files in the working folder.
    const test::ScopedWorkingDir workingDir(dir.path());
    // A page file with a comma entry, whose key survives the cut as "#0,".
    std::ofstream(dir.File("Kelvane_Page_File.txt")) << "[Main]0,1,2,3,\n[Wind],,4,\n5,6,7,8,9,A,B,\n\n[x]\n";
    frame = std::make_unique<CMainFrame>(platform.platform);
    pageFileKeys = frame->m_strPageKey;
  }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  CMainFrame& frame = *harness.frame;
  if (size == 0) return 0;
  const int page = data[0] % CMainFrame::kPages;
  const int keys = data[0] / CMainFrame::kPages % 3;
  std::size_t used = 1;
  frame.m_strPageKey = keys == 1 ? harness.pageFileKeys : DefaultPageKeys();
  if (keys == 2) {
    for (std::size_t slot = 0; slot < 8 && used < size; ++slot, ++used) {
      frame.m_strPageKey[static_cast<std::size_t>(page)][slot] = kKeyChoices[data[used] % kKeyChoiceCount];
    }
  }
  frame.m_nPage = page;

  const auto before = frame.m_strCaptureValue;
  // An exactly sized copy, so that a read past the block's end is caught.
  std::string block(reinterpret_cast<const char*>(data) + used, size - used);
  Check(frame.DecodeBlock(block));

  for (const auto& row : frame.m_nGrid) {
    for (const std::int32_t cell : row) Check(cell >= 0 && cell <= 1300 && cell % 20 == 0);
  }
  for (std::size_t entry = 9; entry < frame.m_strCaptureValue.size(); ++entry) {
    Check(frame.m_strCaptureValue[entry].empty());
  }
  // What this pass stored is a slice of this block.
  for (std::size_t entry = 0; entry < 9; ++entry) {
    const std::string& kept = frame.m_strCaptureValue[entry];
    Check(kept == before[entry] || kept.size() <= size - used);
  }
  return 0;
}
