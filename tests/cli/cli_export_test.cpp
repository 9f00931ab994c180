// kelvane-cli export on capture logs the window wrote for a kelvane-boxsim stream, with
// damaged lines added, and on bad logs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture_log.h"
#include "cli/log_export.h"
#include "cli_run.h"
#include "support/capture_log.h"
#include "support/time_zone.h"

namespace {

// Damaged lines as a log can hold them: no time, a sentence cut off, bytes of noise.
constexpr char kDamagedLines[] =
    "garbage without a time\r\n"
    "20070315083010,00000042,$GPRMC,000635.61,A,5048.00,N\r\n"
    "20070315083011,00000043,$GPRMC,000\x01\xFF,A,5048.00,N,00116.80,W,6.1,75.2,030127,2.5,W*6\r\n";

// The navigation page of the boxsim stream's log with the damaged lines among its records.
std::string NavigationLog() {
  const std::string log = test::RegressPageLog("boxsim-seed7", 4);
  const std::size_t middle = log.find('\n', log.size() / 2) + 1;
  return log.substr(0, middle) + kDamagedLines + log.substr(middle);
}

std::vector<std::string> CsvFields(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (std::size_t comma = line.find(',');; comma = line.find(',', begin)) {
    fields.push_back(line.substr(begin, comma - begin));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  return fields;
}

class CliExportTest : public ::testing::Test, protected test::CliRunner {
 protected:
  void SetUp() override {
    log = dir.File("log.txt");
    std::ofstream(log, std::ios::binary) << NavigationLog();
  }

  // The child inherits it: the records' local times are those of a zone with summer time.
  test::ScopedTimeZone berlin{"Europe/Berlin"};
  std::string log;
};

// One column per reading, the local time with its offset, and each record's values as
// the reader took them from the decoder's rows (which its own test holds to the screens).
TEST_F(CliExportTest, CsvHasAColumnPerReadingAndARowPerRecord) {
  const test::CliResult result = RunCli({"export", log, "--csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  const capture::CaptureLogResult read = capture::ReadCaptureLog(log);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(result.out.size(), read.log.records.size() + 1);
  EXPECT_EQ(CsvFields(result.out[0]),
            (std::vector<std::string>{"time", "record", "SPEED (kn)", "TRACK (\xC2\xB0)", "MAGNET (\xC2\xB0)",
                                      "bad checksums", "latitude", "longitude"}));
  EXPECT_EQ(CsvFields(result.out[1])[0], "2007-03-15T08:30:06+01:00");
  long positions = 0;
  for (std::size_t r = 0; r < read.log.records.size(); ++r) {
    const capture::LogRecord& record = read.log.records[r];
    const std::vector<std::string> fields = CsvFields(result.out[r + 1]);
    ASSERT_EQ(fields.size(), 8u) << result.out[r + 1];
    EXPECT_EQ(fields[0], cli::LocalIsoTime(record.time));
    EXPECT_EQ(fields[1], std::to_string(record.number));
    for (std::size_t c = 0; c < 3; ++c) {
      if (record.values[c]) {
        EXPECT_DOUBLE_EQ(std::stod(fields[2 + c]), *record.values[c]) << result.out[r + 1];
      } else {
        EXPECT_EQ(fields[2 + c], "");
      }
    }
    EXPECT_EQ(fields[5], std::to_string(record.badChecksums));
    if (record.position) {
      ++positions;
      EXPECT_EQ(fields[6], "50.8000000");
      EXPECT_EQ(fields[7], "-1.2800000");
    }
  }
  EXPECT_GT(positions, 5);
  EXPECT_NE(result.err.find(std::to_string(read.log.records.size()) + " records, 2007-03-15T08:30:06+01:00 to "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("3 lines skipped: 1 no time or record number, 1 a sentence cut before its checksum, 1 "
                            "bytes that are not text"),
            std::string::npos)
      << result.err;
}

// The track validates against the GPX 1.1 schema, and its points are the log's positions
// at $GPRMC's own UTC.
TEST_F(CliExportTest, GpxIsAValidTrackOfTheLogsPositions) {
  const std::string gpx = dir.File("track.gpx");
  const test::CliResult result = RunCli({"export", log, "--gpx", "-o", gpx});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.empty());
  const std::string schema = std::string(KELVANE_SOURCE_DIR) + "/tests/export/gpx-1.1.xsd";
  const std::string validate = "xmllint --noout --schema '" + schema + "' '" + gpx + "' 2>/dev/null";
  EXPECT_EQ(std::system(validate.c_str()), 0) << test::FileText(gpx);

  // The positions as the log holds them, taken here by pattern from each whole record.
  const std::regex navigation(
      R"(^\d{14},\d{8},.*\$GPRMC,(\d\d)(\d\d)(\d\d)[^,]*,A,(\d\d)(\d\d\.\d+),N,(\d\d\d)(\d\d\.\d+),W,[^,]*,[^,]*,(\d\d)(\d\d)(\d\d),)");
  std::vector<std::string> expected;
  std::istringstream lines(NavigationLog());
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.find('\x01') != std::string::npos || !std::regex_search(line, m, navigation)) continue;
    const double latitude = std::stod(m[4]) + std::stod(m[5]) / 60;
    const double longitude = -(std::stod(m[6]) + std::stod(m[7]) / 60);
    char point[160];
    std::snprintf(point, sizeof point, "<trkpt lat=\"%.7f\" lon=\"%.7f\"><time>20%s-%s-%sT%s:%s:%sZ</time></trkpt>",
                  latitude, longitude, m[10].str().c_str(), m[9].str().c_str(), m[8].str().c_str(), m[1].str().c_str(),
                  m[2].str().c_str(), m[3].str().c_str());
    expected.push_back(point);
  }
  std::vector<std::string> points;
  std::istringstream written(test::FileText(gpx));
  for (std::string line; std::getline(written, line);) {
    if (line.find("<trkpt") != std::string::npos) points.push_back(line.substr(line.find('<')));
  }
  EXPECT_GT(expected.size(), 5u);
  EXPECT_EQ(points, expected);
}

TEST_F(CliExportTest, JsonIsOneObjectARecord) {
  const test::CliResult result = RunCli({"export", log, "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const capture::CaptureLogResult read = capture::ReadCaptureLog(log);
  ASSERT_EQ(result.out.size(), read.log.records.size());
  EXPECT_EQ(result.out[0],
            "{\"time\":\"2007-03-15T08:30:06+01:00\",\"record\":0,\"readings\":{\"SPEED\":null,\"TRACK\":null,"
            "\"MAGNET\":null},\"bad_checksums\":0,\"position\":null}");
  EXPECT_EQ(result.out[2],
            "{\"time\":\"2007-03-15T08:30:08+01:00\",\"record\":2,\"readings\":{\"SPEED\":6.1,\"TRACK\":75.2,"
            "\"MAGNET\":2.5},\"bad_checksums\":0,\"position\":{\"latitude\":50.8000000,\"longitude\":-1.2800000}}");
}

// Bad logs are refused with their reason, a file error, and nothing is written.
TEST_F(CliExportTest, BadLogsAreRefusedWithAClearMessage) {
  const std::string empty = dir.File("empty.txt");
  std::ofstream(empty, std::ios::binary).flush();
  const std::string binary = dir.File("binary.txt");
  std::ofstream(binary, std::ios::binary) << std::string(
      "\x7F"
      "ELF\x02\x01\x01\0\0\0\n\xFF\xFE",
      14);
  const std::string huge = dir.File("huge.txt");
  std::ofstream(huge, std::ios::binary).flush();
  ASSERT_EQ(truncate(huge.c_str(), 1024L * 1024 * 1024), 0);  // sparse: nothing is written
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {empty, empty + " is empty"},
      {binary, binary + " holds no capture record"},
      {huge, huge + " is 1024.0 MiB (1073741824 bytes), larger than the 256.0 MiB (268435456 bytes) a capture "
                    "log is read to"},
      {dir.File("missing.txt"), "missing.txt"},
  };
  for (const Case& c : cases) {
    const std::string out = dir.File("out.csv");
    const test::CliResult result = RunCli({"export", c.path, "--csv", "-o", out});
    EXPECT_EQ(result.status, 5) << c.path;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  const test::CliResult unwritable = RunCli({"export", log, "--csv", "-o", dir.File("no-folder/out.csv")});
  EXPECT_EQ(unwritable.status, 5);
  EXPECT_NE(unwritable.err.find("Cannot write"), std::string::npos) << unwritable.err;
}

// The export is written beside its file first; files already there under the names it
// would take are not the export's to empty or remove.
TEST_F(CliExportTest, FilesBesideTheOutputAreLeftAsTheyWere) {
  const std::string out = dir.File("out.csv");
  const std::vector<std::string> beside = {out + ".0.part", out + ".1.part", out + ".part"};  // sorted
  for (const std::string& file : beside) std::ofstream(file, std::ios::binary) << "keep " << file;
  const test::CliResult result = RunCli({"export", log, "--csv", "-o", out});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(test::FileText(out).rfind("time,record,", 0), 0u);
  for (const std::string& file : beside) EXPECT_EQ(test::FileText(file), "keep " + file);
  // Nor is a file of its own left beside it.
  std::vector<std::string> parts;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".part") parts.push_back(entry.path().string());
  }
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, beside);
}

TEST_F(CliExportTest, OneFormatIsNeeded) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"export", "log.txt"}, "export needs one of --csv, --gpx and --json"},
      {{"export", "log.txt", "--csv", "--gpx"}, "export needs one of --csv, --gpx and --json"},
      {{"export", "--csv"}, "export needs a file name"},
      {{"export", "log.txt", "--csv", "-o"}, "--output needs a value: a file name"},
      {{"export", "log.txt", "--csv", "--page", "2"}, "--page does not go with export"},
  };
  for (const Case& c : cases) {
    const test::CliResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
}

}  // namespace
