#include "decode/decoder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "decode/page_keys.h"
#include "support/grid_text.h"
#include "support/nmea.h"

namespace {

using namespace std::string_literals;
using decode::DefaultPageKeys;
using test::NmeaSentence;
using test::RowText;

constexpr char kDashes[] = "-----------";

// A sentence of another kind after the last one under test, so that none is cut off.
std::string Filler() {
  return NmeaSentence("GPZDA,083005.00,15,03,2007,00,00");
}

// A sentence as the capture entries keep it: up to the checksum, or one more character.
std::string UpToChecksum(const std::string& body) {
  return NmeaSentence(body).substr(0, body.size() + 4);
}
std::string WithCarriageReturn(const std::string& body) {
  return NmeaSentence(body).substr(0, body.size() + 5);
}

// The decoder's output and page keys, as the window holds them at start-up.
class DecoderTest : public ::testing::Test {
 protected:
  DecoderTest() { Reset(); }

  // The grid, capture entries and keys as at start-up.
  void Reset() {
    decode::FillGrid(grid, decode::kDashCell);
    capture = {};
    pageKeys = DefaultPageKeys();
  }
  void Decode(int page, const std::string& block) {
    decode::DecodeBlock(block, page, pageKeys, {grid, label, value, capture});
  }
  // Rows not named must be as BlankGrid left them.
  void ExpectRows(const std::map<int, std::string>& rows) {
    for (int r = 0; r < decode::kGridRows; ++r) {
      const auto it = rows.find(r);
      EXPECT_EQ(RowText(grid, r), it == rows.end() ? kDashes : it->second) << "row " << r;
    }
  }
  void ExpectCaptures(const std::map<int, std::string>& entries) {
    for (int e = 0; e < decode::kCaptureEntries; ++e) {
      const auto it = entries.find(e);
      EXPECT_EQ(capture[e], it == entries.end() ? "" : it->second) << "capture entry " << e;
    }
  }

