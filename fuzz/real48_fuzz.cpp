// Fuzzes the six-byte reals as files hold them: every pattern decodes to a finite number and
// encodes back to its own six bytes (exponent byte 0 is the zero, six zero bytes). The number
// then goes the ways the programs take it: to a screen coordinate (a value beyond 32 bits is
// run-time error 207, nothing else), and to the editor's text and back, which loses no more
// than the seven decimals the text keeps.
#include <cmath>
#include <cstring>

#include "core/state.h"
#include "editor/forms.h"
#include "fuzz/fuzz_support.h"

namespace {

// The largest magnitude the editor's number fields take.
constexpr Real kLargestTyped = 1.7014118346015974e38;

Real g_value;
int16_t g_coord;

void CoordProgram() { g_coord = ScreenCoord(g_value); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  Real48 bytes;
  std::memcpy(bytes.Bytes, data, 6);
  const Real value = DecodeReal48(bytes);
  ZK_FUZZ_CHECK(std::isfinite(value));
  if (bytes.Bytes[0] == 0) {
    ZK_FUZZ_CHECK(value == 0);
  } else {
    // (1 + f) * 2^(e - 129): never below 2^-128 or above 2^127.
    ZK_FUZZ_CHECK(std::fabs(value) >= std::ldexp(1.0, -128) &&
                  std::fabs(value) < std::ldexp(1.0, 127));
    ZK_FUZZ_CHECK(std::signbit(value) == bool(bytes.Bytes[5] & 0x80));
  }

  fuzz::FreshMachine();
  g_value = value;
  fuzz::Outcome encoded = fuzz::Run([] {
    Real48 back = EncodeReal48(g_value);
    std::memcpy(fuzz::Scratch(), back.Bytes, 6);
  });
  ZK_FUZZ_CHECK(encoded.Code == 0 && !encoded.RunTimeError);
  const uint8_t zeros[6] = {};
  ZK_FUZZ_CHECK(std::memcmp(fuzz::Scratch(), bytes.Bytes[0] == 0 ? zeros : bytes.Bytes, 6) == 0);

  fuzz::Outcome coord = fuzz::Run(CoordProgram);
  if (value > -2147483649.0 && value < 2147483648.0) {
    ZK_FUZZ_CHECK(coord.Code == 0 && !coord.RunTimeError);
    ZK_FUZZ_CHECK(g_coord == int16_t(uint16_t(uint32_t(int32_t(std::trunc(value))))));
  } else {
    ZK_FUZZ_CHECK(coord.Code == 207 && coord.RunTimeError);
  }

  // The forms show a value with seven decimals cut off, and read it back as typed.
  const std::string text = RealToText(value);
  ZK_FUZZ_CHECK(!text.empty() && text.size() <= 255);
  const Real back = TextToReal(text);
  if (std::fabs(value) > kLargestTyped) {
    // The fields take numbers a little short of the six-byte maximum only.
    ZK_FUZZ_CHECK(back == 0);
    return 0;
  }
  ZK_FUZZ_CHECK(std::fabs(back - value) <= 1e-7 + std::fabs(value) * std::ldexp(1.0, -52));
  ZK_FUZZ_CHECK(back == 0 || std::signbit(back) == std::signbit(value));
  return 0;
}
