// The credits screen: the built-in picture with its own palette in the top-left corner and
// twenty lines written with the video BIOS's 8x8 characters, until a key is pressed.
#pragma once

#include <cstdint>
#include <string_view>

// The built-in picture: 118 x 150 pixels and its 768-byte palette.
struct CreditsPictureRecord {
  uint16_t Width, Height;
  const uint8_t* Pixels;
  const uint8_t* Palette;
};
extern const CreditsPictureRecord CreditsPicture;

// One line of the credits: its pixel position and its text.
struct CreditLine {
  uint8_t X, Y;
  const char* Text;
};
constexpr int CreditLineCount = 20;
extern const CreditLine CreditLines[CreditLineCount];

constexpr uint8_t CreditsTextColour = 253;

void ShowCredits();
// Writes the text from the BIOS text cell (x div 8, y div 8), one character at a time.
void DrawBiosText(uint8_t x, uint8_t y, std::string_view text);
void SetBiosCursor(uint8_t column, uint8_t row);  // INT 10h function 02h, page 0
void WriteBiosChar(char character);               // INT 10h function 0Ah, colour 253
