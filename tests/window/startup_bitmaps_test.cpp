/*
 * Checks where the window's background and glyph strip come from at start: a BMP file in the
 * working folder if it is intact and of the exact size, otherwise the night resource. A test
 * writes its files before Start(), which loads them, and then compares the frame's bitmaps pixel
 * by pixel. The background must be 240 by 286 and the strip 1320 by 25, and each file is accepted
 * or refused on its own. The second half builds files byte by byte in several layouts, together
 * with the picture each must show, so those expectations do not rest on the platform's encoder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/frame_fixture.h"

namespace {

constexpr char kBackgroundFile[] = "Vantrelo_BackGround.bmp";
constexpr char kGlyphsFile[] = "LettersNumbers_Oxla.bmp";

class StartupBitmapsTest : public test::FrameTest {
 protected:
  // Runs before the test body, so the setting is in place for every Start().
  StartupBitmapsTest() {
    // Neither theme: the bitmaps of the start-up sequence stay in use.
    WriteSettingsFile("[General]\nDisplayType=2\n");
  }

  // A bitmap whose every pixel tells where it is, so that a copy shows it was this one.
  static platform::Bitmap Pattern(int width, int height, std::uint32_t tint) {
    platform::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
      // Red holds the tint, green the column and blue the row: column 5, row 9 with tint 0x400000
      // gives 0xFF400509. Columns and rows repeat after 256.
      for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, 0xFF000000u | tint | ((x & 0xFF) << 8) | (y & 0xFF));
    }
    return bitmap;
  }

  void WriteBytes(const char* name, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // Start() reads it. An empty vector still creates a file, of length zero.
    std::ofstream(dir.File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  static bool Same(const platform::Bitmap& a, const platform::Bitmap& b) {
    // The sizes must be compared first: std::equal takes as many pixels from `b` as `a` has and
    // would read past the end of a smaller one.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    return std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
  }

  // Loads the built-in bitmaps apart from the frame, as the pictures to expect after a refusal.
  platform::ResourceBitmapSource resources;
};

TEST_F(StartupBitmapsTest, FilesInTheWorkingFolderReplaceTheNightResources) {
  // The two tints differ, so a picture used in the other's place would show.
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
  // A grid value is the x offset of a glyph in the strip. Cells start at (10, 5) and lie 20 apart
  // across and 30 down, so row 2, column 3 puts this pixel at (77, 74), taken from (1307, 9) in
  // the strip.
  EXPECT_EQ(shell.screen().pixel(10 + 20 * 3 + 7, 5 + 30 * 2 + 9), glyphs.pixel(1300 + 7, 9));
}

// `bytes` is handed the correct size and spoils the file itself, so one case serves both the
// background and the strip.
struct BadFile {
  const char* name;
  std::vector<std::uint8_t> (*bytes)(int width, int height);
};

// A valid file with just the width off by one. The plain red of these files would stand out if one
// were used.
std::vector<std::uint8_t> WrongWidth(int width, int height) {
  return platform::EncodeBmp24(platform::Bitmap(width - 1, height, 0xFFFF0000u));
}
std::vector<std::uint8_t> WrongHeight(int width, int height) {
  return platform::EncodeBmp24(platform::Bitmap(width, height + 1, 0xFFFF0000u));
}
// The header still promises the full picture, but the last 100 bytes of pixels are gone.
std::vector<std::uint8_t> Truncated(int width, int height) {
  std::vector<std::uint8_t> bytes = platform::EncodeBmp24(platform::Bitmap(width, height, 0xFFFF0000u));
  bytes.resize(bytes.size() - 100);
  return bytes;
}
std::vector<std::uint8_t> HeaderOnly(int width, int height) {
  std::vector<std::uint8_t> bytes = platform::EncodeBmp24(platform::Bitmap(width, height, 0xFFFF0000u));
  // 54 bytes are the 14-byte file header and the 40-byte info header, so no pixel is left.
  bytes.resize(54);
  return bytes;
}
std::vector<std::uint8_t> NotABitmap(int, int) {
  return {'h', 'e', 'l', 'l', 'o'};
}
std::vector<std::uint8_t> Empty(int, int) {
  return {};
}

class RefusedFileTest : public StartupBitmapsTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(RefusedFileTest, TheResourceIsUsedInstead) {
  WriteBytes(kBackgroundFile, GetParam().bytes(240, 286));
  WriteBytes(kGlyphsFile, GetParam().bytes(1320, 25));

  CMainFrame& f = Start();
  ASSERT_NE(f.m_hBackground, nullptr);
  ASSERT_NE(f.m_hGlyphs, nullptr);
  // Both files are bad in the same way, and both must give way to the resource without a message.
  EXPECT_TRUE(Same(*f.m_hBackground, *resources.LoadResource(res::kBmpNightBackground)));
  EXPECT_TRUE(Same(*f.m_hGlyphs, *resources.LoadResource(res::kBmpNightGlyphs)));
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
  // Only the background is spoilt; the strip must still come from its file.
  WriteBytes(kBackgroundFile, Truncated(240, 286));

  CMainFrame& f = Start();
  EXPECT_TRUE(Same(*f.m_hBackground, *resources.LoadResource(res::kBmpNightBackground)));
  EXPECT_TRUE(Same(*f.m_hGlyphs, glyphs));
}

// --- Every uncompressed depth --------------------------------------------------------

struct Depth {
  const char* name;
  int bitsPerPixel;
  bool bitFields;  // BI_BITFIELDS, with masks of its own
  bool topDown;    // a negative height: the first row is the top one
};

// A BMP file as a writer of that depth lays it out, and the picture it holds.
struct BmpFile {
  std::vector<std::uint8_t> bytes;
  platform::Bitmap picture;
};

// Appends the lowest `bytes` bytes of `value`, low byte first as BMP requires: 40 in four bytes
// becomes 28 00 00 00 in hex.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// An n-bit channel widened to 8 bits by repeating its bits, as a BMP reader shows it.
std::uint32_t Widen(std::uint32_t value, int bits) {
  // With 5 bits, 22 gives 176 | 5 = 181. `bits` must lie between 4 and 8, or a shift count turns
  // negative.
  return ((value << (8 - bits)) | (value >> (2 * bits - 8))) & 0xFF;
}

// Writes the headers, masks, palette and rows in file order, and sets in `picture` the colour a
// reader should get for each pixel. Where a depth loses colour bits, `picture` holds the reduced
// colour, not the one started from.
BmpFile MakeBmp(const Depth& d, int width, int height) {
  const int bpp = d.bitsPerPixel;
  const int paletteSize = bpp <= 8 ? 1 << bpp : 0;
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < paletteSize; ++i) {
    // Green differs for every index, so a pixel read with the wrong index shows.
    palette.push_back(Rgb((i * 37) & 0xFF, 255 - i, (i * 11) & 0xFF));
  }
  std::vector<std::uint32_t> masks;
  if (d.bitFields && bpp == 16) masks = {0xF800, 0x07E0, 0x001F};              // 5-6-5
  if (d.bitFields && bpp == 32) masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // R first

  BmpFile file{{}, platform::Bitmap(width, height)};
  // Rows are padded to a multiple of four bytes: 239 pixels of 24 bits need 717 bytes and take
  // 720.
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
  // Pixels begin after the headers, masks and palette: at 66 with three masks, at 1078 with 256
  // colours.
  const std::uint32_t offset = 54 + static_cast<std::uint32_t>(masks.size() * 4 + palette.size() * 4);
  const auto imageSize = static_cast<std::uint32_t>(stride * height);
  std::vector<std::uint8_t>& out = file.bytes;
  out = {'B', 'M'};
  Put(out, offset + imageSize, 4);
  Put(out, 0, 4);
  Put(out, offset, 4);
  Put(out, 40, 4);
  Put(out, static_cast<std::uint32_t>(width), 4);
  // A negative height marks rows stored from the top; the cast keeps its two's complement bits.
  Put(out, static_cast<std::uint32_t>(d.topDown ? -height : height), 4);
  Put(out, 1, 2);
  Put(out, static_cast<std::uint32_t>(bpp), 2);
  // Compression 3 announces the masks written after the header; 0 means the default channel
  // layout.
  Put(out, masks.empty() ? 0 : 3, 4);
  Put(out, imageSize, 4);
  Put(out, 2835, 4);
  Put(out, 2835, 4);
  Put(out, static_cast<std::uint32_t>(paletteSize), 4);
  Put(out, 0, 4);
  for (const std::uint32_t mask : masks) Put(out, mask, 4);
  for (const std::uint32_t colour : palette) Put(out, colour & 0xFFFFFFu, 4);  // B, G, R, 0

  for (int row = 0; row < height; ++row) {
    // Files normally start with the bottom row, so with 286 rows the first one written is y = 285.
    const int y = d.topDown ? row : height - 1 - row;
    // The zeros serve as padding, and the palette branch needs them because it ORs pixels into
    // shared bytes.
    std::vector<std::uint8_t> line(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t r = (x * 5) & 0xFF, g = (y * 9) & 0xFF, b = (x + y) & 0xFF;
      std::uint32_t shown = Rgb(r, g, b);
      if (paletteSize > 0) {
        const int index = (x + 3 * y) % paletteSize;
        const int bit = x * bpp;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and x = 1 by
        // 0 within the same byte.
        line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bpp - bit % 8));
        shown = palette[index];
      } else if (bpp == 16) {
        // Without masks, 16 bits mean 5-5-5 with the top bit unused; with them green has 6 bits,
        // and red moves up by one.
        const bool wideGreen = !masks.empty();
        const std::uint32_t g16 = wideGreen ? g >> 2 : g >> 3;
        const std::uint32_t value = wideGreen ? (r >> 3) << 11 | g16 << 5 | b >> 3 : (r >> 3) << 10 | g16 << 5 | b >> 3;
        line[2 * x] = static_cast<std::uint8_t>(value);
        line[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
        // At x = 36 red starts as 180, is stored as 22 and comes back as 181.
        shown = Rgb(Widen(r >> 3, 5), Widen(g16, wideGreen ? 6 : 5), Widen(b >> 3, 5));
      } else {
        const std::size_t at = static_cast<std::size_t>(x) * (bpp / 8);
        const bool rgbx = !masks.empty();
        // At 32 bits the fourth byte stays zero, yet the picture expected is opaque.
        line[at] = static_cast<std::uint8_t>(rgbx ? r : b);
        line[at + 1] = static_cast<std::uint8_t>(g);
        line[at + 2] = static_cast<std::uint8_t>(rgbx ? b : r);
      }
      file.picture.setPixel(x, y, shown);
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return file;
}

class BmpDepthTest : public StartupBitmapsTest, public ::testing::WithParamInterface<Depth> {};

TEST_P(BmpDepthTest, FilesOfTheRightSizeAreShownPixelForPixel) {
  const BmpFile background = MakeBmp(GetParam(), 240, 286);
  const BmpFile glyphs = MakeBmp(GetParam(), 1320, 25);
  WriteBytes(kBackgroundFile, background.bytes);
  WriteBytes(kGlyphsFile, glyphs.bytes);

  CMainFrame& f = Start();
  ASSERT_NE(f.m_hBackground, nullptr);
  ASSERT_NE(f.m_hGlyphs, nullptr);
  EXPECT_TRUE(Same(*f.m_hBackground, background.picture));
  EXPECT_TRUE(Same(*f.m_hGlyphs, glyphs.picture));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_P(BmpDepthTest, AWrongSizeOrADamagedFileGivesTheResource) {
  // Takes the bytes by value, so the full file remains for the next cut.
  const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
  };
  // At 1 bit a background row uses 30 of its 32 bytes, so the one byte cut off is mere padding;
  // the file must be refused even so.
  const std::vector<std::uint8_t> background = MakeBmp(GetParam(), 240, 286).bytes;
  const std::vector<std::uint8_t> glyphs = MakeBmp(GetParam(), 1320, 25).bytes;
  const struct {
    const char* name;
    std::vector<std::uint8_t> background, glyphs;
  } cases[] = {
      {"one pixel narrower", MakeBmp(GetParam(), 239, 286).bytes, MakeBmp(GetParam(), 1319, 25).bytes},
      {"one row taller", MakeBmp(GetParam(), 240, 287).bytes, MakeBmp(GetParam(), 1320, 26).bytes},
      {"one byte short", cut(background, background.size() - 1), cut(glyphs, glyphs.size() - 1)},
      {"headers only", cut(background, 54), cut(glyphs, 54)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(kBackgroundFile, c.background);
    WriteBytes(kGlyphsFile, c.glyphs);
    CMainFrame& f = Start();
    ASSERT_NE(f.m_hBackground, nullptr);
    ASSERT_NE(f.m_hGlyphs, nullptr);
    EXPECT_TRUE(Same(*f.m_hBackground, *resources.LoadResource(res::kBmpNightBackground)));
    EXPECT_TRUE(Same(*f.m_hGlyphs, *resources.LoadResource(res::kBmpNightGlyphs)));
    // The next case writes new files under the same names, and a fresh Start() has to read them.
    Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepthTest,
                         ::testing::Values(Depth{"Bits1", 1, false, false}, Depth{"Bits4", 4, false, false},
                                           Depth{"Bits8", 8, false, false}, Depth{"Bits8TopDown", 8, false, true},
                                           Depth{"Bits16", 16, false, false}, Depth{"Bits16Fields565", 16, true, false},
                                           Depth{"Bits24", 24, false, false}, Depth{"Bits24TopDown", 24, false, true},
                                           Depth{"Bits32", 32, false, false},
                                           Depth{"Bits32FieldsRgbx", 32, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
