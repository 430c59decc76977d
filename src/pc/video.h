// The VGA as the programs and the hosts see it: video modes 13h and 3, the DAC with its
// ports, the 80x25 text screen with its cursor, and the two fonts the machine draws with.
// The hosts read the screen through the functions here; the programs go through INT 10h
// and the DAC ports of pc.h.
#pragma once

#include <cstdint>

namespace pc {

uint8_t VideoMode();        // 0x13 or 0x03
const uint8_t* DacTable();  // 256 entries of red, green, blue, 6 bits each (768 bytes)
// A six-bit DAC component widened to 8 bits so that 63 becomes 255: every picture of mode
// 13h made outside the machine (screenshots, the window, level pictures) goes through it.
inline uint8_t DacTo8Bit(uint8_t v) { return uint8_t((v & 63) << 2 | (v & 63) >> 4); }

struct TextCursor {
  int Row, Col;
  bool Shown;
};
TextCursor GetTextCursor();
void ShowTextCursor(bool shown);  // the console shows the cursor while it reads a line

// How many times the screen's memory or colours were written since the machine started: a
// host compares two counts to learn whether the picture may have changed, instead of the
// memory itself. The BIOS, the DAC's ports, the mode set and PokeByte count their own
// writes; code that writes video memory straight through g_memory adds one with
// NoteScreenWrite after it.
uint64_t ScreenWrites();
void NoteScreenWrite();

const uint8_t* Font8x8();   // 256 glyphs of 8 rows, bit 7 = leftmost pixel
const uint8_t* Font8x16();  // 256 glyphs of 16 rows, for the window host's text mode

// ---- inside the machine ---------------------------------------------------------------
constexpr int kTextColumns = 80, kTextRows = 25;
void VideoInterrupt(struct Registers& regs);  // INT 10h
uint8_t VideoInPort(uint16_t port);           // 3C7h, 3C8h, 3C9h
void VideoOutPort(uint16_t port, uint8_t value);
void SetTextCursor(int row, int col);
void ResetVideo();

}  // namespace pc
