/*
 * Runs filter strings split by '|' through platform::ParseFileFilter and compares the description
 * and pattern pairs it returns, in order.
 */
#include "platform/file_filter_pairs.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilterPairs, DescriptionsAndPatternsUpToTheFirstEmptyField) {
  // An empty description ends the list too: "|*.a|B|*.b||" gives no pairs, although B has its
  // patterns.
  const struct {
    std::string filter;
    std::vector<platform::FileFilterPair> pairs;
  } cases[] = {
      {"Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||",
       {{"Text Files (*.txt)", "*.txt"}, {"HEX Files (*.hex)", "*.hex"}}},
      {"Images|*.bmp;*.dib||", {{"Images", "*.bmp;*.dib"}}},
      // Nothing after the closing "||", and a description without patterns ends the list.
      {"A|*.a||B|*.b||", {{"A", "*.a"}}},
      {"A|*.a|B||C|*.c", {{"A", "*.a"}}},
      {"A|*.a", {{"A", "*.a"}}},
      {"|*.a|B|*.b||", {}},
      {"Only a description", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ParseFileFilter(c.filter), c.pairs) << c.filter;
}

}  // namespace
