/*
 * Checks the address range an image is taken to load, with `end` one past the last byte. A table
 * spans width times lines from its address: 8 * 64 is 0x200, so 0x2000 runs to 0x2200, and the end
 * is capped at 0x10000. Loader records give their lowest and highest address: 4 bytes at 0x0030
 * end at 0x0034. Whatever gives no narrower range counts as the whole 64 KB.
 */
#include "flash/image_span.h"

#include <gtest/gtest.h>

#include <string>

#include "support/flash_image_text.h"

namespace {

TEST(ImageAddressSpan, RunsOverWhatEachKindOfImageLoads) {
  const struct {
    const char* name;
    std::string text;
    unsigned long first, end;
  } cases[] = {
      {"a table from its header", test::TableImage(0x2000, 8, 64), 0x2000, 0x2200},
      {"a table that would pass FFFF stops there", "[TABLE][FF00][15][100]\r\n", 0xFF00, 0x10000},
      {"a loader hex image from its data records", test::LoaderHexImage("1011", 0x2010, 24), 0x2010, 0x2190},
      {"a loader hex image's records in any order",
       "[INTELHEX]0001\r\n:0400300001020304C2\r\n\r\n:02000000AABB99\r\n:00000001FF\r\n", 0x0000, 0x0034},
      {"a loader hex image with no data record", "[INTELHEX]0001\r\n:00000001FF\r\n", 0, 0x10000},
      {"a debugger image over the whole space", "[QRVFLASH]\r\n:10200000000102030405060708090A0B0C0D0E0F58\r\n", 0,
       0x10000},
      {"the last tag decides", "[TABLE][1000][8][2][QRVFLASH]\r\n", 0, 0x10000},
      {"a file of no known kind", "text\r\n", 0, 0x10000},
      {"an empty file", "", 0, 0x10000},
  };
  for (const auto& c : cases) {
    const flash::AddressSpan span = flash::ImageAddressSpan(c.text);
    EXPECT_EQ(span.first, c.first) << c.name;
    EXPECT_EQ(span.end, c.end) << c.name;
  }
}

}  // namespace
