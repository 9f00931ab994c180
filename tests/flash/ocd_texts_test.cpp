// The texts the link shows of what the chip answers, and the CRC the chip computes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/ocd_link.h"
#include "flash/program_crc.h"
#include "flash/progress_row.h"

namespace {

TEST(OcdTextsTest, ReadBackBytesAreShownAsSignedNumbers) {
  struct Case {
    std::string (*format)(std::uint8_t, std::uint8_t);
    std::uint8_t first;
    std::uint8_t second;
    const char* text;
  };
  const Case cases[] = {
      {flash::FlashCrcText, 0x12, 0x34, "FLASH CRC: 1852"},
      {flash::FlashCrcText, 0x05, 0x07, "FLASH CRC:  5 7"},  // each two wide
      {flash::FlashCrcText, 0xAB, 0x00, "FLASH CRC: -85 0"},
      {flash::FlashCrcText, 0x80, 0xFF, "FLASH CRC: -128-1"},
      {flash::FlashCrcText, 0x7F, 0x64, "FLASH CRC: 127100"},
      {flash::OcdVersionText, 0x01, 0x02, "OCD VERSION: 1.2"},
      {flash::OcdVersionText, 0xFF, 0x80, "OCD VERSION: -1.-128"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(c.first, c.second), c.text);
}

TEST(ProgramCrcTest, IsTheChipsCrc16) {
  const std::string check = "123456789";
  EXPECT_EQ(flash::ProgramCrc({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0x906E);
  EXPECT_EQ(flash::ProgramCrc({}), 0x0000);
}

// The chip's CRC covers all of its memory, whose size the program finds among the sizes
// the family comes in.
TEST(ProgramCrcTest, NamesTheProgramMemorySizeWhoseCrcMatches) {
  std::vector<std::uint8_t> memory(0x10000);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  for (const std::size_t size : flash::ProgramMemorySizes()) {
    const std::uint16_t chip = flash::ProgramCrc(std::span(memory).first(size));
    EXPECT_EQ(flash::MatchingProgramSize(memory, chip), size);
    // One byte read wrong inside the chip's memory, and nothing matches.
    std::vector<std::uint8_t> misread = memory;
    misread[size - 1] ^= 0x01;
    EXPECT_EQ(flash::MatchingProgramSize(misread, chip), std::nullopt) << size;
  }
  EXPECT_EQ(flash::ProgramMemorySizes().front(), 1024u);
  EXPECT_EQ(flash::ProgramMemorySizes().back(), 0x10000u);
}

TEST(ProgressRowTest, ShowsFlashAndTheAddressDigits) {
  struct Case {
    const char* address;
    std::array<std::int32_t, flash::kProgressCells> cells;
  };
  const Case cases[] = {
      {"0000", {380, 500, 280, 640, 420, 0, 20, 20, 20, 20}},
      {"19AF", {380, 500, 280, 640, 420, 0, 40, 200, 280, 380}},
      {"FFF0", {380, 500, 280, 640, 420, 0, 380, 380, 380, 20}},
      {"ab:G", {380, 500, 280, 640, 420, 0, 0, 0, 0, 0}},  // small letters and others blank
      {"12", {380, 500, 280, 640, 420, 0, 40, 60, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(flash::ProgressRowCells(c.address), c.cells) << c.address;
}

}  // namespace
