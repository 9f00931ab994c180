// A received block with the search and slice rules that decide what damaged or cut
// sentences show: searches give -1 when nothing is found, slices are clamped to the
// text, and fields are taken by counting commas from a sentence's "$".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace decode {

class SentenceText {
 public:
  using Pos = std::ptrdiff_t;

  // The text ends at the first zero byte of `block`. The block must outlive this object.
  explicit SentenceText(std::string_view block);

  Pos size() const { return static_cast<Pos>(text_.size()); }
  // Index of the first `needle` at or after `from`; -1 when there is none or when `from`
  // lies before the start or past the end of the text. The empty needle is found at
  // `from` itself.
  Pos Find(std::string_view needle, Pos from) const;
  // `count` characters from `start`. A negative start counts as 0 (the count stays), a
  // negative count as 0; the slice stops at the end of the text.
  std::string Sub(Pos start, Pos count) const;

 private:
  std::string_view text_;
};

// The commas of one sentence: comma(0) is its "$", comma(k) the first "," after
// comma(k - 1), so field k lies between comma(k) and comma(k + 1). Every sentence kind
// needs at most eleven.
class Sentence {
 public:
  using Pos = SentenceText::Pos;
  static constexpr int kMaxCommas = 11;

  Sentence(const SentenceText& text, Pos start);

  Pos comma(int k) const { return commas_[static_cast<std::size_t>(k)]; }
  std::string Field(int k) const;
  // Field k followed by the comma that ends it.
  std::string FieldWithComma(int k) const;
  // From the "$" to the fourth character after comma k.
  std::string Through(int k) const;

 private:
  const SentenceText& text_;
  std::array<Pos, kMaxCommas + 1> commas_{};
};

}  // namespace decode
