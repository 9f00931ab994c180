// The capture log reader against the logs the window wrote for the recorded streams, and
// against damaged and hostile logs.
#include "capture/capture_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/capture_log.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace {

const std::string kRegress = std::string(KELVANE_SOURCE_DIR) + "/tests/regress/";

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The log `text`, read from a file of its own.
capture::CaptureLogResult ReadLogText(const std::string& text) {
  const test::TempDir dir;
  WriteFile(dir.File("log.txt"), text);
  return capture::ReadCaptureLog(dir.File("log.txt"));
}

// The rows of every screen in a regress NAME.screens, by block and page name.
using Screens = std::map<std::pair<long, std::string>, std::vector<std::string>>;
Screens ReadScreens(const std::string& path) {
  Screens screens;
  std::istringstream in(test::FileText(path));
  std::string line;
  std::vector<std::string>* rows = nullptr;
  while (std::getline(in, line)) {
    long block = 0;
    char page[32] = {};
    if (std::sscanf(line.c_str(), "block %ld, page %31[^,],", &block, page) == 2) {
      rows = &screens[{block, page}];
    } else if (rows != nullptr && line.size() == 13 && line[0] == '|') {
      rows->push_back(line.substr(1, 11));
    }
  }
  return screens;
}

// Whether `row` shows `value`: some run of digits and points in it ends with a number
// equal to it (the value is right-aligned and may cover the end of the label).
bool RowShows(const std::string& row, double value) {
  for (std::size_t end = row.size(); end > 0; --end) {
    for (std::size_t start = 0; start < end; ++start) {
      const std::string run = row.substr(start, end - start);
      if (run.find_first_not_of("0123456789.-") != std::string::npos) continue;
      if (end < row.size() && std::isdigit(static_cast<unsigned char>(row[end]))) continue;
      char* stop = nullptr;
      const double shown = std::strtod(run.c_str(), &stop);
      if (stop != run.c_str() && *stop == '\0' && shown == value) return true;
    }
  }
  return false;
}

// A column's label as the grid draws it: "°" has no glyph and shows blank.
std::string LabelCells(const std::string& label) {
  std::string cells;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label.compare(i, 2, "\xC2\xB0") == 0) {
      cells += ' ';
      ++i;
    } else {
      cells += label[i];
    }
  }
  return cells;
}

// Whether screen row `row` is the row of the reading labelled `label`: the first six cells
// are the label's; the seventh, where it shows a letter, too (the value may cover it).
bool RowOf(const std::string& row, const std::string& label) {
  const std::string cells = LabelCells(label);
  if (cells.size() < 6 || row.compare(0, 6, cells, 0, 6) != 0) return false;
  const char seventh = cells.size() > 6 ? cells[6] : ' ';
  return !std::isalpha(static_cast<unsigned char>(row[6])) || row[6] == seventh;
}

class RegressLogTest : public ::testing::TestWithParam<const char*> {};

