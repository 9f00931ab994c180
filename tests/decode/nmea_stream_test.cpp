// Blocks cut from an instrument box's output as the reader takes them: 280 bytes at a
// time, wherever the cut falls, with other talkers and sentence kinds in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "decode/decoder.h"
#include "decode/page_keys.h"
#include "decode/screen_grid.h"
#include "support/grid_text.h"
#include "support/nmea.h"

namespace {

using test::NmeaSentence;
using test::RowText;

// The expected tables in SuccessiveBlocksOnEveryPage hold for this size alone, because another
// size would split other sentences.
constexpr std::size_t kBlock = 280;

// One cycle of the box's output: NMEA 2.3 GPS sentences with mode fields, a transducer
// sentence with two measurements, empty fields, wind, heading and the status sentence.
std::string BoxStream() {
  // The order and the lengths matter as much as the contents. The first six sentences fill 271
  // characters, so the cut at 280 falls nine characters into the wind sentence, and the water
  // speed sentence, which starts at 299, belongs to the second block. Adding, removing or resizing
  // a body moves every later cut.
  static const char* const bodies[] = {
      "IIXDR,C,14.8,C,WATERT1",
      "GPGGA,083005.00,4916.4512,N,12311.1234,W,1,08,0.9,545.4,M,46.9,M,,",
      "SDDBT,36.1,f,11.0,M,6.0,F",
      "IIXDR,P,1.0132,B,BAROMT2,C,18.3,C,AIRTMP3",
      "GPRMC,083005.00,A,4916.4512,N,12311.1234,W,0.4,054.7,150307,020.3,E,A",
      "SDMTW,14.8,C",
      "IIMWV,045.0,R,12.5,N,A",
      "SDVHW,,T,242.3,M,6.2,N,11.5,K",
      "IIXDR,U,12.6,V,BATTRY4",
      "GPGLL,4916.4512,N,12311.1234,W,083005.00,A,A",
      "SDVLW,1523.4,N,12.6,N",
      "PQRVS,RUN 2.14,OK",
      "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1",
      "IIXDR,C,,C,ENGTMP5",
      "HCHDG,238.5,,,2.3,E",
      "SDDPT,11.0,0.5",
      "IIXDR,A,-3.5,D,RUDDER9",
      "GPVTG,054.7,T,034.4,M,000.4,N,000.7,K,A",
      "IIXDR,C,22.1,C,CABINTA",
      "SDDBT,35.9,f,10.9,M,6.0,F",
      "GPRMC,083006.00,A,4916.4520,N,12311.1240,W,0.5,055.1,150307,020.3,E,A",
      "SDVHW,243.0,T,240.7,M,6.3,N,11.7,K",
      "GPGLL,4916.4520,N,12311.1240,W,083006.00,A,A",
  };
  std::string stream;
  // The "$", the "*", two checksum digits, carriage return and line feed add six characters to a
  // body, so the 22 of the first one become 28 in the stream.
  for (const char* body : bodies) stream += NmeaSentence(body);
  return stream;
}

using Grid = std::array<std::string, decode::kGridRows>;
using Captures = std::map<int, std::string>;

const Grid kBlank = {"-----------", "-----------", "-----------", "-----------", "-----------",
                     "-----------", "-----------", "-----------", "-----------"};

// Rows not named stay dashes, so a comparison also proves that the decoder left them alone. A row
// number must lie in 0 to 8, as the array index is not checked.
Grid With(std::map<int, std::string> rows) {
  Grid grid = kBlank;
  for (const auto& [row, text] : rows) grid[static_cast<std::size_t>(row)] = text;
  return grid;
}

// The decoder's output and page keys, as the window holds them at start-up.
class NmeaStreamTest : public ::testing::Test {
 protected:
  // The outputs are members of the fixture, so what one call writes is still there when the next
  // block is decoded.
  void Decode(int page, const std::string& block) {
    decode::DecodeBlock(block, page, pageKeys, {grid, label, value, capture});
  }
  Grid Shown() const {
    Grid shown;
    for (int r = 0; r < decode::kGridRows; ++r) shown[static_cast<std::size_t>(r)] = RowText(grid, r);
    return shown;
  }
  // Empty entries are left out, so Captures{} stands for "nothing kept" and an entry that is
  // filled unexpectedly makes the maps differ.
  Captures Kept() const {
    Captures kept;
    for (int e = 0; e < decode::kCaptureEntries; ++e) {
      if (!capture[e].empty()) kept[e] = capture[e];
    }
    return kept;
  }

