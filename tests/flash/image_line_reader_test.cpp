/*
 * Checks how an image's bytes are split into lines: CR LF and LF both come out as a single LF, and
 * a last line without an end stays without one. Lines over the limit give one TooLong result each,
 * and reading goes on at the next line. Most tests drain a reader through ReadAll, which collects
 * results until EndOfFile.
 */
#include "flash/image_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/image_messages.h"

namespace {

struct ReadOutcome {
  LineReadStatus status;
  std::string text;
};

std::vector<ReadOutcome> ReadAll(const std::string& bytes) {
  std::vector<ReadOutcome> out;
  ImageLineReader reader(bytes);
  for (ImageLine line = reader.ReadLine(); line.status != LineReadStatus::EndOfFile; line = reader.ReadLine()) {
    out.push_back({line.status, line.text});
    // Refused lines are counted like good ones, so the line number keeps matching the file.
    EXPECT_EQ(reader.lineNumber(), out.size());
  }
  return out;
}

constexpr LineReadStatus kLine = LineReadStatus::Line;
constexpr LineReadStatus kTooLong = LineReadStatus::TooLong;

TEST(ImageLineReader, LineEndsReadAsLf) {
  // The limit does not count the line end: this text passes with CR LF after it as well as at the
  // end of the file.
  const std::string longest(kMaxImageLineLength, 'x');
  const struct {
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
    for (const ReadOutcome& line : ReadAll(c.bytes)) {
      EXPECT_EQ(line.status, kLine);
      lines.push_back(line.text);
    }
    EXPECT_EQ(lines, c.lines) << "'" << c.bytes << "'";
  }
}

TEST(ImageLineReader, TooLongLinesAreRefusedAndPassedOver) {
  const std::string over(kMaxImageLineLength + 1, 'y');
  // Longer than `over`, which is just one character past the limit, so that more than a single
  // leftover character has to be skipped.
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
    for (const ReadOutcome& line : ReadAll(c.bytes)) {
      statuses.push_back(line.status);
      if (line.status == kLine) {
        // A leftover piece of a refused line would show up here as a line of y or z.
        EXPECT_TRUE(line.text == "first\n" || line.text == "next\n") << line.text;
      }
    }
    EXPECT_EQ(statuses, c.statuses) << c.bytes.size() << " bytes";
  }
  EXPECT_STREQ(ImageLineReader(over).ReadLine().error, kLineTooLongMessage);
}

TEST(ImageLineReader, EmptyFileEndsAtOnce) {
  ImageLineReader reader("");
  const ImageLine line = reader.ReadLine();
  EXPECT_EQ(line.status, LineReadStatus::EndOfFile);
  EXPECT_EQ(line.text, "");
  EXPECT_EQ(line.error, nullptr);
  // Meeting the end of the file does not count as a line.
  EXPECT_EQ(reader.lineNumber(), 0u);
}

}  // namespace
