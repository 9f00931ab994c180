/*
 * Checks the text search and cutting under the sentence decoder, and the comma positions that
 * Sentence builds on them. SentenceText accepts positions outside the text and answers with -1 or
 * an empty string. Sentence relies on this: when commas are missing, it computes negative counts
 * and still cuts its fields by the same formulas.
 */
#include "decode/sentence_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using decode::Sentence;
using decode::SentenceText;
using Pos = SentenceText::Pos;

// An empty needle is found at any position up to the size, 9 included, but not at 10.
TEST(SentenceText, Find) {
  const SentenceText text("$A,B,C*12");  // 9 characters
  const struct {
    std::string needle;
    Pos from, found;
  } cases[] =
      {
          {",", 0, 2},   {",", 3, 4},  {",", 5, -1},  {"*", 0, 6},  {"$A,", 0, 0}, {"$A,", 1, -1},
          {"", 0, 0},    {"", 5, 5},   {"", 9, 9},    {"", 10, -1}, {",", 10, -1}, {"2", 9, -1},
          {",", -1, -1}, {"", -1, -1}, {"$", -5, -1},  // a search from before the text finds nothing
      };
  for (const auto& c : cases) {
    EXPECT_EQ(text.Find(c.needle, c.from), c.found) << "'" << c.needle << "' from " << c.from;
  }
}

// A negative start is raised to 0 without shortening the count, so (-2, 3) gives "012". A start
// past the end gives "", where std::string::substr would throw.
TEST(SentenceText, Sub) {
  const SentenceText text("0123456789");
  const struct {
    Pos start, count;
    std::string sub;
  } cases[] = {
      {0, 3, "012"}, {8, 5, "89"}, {-2, 3, "012"},         {4, -1, ""}, {10, 1, ""},
      {11, 1, ""},   {-1, -1, ""}, {0, 100, "0123456789"}, {9, 1, "9"},
  };
  for (const auto& c : cases) EXPECT_EQ(text.Sub(c.start, c.count), c.sub) << c.start << ", " << c.count;
}

TEST(SentenceText, EndsAtTheFirstZeroByte) {
  // The s suffix keeps the characters behind the zero byte in the string.
  const std::string block = "$A,B\0,C,D"s;
  const SentenceText text(block);
  EXPECT_EQ(text.size(), 4);
  EXPECT_EQ(text.Find(",", 3), -1);
  EXPECT_EQ(text.Sub(0, 20), "$A,B");
}

TEST(Sentence, FieldsBetweenCommas) {
  const SentenceText text("xx$SDDBT,12.3,f,3.7,M,2.0,F*3A\r\n");
  const Sentence s(text, 2);
  EXPECT_EQ(s.comma(0), 2);
  EXPECT_EQ(s.comma(1), 8);
  EXPECT_EQ(s.Field(1), "12.3");
  EXPECT_EQ(s.FieldWithComma(1), "12.3,");
  EXPECT_EQ(s.FieldWithComma(5), "2.0,");
  // Through(n) runs from the "$" to 5 characters from comma n on: here the comma at 25, "F", "*"
  // and two checksum digits, so Sub(2, 25 - 2 + 5).
  EXPECT_EQ(s.Through(6), "$SDDBT,12.3,f,3.7,M,2.0,F*3A");
}

TEST(Sentence, MissingCommasFollowTheRules) {
  // After the last comma the search returns -1 and the next one starts again at 0.
  const SentenceText text("a,$X,1*00");
  const Sentence s(text, 2);
  EXPECT_EQ(s.comma(1), 4);
  EXPECT_EQ(s.comma(2), -1);
  EXPECT_EQ(s.comma(3), 1);
  EXPECT_EQ(s.comma(4), 4);
  EXPECT_EQ(s.Field(1), "");              // Sub(5, -1 - 4 - 1)
  EXPECT_EQ(s.FieldWithComma(2), "a,");   // Sub(0, 1 - (-1))
  EXPECT_EQ(s.Through(2), "$X");          // Sub(2, -1 - 2 + 5)
  EXPECT_EQ(s.FieldWithComma(3), "$X,");  // Sub(2, 4 - 1)
}

}  // namespace
