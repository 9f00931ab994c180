/*
 * Checks that the main frame takes its background and glyph strip from BMP files in the test's
 * folder when they are usable, and from the night resources when they are not. A test writes its
 * files first and only then calls Start(), so that they are there when the frame picks its
 * bitmaps. It then compares what the frame holds with the patterns it wrote or with the resources
 * loaded directly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/frame_fixture.h"

namespace {

constexpr char kBackgroundFile[] = "Vantrelo_BackGround.bmp";
constexpr char kGlyphsFile[] = "LettersNumbers_Oxla.bmp";

class StartupBitmapsTest : public test::FrameTest {
 protected:
  StartupBitmapsTest() {
    // Neither theme: the bitmaps of the start-up sequence stay in use.
    WriteSettingsFile("[General]\nDisplayType=2\n");
  }

  // A bitmap whose every pixel tells where it is, so that a copy shows it was this one.
  static platform::Bitmap Pattern(int width, int height, std::uint32_t tint) {
    platform::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
      // The tint goes in the red byte, the low byte of x in green and that of y in blue, so
      // positions repeat every 256 pixels. With tint 0x800000, pixel (1307, 9) is 0xFF801B09, as
      // 1307 & 0xFF is 0x1B.
      for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, 0xFF000000u | tint | ((x & 0xFF) << 8) | (y & 0xFF));
    }
    return bitmap;
  }

  void WriteBytes(const char* name, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // Start() runs. An empty vector still leaves a file, of zero length.
    std::ofstream(dir.File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  static bool Same(const platform::Bitmap& a, const platform::Bitmap& b) {
    // Sizes come first because std::equal takes its length from `a` alone and would read past a
    // smaller `b`.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    return std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
  }

  platform::ResourceBitmapSource resources;
};

TEST_F(StartupBitmapsTest, FilesInTheWorkingFolderReplaceTheNightResources) {
  const platform::Bitmap background = Pattern(240, 286, 0x400000);
  const platform::Bitmap glyphs = Pattern(1320, 25, 0x800000);
  ASSERT_TRUE(platform::SaveBmpFile(background, dir.File(kBackgroundFile)));
  ASSERT_TRUE(platform::SaveBmpFile(glyphs, dir.File(kGlyphsFile)));

  CMainFrame& f = Start();
  ASSERT_NE(f.m_hBackground, nullptr);
  ASSERT_NE(f.m_hGlyphs, nullptr);
  EXPECT_TRUE(Same(*f.m_hBackground, background));
  EXPECT_TRUE(Same(*f.m_hGlyphs, glyphs));

  // What the window shows: the file's frame around cells cut from the file's strip.
  f.m_nGrid[2][3] = 1300;
  f.RepaintWindow();
  EXPECT_EQ(shell.screen().pixel(0, 0), background.pixel(0, 0));
  EXPECT_EQ(shell.screen().pixel(239, 285), background.pixel(239, 285));
  // Row 2, column 3 on a pitch of 20 by 30 from (10, 5) puts this pixel at (77, 74). The grid
  // value 1300 is the cell's left edge in the strip, hence source column 1307.
  EXPECT_EQ(shell.screen().pixel(10 + 20 * 3 + 7, 5 + 30 * 2 + 9), glyphs.pixel(1300 + 7, 9));
}

struct BadFile {
  const char* name;
  std::vector<std::uint8_t> (*bytes)(int width, int height);
};

std::vector<std::uint8_t> WrongWidth(int width, int height) {
  return platform::EncodeBmp24(platform::Bitmap(width - 1, height, 0xFFFF0000u));
}
std::vector<std::uint8_t> WrongHeight(int width, int height) {
  return platform::EncodeBmp24(platform::Bitmap(width, height + 1, 0xFFFF0000u));
}
std::vector<std::uint8_t> Truncated(int width, int height) {
  std::vector<std::uint8_t> bytes = platform::EncodeBmp24(platform::Bitmap(width, height, 0xFFFF0000u));
  // Cut after encoding, so the header still describes the full image.
  bytes.resize(bytes.size() - 100);
  return bytes;
}
std::vector<std::uint8_t> HeaderOnly(int width, int height) {
  std::vector<std::uint8_t> bytes = platform::EncodeBmp24(platform::Bitmap(width, height, 0xFFFF0000u));
  // A 14-byte file header and a 40-byte info header make 54 bytes, with no pixels left.
  bytes.resize(54);
  return bytes;
}
std::vector<std::uint8_t> NotABitmap(int, int) {
  return {'h', 'e', 'l', 'l', 'o'};
}
std::vector<std::uint8_t> Empty(int, int) {
  return {};
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedFileTest : public StartupBitmapsTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(RefusedFileTest, TheResourceIsUsedInstead) {
  WriteBytes(kBackgroundFile, GetParam().bytes(240, 286));
  WriteBytes(kGlyphsFile, GetParam().bytes(1320, 25));

  CMainFrame& f = Start();
  ASSERT_NE(f.m_hBackground, nullptr);
  ASSERT_NE(f.m_hGlyphs, nullptr);
  EXPECT_TRUE(Same(*f.m_hBackground, *resources.LoadResource(res::kBmpNightBackground)));
  EXPECT_TRUE(Same(*f.m_hGlyphs, *resources.LoadResource(res::kBmpNightGlyphs)));
  // Falling back is silent: the user gets no message about a refused file.
  EXPECT_TRUE(shell.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest,
                         ::testing::Values(BadFile{"WrongWidth", WrongWidth}, BadFile{"WrongHeight", WrongHeight},
                                           BadFile{"Truncated", Truncated}, BadFile{"HeaderOnly", HeaderOnly},
                                           BadFile{"NotABitmap", NotABitmap}, BadFile{"Empty", Empty}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupBitmapsTest, OneGoodFileAndOneBadOneAreJudgedApart) {
  const platform::Bitmap glyphs = Pattern(1320, 25, 0x800000);
  ASSERT_TRUE(platform::SaveBmpFile(glyphs, dir.File(kGlyphsFile)));
  WriteBytes(kBackgroundFile, Truncated(240, 286));

  CMainFrame& f = Start();
  EXPECT_TRUE(Same(*f.m_hBackground, *resources.LoadResource(res::kBmpNightBackground)));
  EXPECT_TRUE(Same(*f.m_hGlyphs, glyphs));
}

}  // namespace
