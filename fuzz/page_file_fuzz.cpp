// Any bytes as the page file: the key table holds only slot 0 and entry keys, and a block
// decoded with those keys leaves a glyph offset in every cell.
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
  static const std::string path = dir.File(decode::kPageFileName);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  test::ScriptedShell shell;
  decode::PageKeyTable pageKeys = decode::DefaultPageKeys();
  Check(decode::LoadPageFile(path.c_str(), pageKeys, shell));

  Check(shell.messages.empty());  // a plain file always reads
  for (const auto& page : pageKeys) {
    // A page the file reaches starts with "#00::" and has its entries in the slots after it.
    Check(page[0].empty() || page[0] == "#00::");
    for (std::size_t slot = 0; slot < page.size(); ++slot) {
      Check(IsPageKey(page[slot]));
      Check(slot == 0 || page[slot].empty() || !page[slot - 1].empty());
    }
  }
  decode::Grid grid = {};
  decode::FillGrid(grid, decode::kDashCell);
  std::string label, value;
  decode::CaptureEntries capture;
  for (int page = 0; page < decode::kPages; ++page) {
    decode::DecodeBlock(kBlock, page, pageKeys, {grid, label, value, capture});
    for (const auto& row : grid) {
      for (const std::int32_t cell : row) Check(cell >= 0 && cell <= 1300 && cell % 20 == 0);
    }
  }
  return 0;
}
