/*
 * Pins HexDigitValue to one upper-case hex digit: "FF" gives 15, not 255, while small letters,
 * other characters and empty text give 0.
 */
#include "decode/hex_digit.h"

#include <gtest/gtest.h>

using decode::HexDigitValue;

TEST(HexDigitValue, UpperCaseDigitsOnly) {
  const struct {
    std::string text;
    int value;
  } cases[] = {{"0", 0}, {"9", 9}, {"A", 10}, {"F", 15}, {"FF", 15}, {"a", 0},
               {"f", 0}, {"G", 0}, {"", 0},   {"*", 0},  {"\xC1", 0}};
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.text), c.value) << "'" << c.text << "'";
}
