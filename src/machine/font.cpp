// Bitmap font text. Glyphs are square cells of the font strip; a character the font has no
// glyph for still takes its cell, so texts built from key names keep their layout.
#include "machine/font.h"

#include "machine/console.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

uint16_t& FontSize = FontSprite.Width;

namespace {
constexpr int16_t kGlyphCount = 48;
constexpr char kMarks[] = "?!()@.:,/'-+";  // glyphs 36..47 in this order
}  // namespace

int16_t GlyphIndex(char c) {
  if (c >= 'A' && c <= 'Z') return int16_t(c - 'A');
  if (c >= '0' && c <= '9') return int16_t(c - '0' + 26);
  for (int16_t i = 0; kMarks[i] != 0; ++i)
    if (kMarks[i] == c) return int16_t(36 + i);
  return -1;
}

void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t* frame) {
  const uint16_t size = FontSize;
  const uint32_t cell = uint32_t(size) * size;
  const uint32_t pictureBytes = uint32_t(FontSprite.Width) * FontSprite.Height;
  for (size_t i = 0; i < text.size(); ++i) {
    int16_t glyph = GlyphIndex(text[i]);
    if (glyph < 0 || glyph >= kGlyphCount) continue;
    // A font picture shorter than its strip of glyphs shows nothing for the missing ones.
    if ((uint32_t(glyph) + 1) * cell > pictureBytes || FontSprite.Pixels == nullptr) continue;
    // Cell positions are 16-bit: a text running past the right edge wraps to negative
    // positions and is clipped away.
    uint16_t cellX = uint16_t(x + i * size);
    DrawSprite(int16_t(cellX), int16_t(y), size, size, FontSprite.Pixels + glyph * cell, frame);
  }
}

char ShowMessage(std::string_view text) {
  // 16-bit on purpose, as the original: a message wider than the screen wraps its position
  // past the right edge and is not drawn at all.
  CopyFrame(BackgroundImage, VisibleScreen);
  uint16_t x = uint16_t(uint16_t(319 - uint16_t(text.size() * FontSize)) >> 1);
  uint16_t y = uint16_t(uint16_t(199 - FontSize) >> 1);
  DrawText(x, y, text, VisibleScreen);
  return UpCase(ReadKey());
}

std::string UpperCase(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) result += UpCase(c);
  return result;
}

std::string IntToText(int32_t value) { return IntToStr(value); }