  decode::Grid grid{};
  std::string label;
  std::string value;
  decode::CaptureEntries capture;
  decode::PageKeyTable pageKeys = decode::DefaultPageKeys();
};

// Grid and capture entries are cleared for each page but not between its blocks, so an expectation
// shows the result of all blocks so far. On page 2 the depth of block 0 fills rows 2 to 4 and
// entry 4. The water speed of block 1 then overwrites those rows and adds row 5, but it files
// itself under entry 5 only, so the old depth sentence stays in entry 4.
TEST_F(NmeaStreamTest, SuccessiveBlocksOnEveryPage) {
  const std::string stream = BoxStream();
  // 877 is 3 * 280 + 37. With any other length the cuts move and the tables below mean nothing, so
  // the test stops here.
  ASSERT_EQ(stream.size(), 877u);  // three full blocks and the start of a fourth

  const std::string water = "$IIXDR,C,14.8,C,WATERT1*6D\r";
  const std::string baro = "$IIXDR,P,1.0132,B,BAROMT2,C,18.3,C,AIRTMP3*42\r";
  const std::string battery = "$IIXDR,U,12.6,V,BATTRY4*6A\r";
  const std::string engine = "$IIXDR,C,,C,ENGTMP5*7E\r";
  const std::string depth = "$SDDBT,36.1,f,11.0,M,6.0,F*04";
  // An entry for these kinds ends four characters after the comma behind the last value shown. For
  // the depth that is "F*04", with the whole checksum; here the mode field takes two of the four,
  // "E,A*", and the checksum digits are lost.
  const std::string fix1 = "$GPRMC,083005.00,A,4916.4512,N,12311.1234,W,0.4,054.7,150307,020.3,E,A*";
  const std::string fix2 = "$GPRMC,083006.00,A,4916.4520,N,12311.1240,W,0.5,055.1,150307,020.3,E,A*";

  // Two measurements in one sentence: the first one's name and value, filed under the
  // number that ends the second name. An empty value brings the units and the next name.
  const Grid transducers1 = With({{1, "WATERT14.8C"}, {3, "BAROM1.0132"}});
  const Grid transducers2 = With({{1, "WATERT14.8C"}, {3, "BAROM1.0132"}, {4, "BATTRY12.6V"}, {5, "ENGTMP5CENG"}});
  // Page 1 takes the last character of the name as a hex digit and shows it eight rows up: 9 goes
  // to row 1 and A, which is 10, to row 2.
  const Grid transducersHigh = With({{1, "RUDDER-3.5D"}, {2, "CABINT22.1C"}});
  // The second depth comes before block 2's water speed and is never shown.
  const Grid depthRows = With({{2, "Depth_f36.1"}, {3, "Depth_M11.0"}, {4, "Depth_F_6.0"}});
  // The heading field is empty in this sentence. Its label is still written and the value cells
  // are blanked, so no digits of the earlier depth remain in row 2.
  const Grid speed1 = With({{2, "HEAD_T_____"}, {3, "HEAD_M242.3"}, {4, "SPEED_N_6.2"}, {5, "SPEED_K11.5"}});
  const Grid speed2 = With({{2, "HEAD_T243.0"}, {3, "HEAD_M240.7"}, {4, "SPEED_N_6.3"}, {5, "SPEED_K11.7"}});
  // Values are set flush right over the label. The nine characters of "083005.00" start at cell 2
  // and leave only "UT" of "UTC", while the three of "0.4" leave cell 6 with its old dash.
  const Grid navigation1 = With({{0, "UT083005.00"},
                                 {1, "N-4916.4512"},
                                 {2, "W12311.1234"},
                                 {3, "SPEED_-_0.4"},
                                 {4, "TRACK_054.7"},
                                 {5, "MAGNET020.3"}});
  const Grid navigation2 = With({{0, "UT083006.00"},
                                 {1, "N-4916.4520"},
                                 {2, "W12311.1240"},
                                 {3, "SPEED_-_0.5"},
                                 {4, "TRACK_055.1"},
                                 {5, "MAGNET020.3"}});
  // The second position is split between blocks 2 and 3 and lost.
  const Grid position = With({{0, "N_49.16_.27"}, {1, "W123.11_.07"}, {2, "TI083005.00"}});

  const struct {
    int page;
    std::array<Grid, 4> grids;
    std::array<Captures, 4> captures;
  } cases[] = {
      {0,
       {transducers1, transducers2, transducers2, transducers2},
       {Captures{{1, water}, {3, baro}}, Captures{{1, water}, {3, baro}, {4, battery}, {5, engine}},
        Captures{{1, water}, {3, baro}, {4, battery}, {5, engine}},
        Captures{{1, water}, {3, baro}, {4, battery}, {5, engine}}}},
      {1,
       {kBlank, kBlank, transducersHigh, transducersHigh},
       {Captures{}, Captures{}, Captures{{1, "$IIXDR,A,-3.5,D,RUDDER9*67\r"}, {2, "$IIXDR,C,22.1,C,CABINTA*03\r"}},
        Captures{{1, "$IIXDR,A,-3.5,D,RUDDER9*67\r"}, {2, "$IIXDR,C,22.1,C,CABINTA*03\r"}}}},
      {2,
       {depthRows, speed1, speed2, speed2},
       {Captures{{4, depth}}, Captures{{4, depth}, {5, "$SDVHW,,T,242.3,M,6.2,N,11.5,K*5A"}},
        Captures{{4, depth}, {5, "$SDVHW,243.0,T,240.7,M,6.3,N,11.7,K*74"}},
        Captures{{4, depth}, {5, "$SDVHW,243.0,T,240.7,M,6.3,N,11.7,K*74"}}}},
      {3,
       {navigation1, navigation1, navigation2, navigation2},
       {Captures{{5, fix1}}, Captures{{5, fix1}}, Captures{{5, fix2}}, Captures{{5, fix2}}}},
      {4,
       {kBlank, position, position, position},
       {Captures{}, Captures{{2, "$GPGLL,4916.4512,N,12311.1234,W,083005.00,A,A*"}},
        Captures{{2, "$GPGLL,4916.4512,N,12311.1234,W,083005.00,A,A*"}},
        Captures{{2, "$GPGLL,4916.4512,N,12311.1234,W,083005.00,A,A*"}}}},
  };
  for (const auto& c : cases) {
    decode::FillGrid(grid, decode::kDashCell);
    capture = {};
    for (std::size_t b = 0; b < 4; ++b) {
      SCOPED_TRACE("page " + std::to_string(c.page) + ", block " + std::to_string(b));
      // For the last block substr returns just the 37 characters left. They are the end of the
      // second position sentence without its "$", so no page may change and the fourth expectation
      // equals the third.
      Decode(c.page, stream.substr(b * kBlock, kBlock));
      EXPECT_EQ(Shown(), c.grids[b]);
      EXPECT_EQ(Kept(), c.captures[b]);
    }
  }
}

// Two cycles in a row let a block also run from the end of one cycle into the start of the next.
// The exact rows depend on the cut, so only rules that hold for every cut are checked.
TEST_F(NmeaStreamTest, EveryCutOfTheStream) {
  // Each page writes only its own rows, and every capture entry is a sentence of the block.
  const std::string stream = BoxStream() + BoxStream();
  // Page 1 leaves out rows 0 and 8 because transducers 0 and 8 belong to page 0. Page 2 writes
  // from row 2 on, whether it finds depth or water speed.
  const struct {
    int page, firstRow, lastRow;
    std::vector<std::string> kinds;
  } pages[] = {
      {0, 0, 8, {"$IIXDR,"}}, {1, 1, 7, {"$IIXDR,"}}, {2, 2, 5, {"$SDVHW,", "$SDDBT,"}},
      {3, 0, 5, {"$GPRMC,"}}, {4, 0, 2, {"$GPGLL,"}},
  };
  for (std::size_t start = 0; start + kBlock <= stream.size(); ++start) {
    const std::string block = stream.substr(start, kBlock);
    for (const auto& p : pages) {
      SCOPED_TRACE("page " + std::to_string(p.page) + ", block at " + std::to_string(start));
      // 260 is the offset of the dash, 13 * 20, so rows outside the page's range must still
      // compare equal to a blank row.
      for (auto& row : grid) std::fill(std::begin(row), std::end(row), 260);
      capture = {};
      Decode(p.page, block);
      for (int r = 0; r < decode::kGridRows; ++r) {
        const std::string row = RowText(grid, r);
        EXPECT_EQ(row.find('?'), std::string::npos) << "row " << r;
        if (r < p.firstRow || r > p.lastRow) {
          EXPECT_EQ(row, kBlank[0]) << "row " << r;
        }
      }
      for (const auto& [entry, text] : Kept()) {
        // Finding the entry unchanged inside the block rules out text pieced together or left from
        // an earlier cut.
        EXPECT_NE(block.find(text), std::string::npos) << "entry " << entry;
        bool known = false;
        for (const std::string& kind : p.kinds) known = known || text.starts_with(kind);
        EXPECT_TRUE(known) << "entry " << entry << ": " << text;
        EXPECT_LE(entry, 8);
      }
      // One bad cut is enough to look into; going on could repeat the same failure for more than a
      // thousand further starts.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