// Each screen row that the decoder drew for a record's block and that carries a reading's
// label shows that record's reading; the damaged lines added are counted and change no
// record. A log whose page file gives keys of no sentence holds records without readings.
TEST_P(RegressLogTest, EveryReadingIsWhatTheScreenShowedForItsBlock) {
  const std::string name = GetParam();
  const Screens screens = ReadScreens(kRegress + name + ".screens");
  const char* pageNames[] = {"IIXDR0_8", "IIXDR9_15", "MTW_DBT", "VLW_VHW", "GPGLL"};
  long compared = 0;
  bool sentences = false;  // the stream's logs hold sentences
  std::set<std::string> columns, seen;
  for (int page = 1; page <= 5; ++page) {
    const std::string log = test::RegressPageLog(name, page);
    const capture::CaptureLogResult clean = ReadLogText(log);
    if (clean.log.records.empty()) {
      // Every line of this page's log is damaged (the stream's own damage).
      EXPECT_TRUE(clean.error.ends_with("holds no capture record")) << clean.error;
      continue;
    }
    const capture::CaptureLogResult read = ReadLogText("garbage without a time\r\n" + log +
                                                       "20070315083010,00000042,$SDDBT,46.3,f,14.1,M\r\n"
                                                       "20070315083006,00000001,$SDMTW,1\x01\xFF,C*1\r\n");
    ASSERT_EQ(read.error, "") << name << " page " << page;
    std::array<long, capture::kSkipReasons> skipped = clean.log.skipped;
    for (const capture::SkipReason added :
         {capture::SkipReason::kNoTimeOrNumber, capture::SkipReason::kCutSentence, capture::SkipReason::kNotText}) {
      ++skipped[static_cast<std::size_t>(added)];
    }
    EXPECT_EQ(read.log.skipped, skipped) << page;
    ASSERT_EQ(read.log.records.size(), clean.log.records.size());
    ASSERT_EQ(read.log.columns.size(), clean.log.columns.size());
    for (std::size_t r = 0; r < read.log.records.size(); ++r) {
      EXPECT_EQ(read.log.records[r].values, clean.log.records[r].values) << r;
    }
    sentences = sentences || log.find('$') != std::string::npos;
    for (const capture::LogColumn& column : read.log.columns) columns.insert(column.name);
    for (const capture::LogRecord& record : read.log.records) {
      const long block = record.number + 1;
      for (const std::string& row : screens.at({block, pageNames[page - 1]})) {
        for (std::size_t c = 0; c < read.log.columns.size(); ++c) {
          if (!RowOf(row, read.log.columns[c].label)) continue;
          if (!record.values[c]) {
            // A value field without a number: no digit past the label.
            EXPECT_EQ(row.find_first_of("0123456789", 7), std::string::npos) << name << " block " << block << row;
            continue;
          }
          EXPECT_TRUE(RowShows(row, *record.values[c]))
              << name << " page " << page << " block " << block << ": " << row << " is not " << read.log.columns[c].name
              << " = " << *record.values[c];
          seen.insert(read.log.columns[c].name);
          ++compared;
        }
      }
    }
  }
  // A reading whose row a later sentence of the same block draws over shows on no screen;
  // most do.
  EXPECT_GE(seen.size() * 2, columns.size());
  EXPECT_EQ(compared > 0, sentences) << "readings compared: " << compared;
}

INSTANTIATE_TEST_SUITE_P(Streams, RegressLogTest,
                         ::testing::Values("boxsim-seed7", "boxsim-noise-seed7", "box-cycle", "box-cycle-pagefile",
                                           "damaged"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Positions from $GPRMC (degrees and minutes with the hemisphere) and the fix's own UTC.
TEST(CaptureLogTest, NavigationGivesPositionFixTimeAndItsReadings) {
  const capture::CaptureLogResult read = ReadLogText(
      "20070315083006,00000000,,$GPRMC,000635.61,A,5048.00,N,00116.80,W,6.1,75.2,030127,2.5,W*6\r\n"
      "20070315083007,00000001,,$GPRMC,123000,A,3330.00,S,15112.00,E,0.0,,311299,,*5\r\n");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.log.records.size(), 2u);
  const capture::LogRecord& first = read.log.records[0];
  ASSERT_TRUE(first.position);
  EXPECT_DOUBLE_EQ(first.position->latitude, 50.8);
  EXPECT_DOUBLE_EQ(first.position->longitude, -(1 + 16.8 / 60));
  EXPECT_EQ(first.fixTime, std::optional<std::time_t>(1798934795));  // 2027-01-03 00:06:35 UTC
  EXPECT_EQ(first.badChecksums, 0);
  const capture::LogRecord& second = read.log.records[1];
  ASSERT_TRUE(second.position);
  EXPECT_DOUBLE_EQ(second.position->latitude, -33.5);
  EXPECT_DOUBLE_EQ(second.position->longitude, 151.2);
  EXPECT_EQ(second.fixTime, std::optional<std::time_t>(946643400));  // 1999-12-31 12:30:00 UTC
  EXPECT_EQ(second.badChecksums, 1);
  ASSERT_EQ(read.log.columns.size(), 3u);
  EXPECT_EQ(read.log.columns[0].name, "SPEED");
  EXPECT_EQ(read.log.columns[0].unit, "kn");
  EXPECT_EQ(read.log.columns[1].name, "TRACK");
  EXPECT_EQ(first.values, (std::vector<std::optional<double>>{6.1, 75.2, 2.5}));
  EXPECT_EQ(second.values, (std::vector<std::optional<double>>{0.0, std::nullopt, std::nullopt}));
}

// One label from two kinds of sentence gives two readings, told apart by the kind.
TEST(CaptureLogTest, ALabelOfTwoKindsGivesTwoReadings) {
  const capture::CaptureLogResult read = ReadLogText(
      "20070315083006,00000000,$IIXDR,N,4.2,K,SPEED  1*00,"
      "$GPRMC,000635.61,A,5048.00,N,00116.80,W,6.1,75.2,030127,2.5,W*6\r\n");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.log.columns.size(), 4u);
  EXPECT_EQ(read.log.columns[0].name, "SPEED");  // the transducer's label "SPEED  " trimmed
  EXPECT_EQ(read.log.columns[0].unit, "K");
  EXPECT_EQ(read.log.columns[1].name, "SPEED GPRMC");
  EXPECT_EQ(read.log.columns[1].unit, "kn");
  EXPECT_EQ(read.log.records[0].values[0], std::optional<double>(4.2));
  EXPECT_EQ(read.log.records[0].values[1], std::optional<double>(6.1));
}

