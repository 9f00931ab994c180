/*
 * Writes exact bytes to a temporary file and checks how ImageLineReader splits them into lines.
 * Each ReadLine call gives a status, a text and an error, and the caller goes on until the end of
 * the file or a read error. ReadAll gathers the outcomes for the table tests; the other checks
 * call the reader directly to see the error text or the final status.
 */
#include "flash/image_line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "flash/image_messages.h"
#include "support/temp_dir.h"

namespace {

struct ReadOutcome {
  LineReadStatus status;
  std::string text;
};

// Leaves out the outcome that ends the loop, so a read error looks like the end of the file here.
// The tests that must tell them apart call ReadLine themselves.
std::vector<ReadOutcome> ReadAll(const std::string& path) {
  // Binary mode hands CR LF to the reader unchanged, so the folding of line ends under test is the
  // reader's own.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // ASSERT_NE cannot be used in a function that returns a value, hence the separate null check
  // below.
  EXPECT_NE(file, nullptr) << path;
  std::vector<ReadOutcome> out;
  if (file == nullptr) return out;
  ImageLineReader reader(file);
  for (;;) {
    const ImageLine line = reader.ReadLine();
    if (line.status == LineReadStatus::EndOfFile || line.status == LineReadStatus::ReadError) break;
    out.push_back({line.status, line.text});
  }
  // The reader does not close the file; whoever opened it must, once the reading is done.
  EXPECT_EQ(std::fclose(file), 0);
  return out;
}

class ImageLineReaderTest : public ::testing::Test {
 protected:
  // Each call replaces the same image.txt, so a file must be read before the next one is written.
  // The unnamed stream is destroyed at the end of its statement, which flushes the bytes before
  // the path is returned.
  std::string Write(const std::string& bytes) {
    const std::string path = dir.File("image.txt");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  test::TempDir dir;
};

constexpr LineReadStatus kLine = LineReadStatus::Line;
constexpr LineReadStatus kTooLong = LineReadStatus::TooLong;

TEST_F(ImageLineReaderTest, LineEndsReadAsLf) {
  // The limit does not count the line end: a line of exactly this length passes with CR LF, and
  // also as the last line without one.
  const std::string longest(kMaxImageLineLength, 'x');
  const struct {
    // The row with a zero byte passes its length of 7, because a string built from the bare
    // literal would stop at the zero.
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"[QRVFLASH]\r\n:00000001FF\r\n", {"[QRVFLASH]\n", ":00000001FF\n"}},
      {"[QRVFLASH]\n:00000001FF\n", {"[QRVFLASH]\n", ":00000001FF\n"}},
      {"a\r\nb\nc", {"a\n", "b\n", "c"}},  // mixed line ends, the last without one
      {"\r\n\n\r\n", {"\n", "\n", "\n"}},
      {"a\rb\r\r\nc\r", {"a\rb\r\n", "c\r"}},  // a CR not before LF is a character
      {longest + "\r\n" + longest, {longest + "\n", longest}},
      {std::string("db '\0'\n", 7), {std::string("db '\0'\n", 7)}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (const ReadOutcome& line : ReadAll(Write(c.bytes))) {
      EXPECT_EQ(line.status, kLine);
      lines.push_back(line.text);
    }
    EXPECT_EQ(lines, c.lines) << "'" << c.bytes << "'";
  }
}

// An overlong line gives a single TooLong, not one for each piece, and the reader then stands at
// the start of the next line. That is why "next" must come back whole.
TEST_F(ImageLineReaderTest, TooLongLinesAreRefusedAndPassedOver) {
  // One character over the limit is the shortest line that must be refused.
  const std::string over(kMaxImageLineLength + 1, 'y');
  const std::string far(500, 'z');
  const struct {
    std::string bytes;
    std::vector<LineReadStatus> statuses;
  } cases[] = {
      {over + "\r\nnext\r\n", {kTooLong, kLine}},
      {"first\n" + far + "\nnext\n", {kLine, kTooLong, kLine}},
      {over, {kTooLong}},
      {far + "\r\n" + far, {kTooLong, kTooLong}},
  };
  for (const auto& c : cases) {
    std::vector<LineReadStatus> statuses;
    for (const ReadOutcome& line : ReadAll(Write(c.bytes))) {
      statuses.push_back(line.status);
      if (line.status == kLine) {
        EXPECT_TRUE(line.text == "first\n" || line.text == "next\n") << line.text;
      }
    }
    EXPECT_EQ(statuses, c.statuses) << c.bytes.size() << " bytes";
  }
  // ReadAll drops the error text, so the message is checked on a reader of its own.
  std::FILE* file = std::fopen(Write(over).c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(ImageLineReader(file).ReadLine().error, kLineTooLongMessage);
  std::fclose(file);
}

TEST_F(ImageLineReaderTest, EmptyFileEndsAtOnce) {
  std::FILE* file = std::fopen(Write("").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ImageLineReader reader(file);
  const ImageLine line = reader.ReadLine();
  EXPECT_EQ(line.status, LineReadStatus::EndOfFile);
  EXPECT_EQ(line.text, "");
  // A plain end of file carries no message, which keeps it apart from a failed read.
  EXPECT_EQ(line.error, nullptr);
  std::fclose(file);
}

TEST_F(ImageLineReaderTest, ReadFailureIsReportedNotTakenForTheEnd) {
  // A folder opens for reading but every read of it fails.
  std::FILE* file = std::fopen(dir.path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ImageLineReader reader(file);
  const ImageLine line = reader.ReadLine();
  // If this came back as EndOfFile, an image cut short by a failing read would pass for a complete
  // one.
  EXPECT_EQ(line.status, LineReadStatus::ReadError);
  EXPECT_STREQ(line.error, kReadErrorMessage);
  std::fclose(file);
}

}  // namespace