  decode::Grid grid{};
  std::string label;
  std::string value;
  decode::CaptureEntries capture;
  decode::PageKeyTable pageKeys;
};

struct SentenceCase {
  const char* name;
  int page;
  std::string key;  // for slot 0 of the page, where no default page has the kind
  std::string body;
  std::map<int, std::string> rows;
  std::map<int, std::string> captures;
};

TEST_F(DecoderTest, EachKindOnItsRows) {
  const SentenceCase cases[] = {
      {"transducer 1",
       0,
       "",
       "IIXDR,C,19.5,C,AIRTMP1",
       {{1, "AIRTMP19.5C"}},
       {{1, WithCarriageReturn("IIXDR,C,19.5,C,AIRTMP1")}}},
      {"transducer 0",
       0,
       "",
       "IIXDR,P,1.013,B,BAROMT0",
       {{0, "BAROMT1.013"}},
       {{0, WithCarriageReturn("IIXDR,P,1.013,B,BAROMT0")}}},
      {"transducer 8",
       0,
       "",
       "IIXDR,U,12.6,V,BATTRY8",
       {{8, "BATTRY12.6V"}},
       {{8, WithCarriageReturn("IIXDR,U,12.6,V,BATTRY8")}}},
      {"transducer F",
       1,
       "",
       "IIXDR,A,-12.5,D,RUDDERF",
       {{7, "RUDDER-12.5"}},
       {{7, WithCarriageReturn("IIXDR,A,-12.5,D,RUDDERF")}}},
      // A short name brings "*" and the checksum along.
      {"short name",
       0,
       "",
       "IIXDR,C,19.5,C,AIR3",
       {{3, "AIR3_319.5C"}},
       {{3, WithCarriageReturn("IIXDR,C,19.5,C,AIR3")}}},
      {"water temperature",
       0,
       "$SDMTW,",
       "SDMTW,23.5,C",
       {{0, "Temp_C_23.5"}, {1, "Temp_F_74.3"}},
       {{0, UpToChecksum("SDMTW,23.5,C")}, {1, UpToChecksum("SDMTW,23.5,C")}}},
      {"empty temperature",
       0,
       "$SDMTW,",
       "SDMTW,,C",
       {{0, "Temp_C_____"}, {1, "Temp_F_32.0"}},
       {{0, UpToChecksum("SDMTW,,C")}, {1, UpToChecksum("SDMTW,,C")}}},
      {"depth",
       2,
       "",
       "SDDBT,12.3,f,3.7,M,2.0,F",
       {{2, "Depth_f12.3"}, {3, "Depth_M_3.7"}, {4, "Depth_F_2.0"}},
       {{4, UpToChecksum("SDDBT,12.3,f,3.7,M,2.0,F")}}},
      {"distance",
       0,
       "$SDVLW,",
       "SDVLW,1234.5,N,12.3,N",
       {{0, "TOTAL1234.5"}, {1, "TRIP___12.3"}},
       {{1, UpToChecksum("SDVLW,1234.5,N,12.3,N")}}},
      {"water speed",
       2,
       "",
       "SDVHW,245.1,T,242.3,M,6.2,N,11.5,K",
       {{2, "HEAD_T245.1"}, {3, "HEAD_M242.3"}, {4, "SPEED_N_6.2"}, {5, "SPEED_K11.5"}},
       {{5, UpToChecksum("SDVHW,245.1,T,242.3,M,6.2,N,11.5,K")}}},
      {"navigation",
       3,
       "",
       "GPRMC,083005,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E",
       {{0, "UTC__083005"},
        {1, "N---4916.45"},
        {2, "W--12311.12"},
        {3, "SPEED_000.5"},
        {4, "TRACK_054.7"},
        {5, "MAGNET020.3"}},
       {{5, UpToChecksum("GPRMC,083005,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E")}}},
      {"position",
       4,
       "",
       "GPGLL,4916.45,N,12311.12,W,225444,A",
       {{0, "N_49.16_.27"}, {1, "W123.11_.07"}, {2, "TIME_225444"}},
       {{2, UpToChecksum("GPGLL,4916.45,N,12311.12,W,225444,A")}}},
  };
  for (const SentenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (!c.key.empty()) pageKeys[c.page][0] = c.key;
    Decode(c.page, NmeaSentence(c.body) + Filler());
    ExpectRows(c.rows);
    ExpectCaptures(c.captures);
  }
}

TEST_F(DecoderTest, TransducerNumbersSelectPageAndRow) {
  // 9 and 2: page 0 shows only 2, page 1 only 9 (on row 1); each moves the search on.
  const std::string block = NmeaSentence("IIXDR,C,25.1,C,WATERT9") + NmeaSentence("IIXDR,A,-12.5,D,RUDDER2") + Filler();
  Decode(0, block);
  ExpectRows({{2, "RUDDER-12.5"}});
  ExpectCaptures({{2, WithCarriageReturn("IIXDR,A,-12.5,D,RUDDER2")}});

  Reset();
  Decode(1, block);
  ExpectRows({{1, "WATERT25.1C"}});
  ExpectCaptures({{1, WithCarriageReturn("IIXDR,C,25.1,C,WATERT9")}});
}

TEST_F(DecoderTest, PageOneNeverWritesRowsZeroAndEight) {
  std::string block;
  for (const char* name : {"XDUCER0", "XDUCER8", "XDUCERA", "XDUCERf", "XDUCER9"}) {
    block += NmeaSentence("IIXDR,C,20.0,C,"s + name);
  }
  Decode(1, block + Filler());
  // "f" is no upper-case digit: transducer 0, skipped like 0 and 8.
  ExpectRows({{2, "XDUCER20.0C"}, {1, "XDUCER20.0C"}});
  EXPECT_EQ(capture[2], WithCarriageReturn("IIXDR,C,20.0,C,XDUCERA"));
  EXPECT_EQ(capture[1], WithCarriageReturn("IIXDR,C,20.0,C,XDUCER9"));
}

TEST_F(DecoderTest, SmallHexLetterCountsAsTransducerZero) {
  Decode(0, NmeaSentence("IIXDR,C,19.5,C,SENSORc") + Filler());
  ExpectRows({{0, "SENSOR19.5C"}});
}

TEST_F(DecoderTest, EightTransducerSentencesAtMostPerPass) {
  std::string block;
  for (int t = 0; t <= 8; ++t)
    block += NmeaSentence("IIXDR,C,1" + std::to_string(t) + ".0,C,SENSOR" + std::to_string(t));
  Decode(0, block + Filler());
  std::map<int, std::string> rows;
  for (int t = 0; t < 8; ++t) rows[t] = "SENSOR1" + std::to_string(t) + ".0C";
  ExpectRows(rows);  // the ninth sentence waits for a later block
}

TEST_F(DecoderTest, FahrenheitAsCConvertsAndFormats) {
  const struct {
    std::string field, fahrenheit;
  } cases[] = {
      {"23.5", " 74.3"},      {"0.75", " 33.3"},  // 33.4 without the single-precision steps
      {"12.75", " 55.0"},                         // 54.9 with the arithmetic in single precision
      {"-40", "-40.0"},       {"", " 32.0"},     {"-", " 32.0"},      {"+5", " 41.0"},          {" 37", " 98.6"},
      {"12abc", " 53.6"},     {"1e2", "212.0"},  {"2.5E-1", " 32.5"}, {"1e", " 33.8"},          {"1e-50", " 32.0"},
      {"1e40", "  inf"},  // beyond single precision
      {"inf", " 32.0"},   // decimal only, as the box sends: strtod's other forms end at their first letter
      {"-INFINITY", " 32.0"}, {"nan", " 32.0"},  {"0x10", " 32.0"},   {"0x1.8p1", " 32.0"},     {"0x1A", " 32.0"},
      {".5", " 32.9"},        {"-.5", " 31.1"},  {"5.", " 41.0"},     {"1e+2", "212.0"},        {"1.5e-", " 34.7"},
      {".", " 32.0"},         {"+-5", " 32.0"},  {"e5", " 32.0"},     {"23.50000000", " 74.3"},  // 11 characters
      {"23.500000000", ""},  // too long to be a reading: no value
  };
  // No default page decodes "$SDMTW,"; page 0 gets the key here.
  pageKeys[0][0] = "$SDMTW,";
  for (const auto& c : cases) {
    SCOPED_TRACE("field '" + c.field + "'");
    Decode(0, NmeaSentence("SDMTW," + c.field + ",C") + Filler());
    EXPECT_EQ(value, c.fahrenheit);
    if (c.fahrenheit.empty()) {
      EXPECT_EQ(RowText(grid, 1), "Temp_F_____");
    }
  }
}

TEST_F(DecoderTest, PositionDegreesMinutesAndSeconds) {
  const struct {
    std::string latitude, row;
  } cases[] = {
      {"4916.45", "N_49.16_.27"},
      {"4916.9999", "N_49.16_.60"},
      {"4916.525", "N_49.16_.31"},  // .32 without the single-precision steps
      {"4916.075", "N_49.16_.04"},  // .05 with the product in double precision
      {"916.45", "N__9.16_.27"},
      {"0916.45", "N_09.16_.27"},
      {"4916", "N---.294960"},  // no ".": the whole coordinate counts as the fraction
      {"491600.5", "N------_.30"},
      {"", "N------_.00"},
      {"4916.4500000000", "N_49.16_.27"},   // a fraction of 11 characters
      {"4916.45000000000", "N_49.16____"},  // 12: no value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("latitude '" + c.latitude + "'");
    Reset();
    Decode(4, NmeaSentence("GPGLL," + c.latitude + ",N,12311.12,W,225444,A") + Filler());
    EXPECT_EQ(RowText(grid, 0), c.row);
    EXPECT_EQ(RowText(grid, 1), "W123.11_.07");
  }
}

TEST_F(DecoderTest, BlocksOf32CharactersOrFewerDecodeNothing) {
  const std::string depth = NmeaSentence("SDDBT,12.3,f,3.7,M,2.0,F");  // 30 characters
  for (const std::string& block : {""s, depth.substr(0, 20), depth + "$G"}) {
    SCOPED_TRACE(block);
    Reset();
    capture[0] = "old";
    Decode(2, block);
    ExpectRows({});
    ExpectCaptures({{0, "old"}});
    // Page 3's empty slots still empty capture entry 0.
    Decode(3, block);
    ExpectCaptures({});
  }
  Decode(2, depth + "$GP");  // the "$" is 32 characters before the end: taken
  ExpectRows({{2, "Depth_f12.3"}, {3, "Depth_M_3.7"}, {4, "Depth_F_2.0"}});
}

std::string WaterSpeed(int n) {
  const std::string i = std::to_string(n);
  return NmeaSentence("SDVHW,24" + i + ".1,T,24" + i + ".3,M,6.2,N,1" + i + ".5,K");
}

TEST_F(DecoderTest, PageTwoEndsAtItsCommaLessDepthKey) {
  std::string speeds;
  for (int n = 1; n <= 5; ++n) speeds += WaterSpeed(n);
  const std::string depth = NmeaSentence("SDDBT,12.3,f,3.7,M,2.0,F");
  capture[0] = "old";
  Decode(2, speeds + depth + NmeaSentence("SDMTW,23.5,C") + Filler());
  // Four water speed sentences, then the depth after the last of them; the pass ends
  // before the temperature.
  ExpectRows({{2, "Depth_f12.3"}, {3, "Depth_M_3.7"}, {4, "Depth_F_2.0"}, {5, "SPEED_K14.5"}});
  ExpectCaptures(
      {{4, UpToChecksum("SDDBT,12.3,f,3.7,M,2.0,F")}, {5, UpToChecksum("SDVHW,244.1,T,244.3,M,6.2,N,14.5,K")}});

  // When the depth is near the end of the block the comma-less keys are skipped as cut off.
  Reset();
  capture[0] = "old";
  Decode(2, WaterSpeed(1) + depth + "$GPZDA,083005.00,15");
  ExpectRows({{2, "Depth_f12.3"}, {3, "Depth_M_3.7"}, {4, "Depth_F_2.0"}, {5, "SPEED_K11.5"}});
  EXPECT_EQ(capture[0], "old");
}

TEST_F(DecoderTest, KeysAreCutAfterTheirFirstComma) {
  const std::string navigation = NmeaSentence("GPRMC,083005,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E");
  pageKeys[3] = {"$GPGSV,", "$GPRMC,LATEST", "", "", "", "", "", "", ""};
  Decode(3, navigation + Filler());
  EXPECT_EQ(RowText(grid, 0), "UTC__083005");
  EXPECT_EQ(RowText(grid, 5), "MAGNET020.3");

  // A key of another kind ends the pass where it is found.
  Reset();
  pageKeys[3] = {"$GPGSV,", "$GPRMC,LATEST", "", "", "", "", "", "", ""};
  capture[0] = "old";
  Decode(3, NmeaSentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00") + navigation + Filler());
  ExpectRows({});
  ExpectCaptures({});
}

TEST_F(DecoderTest, TextEndsAtTheFirstZeroByte) {
  const std::string block = WaterSpeed(1) + NmeaSentence("SDDBT,12.3,f,3.7,M,2.0,F");
  Decode(2, block + Filler());
  EXPECT_EQ(RowText(grid, 2), "Depth_f12.3");

  // Behind the zero byte the depth sentence is cut off.
  Reset();
  Decode(2, block + '\0' + Filler());
  ExpectRows({{2, "HEAD_T241.1"}, {3, "HEAD_M241.3"}, {4, "SPEED_N_6.2"}, {5, "SPEED_K11.5"}});

  // A zero byte inside a sentence ends its fields there.
  Reset();
  Decode(4, NmeaSentence("GPGLL,4916.45,N,12311.12,W,225444,A") + Filler() + Filler() + '\0' +
                NmeaSentence("GPGLL,5000.00,S,00100.00,E,010203,A"));
  EXPECT_EQ(RowText(grid, 0), "N_49.16_.27");
}

TEST_F(DecoderTest, SentenceCutByTheBlockEnd) {
  // The fields that lie past the end come out empty; the search restarts at 0 and finds
  // the same sentence for the next slots.
  const std::string speed = WaterSpeed(1);
  Decode(2, Filler() + speed.substr(0, speed.find(",K*")));  // ends "...,N,11.5"
  ExpectRows({{2, "HEAD_T241.1"}, {3, "HEAD_M241.3"}, {4, "SPEED_N_6.2"}, {5, "SPEED_K____"}});
  ExpectCaptures({});
}

TEST_F(DecoderTest, TransducerWithoutStarEndsThePass) {
  // Without "*" the character before it is the block's first; the search position is
  // then before the text, and no later slot finds anything.
  const std::string block = NmeaSentence("IIXDR,C,19.5,C,SENSOR1") + "$IIXDR,C,20.5,C,SENSOR2\r\n" +
                            "$IIXDR,C,21.5,C,SENSOR3\r\n" + "$GPZDA,083005.00,15,03,2007,00,00\r\n";
  Decode(0, block);
  ExpectRows({{0, "SENSOR20.5C"}, {1, "SENSOR19.5C"}});
  ExpectCaptures({{1, WithCarriageReturn("IIXDR,C,19.5,C,SENSOR1")}});
}

}  // namespace