// Checksums are counted, never used to drop a reading: the decoder shows those sentences too.
TEST(CaptureLogTest, SentencesWithAWrongChecksumAreCountedAndStillRead) {
  struct Case {
    const char* entries;
    int bad;
  };
  const Case cases[] = {
      {"$IIXDR,C,18.5,C,AIRTMP0*7F", 0},
      {"$IIXDR,C,18.5,C,AIRTMP0*7f", 0},
      {"$IIXDR,C,18.5,C,AIRTMP0*7E", 1},
      {"$IIXDR,C,18.5,C,AIRTMP0*7", 0},  // the recorder keeps one digit of most sentences
      {"$IIXDR,C,18.5,C,AIRTMP0*", 1},
      {"$IIXDR,C,18.5,C,AIRTMP0*ZZ", 1},
      {"$IIXDR,C,18.5,C,AIRTMP0*00,$IIXDR,C,14.5,C,WATTMP1*00", 2},
  };
  for (const Case& c : cases) {
    const capture::CaptureLogResult read = ReadLogText(std::string("20070315083006,00000000,") + c.entries + "\r\n");
    ASSERT_EQ(read.error, "") << c.entries;
    ASSERT_EQ(read.log.records.size(), 1u) << c.entries;
    EXPECT_EQ(read.log.records[0].badChecksums, c.bad) << c.entries;
    EXPECT_EQ(read.log.records[0].values[0], std::optional<double>(18.5)) << c.entries;
    EXPECT_EQ(read.log.columns[0].name, "AIRTMP0");
    EXPECT_EQ(read.log.columns[0].unit, "C");
  }
}

TEST(CaptureLogTest, DamagedLinesAreCountedByReasonAndSkipped) {
  struct Case {
    std::string line;
    capture::SkipReason reason;
  };
  const Case cases[] = {
      {"$SDMTW,14.5,C*0", capture::SkipReason::kNoTimeOrNumber},
      {"20070315083006,$SDMTW,14.5,C*0", capture::SkipReason::kNoTimeOrNumber},
      {"2007031508300x,00000000,$SDMTW,14.5,C*0", capture::SkipReason::kNoTimeOrNumber},
      {"20071315083006,00000000,$SDMTW,14.5,C*0", capture::SkipReason::kNoTimeOrNumber},
      {"20070230083006,00000000,$SDMTW,14.5,C*0", capture::SkipReason::kNoTimeOrNumber},
      {"20070315083006,0000000a,$SDMTW,14.5,C*0", capture::SkipReason::kNoTimeOrNumber},
      {"20070315083006,00000000,$SDMTW,14.5,C", capture::SkipReason::kCutSentence},
      {"20070315083006,00000000,$SDMTW,14.5,C*0,$SDDBT,46.3,f", capture::SkipReason::kCutSentence},
      {"20070315083006,00000000,$SDMTW,1\x01.5,C*2", capture::SkipReason::kNotText},
      {"20070315083006,00000000,$SDMTW,14.5,C*0\xB0", capture::SkipReason::kNotText},
      {std::string("20070315083006,00000000,$SDMTW,14.5\0,C*2", 40), capture::SkipReason::kNotText},
  };
  for (const Case& c : cases) {
    const capture::CaptureLogResult read = ReadLogText(c.line + "\r\n20070315083007,00000001,$SDMTW,14.5,C*0\r\n");
    ASSERT_EQ(read.error, "") << c.line;
    std::array<long, capture::kSkipReasons> expected{};
    expected[static_cast<std::size_t>(c.reason)] = 1;
    EXPECT_EQ(read.log.skipped, expected) << c.line;
    ASSERT_EQ(read.log.records.size(), 1u) << c.line;
    EXPECT_EQ(read.log.records[0].number, 1);
    EXPECT_EQ(read.log.records[0].values[0], std::optional<double>(14.5));
  }
}

