// Any bytes as the page file, read at start-up: the key table holds only slot 0 and
// entry keys, nothing outside it changes, and a block decoded with those keys leaves a
// glyph offset in every cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "support/headless_platform.h"
#include "support/temp_dir.h"

namespace {

// The resource bitmaps decoded once, since start-up runs for every input.
class CachedResourceBitmaps final : public platform::BitmapSource {
 public:
  platform::BitmapHandle LoadResource(int id) override {
    platform::BitmapHandle& cached = cache_[id];
    if (!cached) cached = real_.LoadResource(id);
    return cached;
  }
  platform::BitmapHandle LoadFile(const std::string& path) override { return real_.LoadFile(path); }

 private:
  platform::ResourceBitmapSource real_;
  std::map<int, platform::BitmapHandle> cache_;
};

// Start-up repaints twice; the pixels are of no interest here.
class UnpaintedShell final : public test::ScriptedShell {
 public:
  void RepaintNow() override { ++repaints; }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsPageKey(const std::string& key) {
  return key.empty() || (key.size() == 5 && key.compare(0, 2, "#0") == 0 && key.compare(3, 2, "::") == 0);
}

const char kBlock[] =
    "$IIXDR,C,14.8,C,WATERT1*6D\r\n$SDDBT,36.1,f,11.0,M,6.0,F*04\r\n$#0,1,2,3,*00\r\n"
    "$GPGLL,4916.4512,N,12311.1234,W,083005.00,A,A*7C\r\n$SDVHW,,T,242.3,M,6.2,N,11.5,K*5A\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static test::TempDir dir;
  {
    std::ofstream file(dir.File("Kelvane_Page_File.txt"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The headless platform's parts, made once; each input gets a new window on them.
  static UnpaintedShell shell;
  static test::TestClock clock;
  static CachedResourceBitmaps bitmaps;
  static test::MemorySettingsStore settings;
  static platform::PosixSerialPorts serialPorts;
  static platform::Platform platform{shell, clock, bitmaps, settings, serialPorts};
  shell.messages.clear();
  std::unique_ptr<CMainFrame> started;
  {
    // Only for start-up: libFuzzer reads and writes its files in the working folder.
    const test::ScopedWorkingDir workingDir(dir.path());
    started = std::make_unique<CMainFrame>(platform);
  }
  CMainFrame& frame = *started;

  Check(shell.messages.empty());  // a plain file always reads
  for (const auto& page : frame.m_strPageKey) {
    // A page the file reaches starts with "#00::" and has its entries in the slots after it.
    Check(page[0].empty() || page[0] == "#00::");
    for (std::size_t slot = 0; slot < page.size(); ++slot) {
      Check(IsPageKey(page[slot]));
      Check(slot == 0 || page[slot].empty() || !page[slot - 1].empty());
    }
  }
  for (const auto& row : frame.m_nGrid) {
    for (const std::int32_t cell : row) Check(cell == 260);
  }
  for (const auto& entry : frame.m_strCaptureValue) Check(entry.empty());
  Check(frame.m_nPage == 0);
  for (int page = 0; page < CMainFrame::kPages; ++page) {
    frame.m_nPage = page;
    Check(frame.DecodeBlock(kBlock));
    for (const auto& row : frame.m_nGrid) {
      for (const std::int32_t cell : row) Check(cell >= 0 && cell <= 1300 && cell % 20 == 0);
    }
  }
  return 0;
}
