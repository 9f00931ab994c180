#include "platform/c_locale.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

#ifdef _WIN32
// Microsoft's C library has no uselocale: a thread is given a locale of its own and set to
// "C" for the scope.
class ScopedCLocale {
 public:
  ScopedCLocale()
      : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)), previous_(std::setlocale(LC_ALL, nullptr)) {
    std::setlocale(LC_ALL, "C");
  }
  ~ScopedCLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
    _configthreadlocale(previousMode_);
  }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  int previousMode_;
  std::string previous_;
};

double StrtodC(const char* number) {
  static const _locale_t c = _create_locale(LC_ALL, "C");
  return _strtod_l(number, nullptr, c);
}
#else
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Switches the calling thread to the "C" locale for its lifetime.
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

double StrtodC(const char* number) {
  return strtod_l(number, nullptr, CLocale());
}
#endif

}  // namespace

std::string FormatC(const char* format, ...) {
  ScopedCLocale scoped;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    out.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(again);
  return out;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

const char* SkipDigits(const char* p) {
  while (IsDigit(*p)) ++p;
  return p;
}

// The end of the decimal number that starts at `p`, or `p` itself when there is none.
const char* DecimalEnd(const char* p) {
  const char* const start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* const integral = p;
  p = SkipDigits(p);
  bool digits = p != integral;
  if (*p == '.') {
    const char* const fraction = p + 1;
    const char* const fractionEnd = SkipDigits(fraction);
    digits = digits || fractionEnd != fraction;
    p = fractionEnd;
  }
  if (!digits) return start;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (IsDigit(*exponent)) p = SkipDigits(exponent);
  }
  return p;
}

}  // namespace

double AtofC(const char* text) {
  const char* start = text;
  while (*start == ' ' || (*start >= '\t' && *start <= '\r')) ++start;
  // strtod_l sees only the decimal number, so none of its other forms can be read.
  const std::string number(start, DecimalEnd(start));
  return StrtodC(number.c_str());
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace platform