TEST(CaptureLogTest, BadLogsGiveAClearMessage) {
  test::TempDir dir;
  struct Case {
    std::string content;
    std::string error;  // the end of the message
  };
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  const Case cases[] = {
      {"", "log.txt is empty"},
      {binary, "log.txt holds no capture record"},
      {"20070315083006,00000000,$SDMTW,14.5,C", "log.txt holds no capture record"},
  };
  for (const Case& c : cases) {
    const capture::CaptureLogResult read = ReadLogText(c.content);
    EXPECT_TRUE(read.error.ends_with(c.error)) << read.error;
  }
  EXPECT_TRUE(capture::ReadCaptureLog(dir.File("missing.txt")).error.find("missing.txt") != std::string::npos);
  EXPECT_TRUE(capture::ReadCaptureLog(dir.path().string()).error.ends_with("not a file"));
  // Opened, a FIFO would wait for a writer that never comes.
  const std::string fifo = dir.File("fifo.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(capture::ReadCaptureLog(fifo).error.ends_with("not a file"));
}

// A line of 10 MB is refused by itself; the records around it stand.
TEST(CaptureLogTest, AnOverlongLineIsRefusedAndTheRestRead) {
  const std::string record = "20070315083006,00000000,$SDMTW,14.5,C*0\r\n";
  const capture::CaptureLogResult read = ReadLogText(record + std::string(10 * 1024 * 1024, 'A') + "\r\n" + record);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.log.records.size(), 2u);
  EXPECT_EQ(read.log.skipped[static_cast<std::size_t>(capture::SkipReason::kTooLong)], 1);
  EXPECT_EQ(capture::SkipReasonText(capture::SkipReason::kTooLong), "longer than 64 KiB");
}

// A log being written ends in a part of a record: it is counted, not read as a record.
TEST(CaptureLogTest, TheUnfinishedLastLineOfALogBeingWrittenIsLeftOut) {
  const capture::CaptureLogResult read =
      ReadLogText("20070315083006,00000000,$SDMTW,14.5,C*0\r\n20070315083007,00000001,$SDMTW,1");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.log.records.size(), 1u);
  EXPECT_EQ(read.log.skipped[static_cast<std::size_t>(capture::SkipReason::kUnfinished)], 1);
}

// A 1 GiB log (sparse: nothing is written) is refused before a byte is read, with its size.
TEST(CaptureLogTest, ALogOverTheLimitIsRefusedWithItsSize) {
  test::TempDir dir;
  const std::string path = dir.File("big.txt");
  WriteFile(path, "");
  ASSERT_EQ(truncate(path.c_str(), 1024L * 1024 * 1024), 0);
  const capture::CaptureLogResult read = capture::ReadCaptureLog(path);
  EXPECT_NE(read.error.find("1024.0 MiB (1073741824 bytes)"), std::string::npos) << read.error;
  EXPECT_NE(read.error.find("256.0 MiB"), std::string::npos) << read.error;
  EXPECT_TRUE(read.log.records.empty());
}

// Local times are the machine's; in the hour that comes twice, the first one (summer time).
TEST(CaptureLogTest, RecordTimesAreLocalWithTheEarlierOffsetInTheRepeatedHour) {
  const test::ScopedTimeZone berlin("Europe/Berlin");
  test::TempDir dir;
  WriteFile(dir.File("log.txt"),
            "20261025023000,00000000,\r\n"    // 02:30 CEST = 00:30 UTC
            "20260115120000,00000001,\r\n"    // 12:00 CET = 11:00 UTC
            "20260715120000,00000002,\r\n");  // 12:00 CEST = 10:00 UTC
  const capture::CaptureLogResult read = capture::ReadCaptureLog(dir.File("log.txt"));
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.log.records.size(), 3u);
  EXPECT_EQ(read.log.records[0].time, 1792888200);
  EXPECT_EQ(read.log.records[1].time, 1768474800);
  EXPECT_EQ(read.log.records[2].time, 1784109600);
}

}  // namespace
