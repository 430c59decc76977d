// The credits picture and its palette, built into the game: the credits screen draws the
// picture in the top-left corner and writes its lines beside and below it in colour 253.
// The data is made by the art tool from the art sources (zkart --credits).
#pragma once

#include <cstdint>

extern const uint16_t CreditsWidth, CreditsHeight;  // 118 x 150
// CreditsWidth x CreditsHeight palette indices, rows from the top; colour 0 is transparent.
extern const uint8_t CreditsPixels[];
// 256 entries of red, green, blue as 6-bit DAC values (0..63), ready to copy into the
// palette buffer as they stand; entry 253 is light on the near-black entry 0.
extern const uint8_t CreditsPalette[768];
