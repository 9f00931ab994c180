/*
 * Cuts fields out of a received block by position. Sentence looks up its commas once, through
 * Find, and its slices go through Sub, whose clamping keeps the odd positions of a cut sentence
 * inside the text.
 */
#include "decode/sentence_text.h"

namespace decode {

SentenceText::SentenceText(std::string_view block) : text_(block.substr(0, block.find('\0'))) {}

SentenceText::Pos SentenceText::Find(std::string_view needle, Pos from) const {
  if (from < 0 || from > size()) return -1;
  const std::size_t found = text_.find(needle, static_cast<std::size_t>(from));
  return found == std::string_view::npos ? -1 : static_cast<Pos>(found);
}

std::string SentenceText::Sub(Pos start, Pos count) const {
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  if (start >= size()) return {};
  return std::string(text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

Sentence::Sentence(const SentenceText& text, Pos start) : text_(text) {
  commas_[0] = start;
  // After a miss comma(k - 1) is -1, so the next search starts at 0 and finds the block's first
  // comma, if it has one.
  for (int k = 1; k <= kMaxCommas; ++k) {
    commas_[static_cast<std::size_t>(k)] = text.Find(",", comma(k - 1) + 1);
  }
}

std::string Sentence::Field(int k) const {
  return text_.Sub(comma(k) + 1, comma(k + 1) - comma(k) - 1);
}

std::string Sentence::FieldWithComma(int k) const {
  return text_.Sub(comma(k) + 1, comma(k + 1) - comma(k));
}

std::string Sentence::Through(int k) const {
  // With the "$" at 0 and comma k at 20, 25 characters are taken: up to the comma and four after
  // it.
  return text_.Sub(comma(0), comma(k) - comma(0) + 5);
}

}  // namespace decode
