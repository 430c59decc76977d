// Fuzzes the decimal text the editor's number fields take. A text is a number only when it is
// blanks, then one decimal number (sign, digits with an optional point, optional exponent)
// and nothing after it, within the six-byte real's range; then it gives the nearest double to
// that number, else 0 without an error. Whatever it gives can be stored in a file's six bytes,
// and the 16-bit fields round it only when rounding can hold it.
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/forms.h"
#include "fuzz/fuzz_support.h"

namespace {

// The largest magnitude the fields take, a little below the six-byte maximum.
constexpr double kLargest = 1.7014118346015974e38;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The number grammar, written out again: returns where the number starts, or npos.
size_t NumberStart(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && Digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && Digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::string::npos;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && Digit(s[i])) ++i, ++exponent;
    if (exponent == 0) return std::string::npos;
  }
  return i == s.size() ? start : std::string::npos;
}

Real g_value;
uint16_t g_word;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A line read from the console holds at most 126 characters.
  if (size > 126) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Real value = TextToReal(text);
  ZK_FUZZ_CHECK(std::isfinite(value));

  const size_t start = NumberStart(text);
  if (start == std::string::npos) {
    ZK_FUZZ_CHECK(value == 0);
  } else {
    const double expected = std::strtod(text.c_str() + start, nullptr);
    const bool inRange = std::isfinite(expected) && std::fabs(expected) <= kLargest;
    const bool representable = std::fabs(expected) >= std::ldexp(1.0, -128);
    if (inRange && representable) {
      ZK_FUZZ_CHECK(value == expected);
    } else if (!inRange) {
      ZK_FUZZ_CHECK(value == 0);
    } else {
      // Too small for six bytes: stored as 0 (or, at the very edge, its nearest six-byte real).
      ZK_FUZZ_CHECK(std::fabs(value) <= std::ldexp(1.0, -128));
    }
  }

  // Stored in memory, the value must go into a file's six bytes; a 16-bit field rounds it
  // only when the rounding can hold it.
  fuzz::FreshMachine();
  g_value = value;
  fuzz::Outcome stored = fuzz::Run([] {
    Real48 bytes = EncodeReal48(g_value);
    (void)bytes;
    if (g_value < 2147483647.5 && g_value > -2147483648.5)
      g_word = uint16_t(uint32_t(Round(g_value)));
  });
  ZK_FUZZ_CHECK(stored.Code == 0 && !stored.RunTimeError);
  return 0;
}
