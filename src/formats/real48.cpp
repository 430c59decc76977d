// The six-byte real of real48.h.
#include "formats/real48.h"

#include <cmath>
#include <cstring>

namespace {
// The mantissa's leading 1, implied and not stored: Real48Value adds it back and Real48Of
// subtracts it.
constexpr uint64_t kHidden = uint64_t(1) << 39;
}

double Real48Value(const Real48& value) {
  const uint8_t* b = value.Bytes;
  if (b[0] == 0) return 0.0;
  uint64_t fraction = uint64_t(b[1]) | uint64_t(b[2]) << 8 | uint64_t(b[3]) << 16 |
                      uint64_t(b[4]) << 24 | uint64_t(b[5] & 0x7F) << 32;
  // For 3.0 the exponent byte is 130 and the fraction 2^38, so (2^39 + 2^38) * 2^-38 gives 3.
  double magnitude = std::ldexp(static_cast<double>(kHidden | fraction), int(b[0]) - 129 - 39);
  return (b[5] & 0x80) ? -magnitude : magnitude;
}

bool Real48Of(double value, Real48& out) {
  out = Real48{};
  if (std::isnan(value) || std::isinf(value)) return false;
  if (value == 0) return true;
  bool negative = std::signbit(value);
  int exponent = 0;
  double m = std::frexp(std::fabs(value), &exponent);  // m in [0.5, 1)
  // 53 significant bits as an integer in [2^52, 2^53), then keep the top 40.
  auto full = static_cast<uint64_t>(std::ldexp(m, 53));
  uint64_t kept = full >> 13;
  uint64_t rest = full & 0x1FFF;
  // 0x1000 is exactly half a unit of kept; such a tie goes up only from an odd kept.
  if (rest > 0x1000 || (rest == 0x1000 && (kept & 1))) ++kept;
  int biased = exponent + 128;  // value = (kept / 2^39) * 2^(exponent - 1)
  // Rounding up forty 1 bits carries to 2^40; this must come before the range check, since biased
  // can become 256 here.
  if (kept == (kHidden << 1)) {
    kept >>= 1;
    ++biased;
  }
  if (biased > 255) return false;
  // Too small: out still holds the zeros set at the start, which read back as 0.
  if (biased < 1) return true;
  uint64_t fraction = kept - kHidden;
  out.Bytes[0] = static_cast<uint8_t>(biased);
  for (int i = 0; i < 5; ++i) out.Bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (negative) out.Bytes[5] |= 0x80;
  return true;
}

double Real48At(const uint8_t* bytes) {
  Real48 value;
  std::memcpy(value.Bytes, bytes, 6);
  return Real48Value(value);
}

bool PutReal48(double value, uint8_t* bytes) {
  Real48 packed;
  bool ok = Real48Of(value, packed);
  // After a failure this writes six zero bytes over the old ones.
  std::memcpy(bytes, packed.Bytes, 6);
  return ok;
}
