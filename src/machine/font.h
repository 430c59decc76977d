// Bitmap font text: square glyphs from font.pcx (capitals, digits, twelve marks) drawn with
// DrawSprite, the centred message that waits for a key, and the two text helpers callers use
// to prepare what they draw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Side of a glyph and width of a character cell: the width of FontSprite.
extern uint16_t& FontSize;

// Glyph of a character in the font strip, or -1 when the font has none (space among them).
int16_t GlyphIndex(char c);
// Character i (from 0) occupies the cell at x + i * FontSize; glyphless ones draw nothing.
void DrawText(uint16_t x, uint16_t y, std::string_view text, uint8_t* frame);
// The text centred on the background, straight on the visible screen; waits for a key and
// returns it upper-cased (0 for a key without a character; its scan code stays queued).
char ShowMessage(std::string_view text);
std::string UpperCase(std::string_view text);
std::string IntToText(int32_t value);
