#include "decode/decoder.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decode/hex_digit.h"
#include "decode/sentence_text.h"
#include "platform/c_locale.h"

namespace decode {
namespace {

using Pos = SentenceText::Pos;

// Slots 0 to 7 of a page are decoded; slot 8 is kept but unused.
constexpr int kDecodedSlots = 8;
// A sentence whose "$" lies this close to the end of the block is taken as cut off.
constexpr Pos kCutOffMargin = 32;
// The longest numeric text the conversions take.
constexpr std::size_t kLongestNumber = 11;

// What one sentence gives: the rows it shows and the capture entries it fills.
struct Pass {
  std::vector<ShownRow>& rows;
  CaptureEntries& capture;
};

void PutRow(const Pass& out, int row, std::string label, std::string value) {
  out.rows.push_back({row, std::move(label), std::move(value)});
}

std::string WithoutLastCharacter(std::string text) {
  if (!text.empty()) text.pop_back();
  return text;
}

// C's atof rounded to single precision. A text too long to be a reading gives nothing, so
// that its row shows no value rather than a number that was never sent.
std::optional<float> SingleOf(const std::string& text) {
  if (text.size() > kLongestNumber) return std::nullopt;
  return static_cast<float>(platform::AtofC(text.c_str()));
}

// "$IIXDR,": transducer t (the hex digit before "*") goes to row t on page 0 (0 to 8) and
// to row t - 8 on page 1 (9 to 15).
Pos DecodeTransducer(const Pass& out, const SentenceText& text, Pos start, int page) {
  const Sentence s(text, start);
  const Pos star = text.Find("*", s.comma(4) + 1);
  const int transducer = HexDigitValue(text.Sub(star - 1, 1));
  int row = -1;
  if (page == 0 && transducer <= 8) row = transducer;
  if (page == 1 && transducer >= 9) row = transducer - 8;
  if (row >= 0) {
    // The name and the value are taken at fixed widths: 7 and 6 characters.
    out.capture[static_cast<std::size_t>(row)] = text.Sub(start, star - start + 4);
    PutRow(out, row, text.Sub(s.comma(4) + 1, 7), text.Sub(s.comma(2) + 1, 6));
  }
  return star;
}

// "$SDMTW,": the temperature as sent on row 0, in Fahrenheit on row 1.
Pos DecodeWaterTemperature(const Pass& out, const SentenceText& text, Pos start, int) {
  const Sentence s(text, start);
  out.capture[0] = s.Through(2);
  PutRow(out, 0,
         "Temp\xB0"
         "C   ",
         s.FieldWithComma(1));

  std::string fahrenheit;
  if (const std::optional<float> celsius = SingleOf(WithoutLastCharacter(out.rows.back().value))) {
    const auto degrees = static_cast<float>(*celsius * 1.8 + 32.0);
    fahrenheit = platform::FormatC("%5.1f", static_cast<double>(degrees));
  }
  out.capture[1] = s.Through(2);
  PutRow(out, 1,
         "Temp\xB0"
         "F   ",
         std::move(fahrenheit));
  return s.comma(2) + 1;
}

// A row whose value is one field with its comma.
struct FieldRow {
  int row;
  std::string_view label;
  int field;
};

Pos DecodeFieldRows(const Pass& out, const SentenceText& text, Pos start, std::span<const FieldRow> rows,
                    int captureEntry, int lastComma) {
  const Sentence s(text, start);
  for (const FieldRow& r : rows) PutRow(out, r.row, std::string(r.label), s.FieldWithComma(r.field));
  out.capture[static_cast<std::size_t>(captureEntry)] = s.Through(lastComma);
  return s.comma(lastComma) + 1;
}

Pos DecodeDepth(const Pass& out, const SentenceText& text, Pos start, int) {
  static constexpr FieldRow kRows[] = {{2, "Depth f  ", 1}, {3, "Depth M  ", 3}, {4, "Depth F  ", 5}};
  return DecodeFieldRows(out, text, start, kRows, 4, 6);
}

Pos DecodeDistance(const Pass& out, const SentenceText& text, Pos start, int) {
  static constexpr FieldRow kRows[] = {{0, "TOTAL   ", 1}, {1, "TRIP    ", 3}};
  return DecodeFieldRows(out, text, start, kRows, 1, 4);
}

Pos DecodeWaterSpeed(const Pass& out, const SentenceText& text, Pos start, int) {
  static constexpr FieldRow kRows[] = {
      {2, "HEAD T  ", 1}, {3, "HEAD M  ", 3}, {4, "SPEED N  ", 5}, {5, "SPEED K  ", 7}};
  return DecodeFieldRows(out, text, start, kRows, 5, 8);
}

// "$GPRMC,": time, position, speed, track and variation as sent; status and date unused.
Pos DecodeNavigation(const Pass& out, const SentenceText& text, Pos start, int) {
  const Sentence s(text, start);
  PutRow(out, 0, "UTC  ", s.Field(1));
  PutRow(out, 1, s.Field(4), s.Field(3));
  PutRow(out, 2, s.Field(6), s.Field(5));
  PutRow(out, 3, "SPEED ", s.Field(7));
  PutRow(out, 4, "TRACK ", s.Field(8));
  PutRow(out, 5, "MAGNET", s.Field(10));
  out.capture[5] = s.Through(11);
  return s.comma(11) + 1;
}

// A coordinate (d)ddmm.mmmm with its comma as hemisphere, degrees right-aligned in three
// places, "." and whole minutes, then the minutes' fraction as whole seconds.
void PutPositionRow(const Pass& out, int row, std::string hemisphere, const std::string& coordinate) {
  const std::size_t dot = coordinate.find('.');
  std::string label = std::move(hemisphere);
  if (dot >= 3 && dot <= 5) {
    label.append(5 - dot, ' ');
    label += coordinate.substr(0, dot - 2);
    label += '.';
    label += coordinate.substr(dot - 2, 2);
  }
  std::string seconds;
  const std::string fraction = dot == std::string::npos ? coordinate : coordinate.substr(dot);
  if (const std::optional<float> minutes = SingleOf(WithoutLastCharacter(fraction))) {
    const float value = *minutes * 60.0f;
    seconds = platform::FormatC(".%02.0f", static_cast<double>(value)) + "   ";
  }
  PutRow(out, row, std::move(label), std::move(seconds));
}

// "$GPGLL,": latitude, longitude and time of fix.
Pos DecodePosition(const Pass& out, const SentenceText& text, Pos start, int) {
  const Sentence s(text, start);
  PutPositionRow(out, 0, text.Sub(s.comma(2) + 1, 1), s.FieldWithComma(1));
  PutPositionRow(out, 1, text.Sub(s.comma(4) + 1, 1), s.FieldWithComma(3));
  PutRow(out, 2, "TIME    ", s.FieldWithComma(5));
  out.capture[2] = s.Through(6);
  return s.comma(6) + 1;
}

struct SentenceKind {
  std::string_view key;
  // Decodes the sentence whose "$" is at `start`; returns where the next slot searches from.
  Pos (*decode)(const Pass& out, const SentenceText& text, Pos start, int page);
};

constexpr SentenceKind kSentenceKinds[] = {
    {"$IIXDR,", DecodeTransducer}, {"$SDMTW,", DecodeWaterTemperature}, {"$SDDBT,", DecodeDepth},
    {"$SDVLW,", DecodeDistance},   {"$SDVHW,", DecodeWaterSpeed},       {"$GPRMC,", DecodeNavigation},
    {"$GPGLL,", DecodePosition},
};

const SentenceKind* KindOf(std::string_view key) {
  for (const SentenceKind& kind : kSentenceKinds) {
    if (kind.key == key) return &kind;
  }
  return nullptr;
}

// The key up to and including its first comma; a key without a comma matches no kind.
std::string_view CutAfterFirstComma(std::string_view key) {
  const std::size_t comma = key.find(',');
  return comma == std::string_view::npos ? std::string_view() : key.substr(0, comma + 1);
}

}  // namespace

bool HoldsSentenceKind(const std::string& block) {
  const SentenceText text(block);
  for (const SentenceKind& kind : kSentenceKinds) {
    if (text.Find(kind.key, 0) >= 0) return true;
  }
  return false;
}

std::vector<ShownRow> SentenceRows(std::string_view sentence, int page) {
  std::vector<ShownRow> rows;
  const SentenceKind* kind = KindOf(CutAfterFirstComma(sentence));
  if (kind == nullptr || !sentence.starts_with(kind->key)) return rows;
  const std::string text(sentence);
  CaptureEntries capture;
  kind->decode({rows, capture}, SentenceText(text), 0, page);
  return rows;
}

void DecodeBlock(const std::string& block, int page, const PageKeyTable& pageKeys, const DecodeOutput& out) {
  if (page < 0 || page >= kPages) return;  // no such page: nothing to decode
  const SentenceText text(block);
  const auto& keys = pageKeys[static_cast<std::size_t>(page)];
  Pos pos = 0;
  for (int slot = 0; slot < kDecodedSlots; ++slot) {
    const std::string& key = keys[static_cast<std::size_t>(slot)];
    if (key.empty()) {
      out.capture[0].clear();
      continue;
    }
    const std::string_view cut = CutAfterFirstComma(key);
    const Pos start = text.Find(cut, pos);
    if (start < 0 || start + kCutOffMargin >= text.size()) continue;
    const SentenceKind* kind = KindOf(cut);
    if (kind == nullptr) {
      // A key of no known kind ends the pass.
      out.capture[0].clear();
      break;
    }
    std::vector<ShownRow> rows;
    pos = kind->decode({rows, out.capture}, text, start, page);
    for (ShownRow& row : rows) {
      out.label = std::move(row.label);
      out.value = std::move(row.value);
      PutGridRow(out.grid, row.row, out.label, out.value);
    }
  }
}

}  // namespace decode
