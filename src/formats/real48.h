// The six-byte real of the level and settings files: a biased exponent byte (bias 129; 0 means
// the value is 0), 39 fraction bits from the least significant up, the sign in the top bit of
// the last byte. The one definition of the form, for the programs, the art tool and the pages.
#pragma once

#include <cstdint>

struct Real48 {
  uint8_t Bytes[6];
};

// Exponent byte 0 means 0, whatever the other bytes hold.
double Real48Value(const Real48& value);
// Rounds to the six-byte form, halves to the even fraction as the coprocessor rounds; values
// below the smallest six-byte real become 0. False (and `out` zero) when the value is too
// large or not a number: the programs end with run-time error 205 then.
bool Real48Of(double value, Real48& out);
// The six bytes at `bytes`, and the value written there (false as Real48Of).
double Real48At(const uint8_t* bytes);
bool PutReal48(double value, uint8_t* bytes);
