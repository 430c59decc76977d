// The VGA: the BIOS mode set for modes 13h and 3, the DAC and its ports, the text cursor in
// the BIOS data area, and the BIOS write-character call, which draws our own 8x8 font in
// mode 13h and writes the text screen in mode 3.
#include "pc/video.h"

#include <cstring>

#include "pc/bios_data.h"
#include "pc/pc.h"

namespace pc {

namespace {

struct VideoState {
  uint8_t Mode = 0x03;
  uint8_t Dac[768] = {};
  uint8_t WriteIndex = 0, WriteComponent = 0;
  uint8_t ReadIndex = 0, ReadComponent = 0;
  bool Reading = false;  // the last index set was the read index (3C7h)
  bool CursorShown = false;
};
VideoState g_video;
uint64_t g_screenWrites = 0;  // not reset with the machine: a host's count only grows

// The standard VGA palette at mode set: the sixteen text colours, a grey ramp, then three
// brightness levels of a 24-step colour wheel at three saturations, and eight blacks.
void LoadDefaultPalette(uint8_t* dac) {
  static const uint8_t kEga[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
      {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
      {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
      {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
  static const uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                    0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  // Per brightness, per saturation: the five levels from the low to the high component.
  static const uint8_t kLevels[3][3][5] = {
      {{0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F}},
      {{0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C}},
      {{0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10}}};
  // The wheel from blue through magenta, red, yellow, green and cyan back towards blue, as
  // level numbers (0 low .. 4 high) of red, green and blue.
  static const uint8_t kWheel[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  std::memset(dac, 0, 768);
  for (int i = 0; i < 16; ++i) std::memcpy(dac + 3 * i, kEga[i], 3);
  for (int i = 0; i < 16; ++i) std::memset(dac + 3 * (16 + i), kGrey[i], 3);
  int index = 32;
  for (int bright = 0; bright < 3; ++bright)
    for (int sat = 0; sat < 3; ++sat)
      for (int step = 0; step < 24; ++step, ++index)
        for (int c = 0; c < 3; ++c) dac[3 * index + c] = kLevels[bright][sat][kWheel[step][c]];
}

void ClearTextScreen() {
  for (uint32_t i = 0; i < kTextColumns * kTextRows; ++i) {
    g_memory[kTextBase + 2 * i] = ' ';
    g_memory[kTextBase + 2 * i + 1] = 0x07;
  }
}

void SetMode(uint8_t mode) {
  ++g_screenWrites;
  if (mode == 0x13) {
    std::memset(VgaMemory(), 0, 64000);
    LoadDefaultPalette(g_video.Dac);
  } else if (mode == 0x03) {
    ClearTextScreen();
    LoadDefaultPalette(g_video.Dac);
  } else {
    return;  // no other mode exists on this machine
  }
  g_video.Mode = mode;
  PokeByte(kBiosSegment, kVideoModeByte, mode);
  PokeWord(kBiosSegment, kTextColumnsWord, mode == 0x13 ? 40 : 80);
  PokeByte(kBiosSegment, kTextRowsByte, kTextRows - 1);
  SetTextCursor(0, 0);
}

void DrawGlyph(uint8_t ch, int col, int row, uint8_t colour) {
  const uint8_t* glyph = Font8x8() + ch * 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      VgaMemory()[(row * 8 + y) * 320 + col * 8 + x] = (glyph[y] & (0x80 >> x)) ? colour : 0;
}

// INT 10h 09h/0Ah: `count` copies from the cursor on, the cursor staying where it is.
void WriteCharacters(uint8_t ch, uint8_t colour, uint16_t count, bool withAttribute) {
  ++g_screenWrites;
  const TextCursor cursor = GetTextCursor();
  if (g_video.Mode == 0x13) {
    int col = cursor.Col, row = cursor.Row;
    for (uint16_t i = 0; i < count && row < 25; ++i) {
      DrawGlyph(ch, col, row, colour);
      if (++col == 40) col = 0, ++row;
    }
    return;
  }
  uint32_t cell = uint32_t(cursor.Row * kTextColumns + cursor.Col);
  for (uint16_t i = 0; i < count && cell < kTextColumns * kTextRows; ++i, ++cell) {
    g_memory[kTextBase + 2 * cell] = ch;
    if (withAttribute) g_memory[kTextBase + 2 * cell + 1] = colour;
  }
}

}  // namespace

uint8_t VideoMode() { return g_video.Mode; }

uint64_t ScreenWrites() { return g_screenWrites; }

void NoteScreenWrite() { ++g_screenWrites; }

const uint8_t* DacTable() { return g_video.Dac; }

TextCursor GetTextCursor() {
  return {PeekByte(kBiosSegment, kCursorPosition + 1), PeekByte(kBiosSegment, kCursorPosition),
          g_video.CursorShown};
}

void ShowTextCursor(bool shown) { g_video.CursorShown = shown; }

void SetTextCursor(int row, int col) {
  PokeByte(kBiosSegment, kCursorPosition, uint8_t(col));
  PokeByte(kBiosSegment, kCursorPosition + 1, uint8_t(row));
}

void VideoInterrupt(Registers& regs) {
  const uint8_t al = uint8_t(regs.ax);
  switch (regs.ax >> 8) {
    case 0x00: SetMode(al & 0x7F); break;
    case 0x02: {  // set cursor: DH row, DL column (page 0 only)
      const int row = regs.dx >> 8, col = regs.dx & 0xFF;
      SetTextCursor(row, col);
      break;
    }
    case 0x03: {  // read cursor
      const TextCursor c = GetTextCursor();
      regs.dx = uint16_t(c.Row << 8 | c.Col);
      regs.cx = 0x0607;
      break;
    }
    case 0x09: WriteCharacters(al, uint8_t(regs.bx), regs.cx, true); break;
    case 0x0A: WriteCharacters(al, uint8_t(regs.bx), regs.cx, false); break;
    case 0x0F:  // current mode, columns
      regs.ax = uint16_t((g_video.Mode == 0x13 ? 40 : 80) << 8 | g_video.Mode);
      regs.bx &= 0x00FF;
      break;
    default: break;
  }
}

uint8_t VideoInPort(uint16_t port) {
  switch (port) {
    case 0x3C7: return g_video.Reading ? 0x00 : 0x03;
    case 0x3C8: return g_video.WriteIndex;
    case 0x3C9: {
      const uint8_t value = g_video.Dac[3 * g_video.ReadIndex + g_video.ReadComponent];
      if (++g_video.ReadComponent == 3) {
        g_video.ReadComponent = 0;
        ++g_video.ReadIndex;
      }
      return value;
    }
    default: return 0xFF;
  }
}

void VideoOutPort(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C7:
      g_video.ReadIndex = value;
      g_video.ReadComponent = 0;
      g_video.Reading = true;
      break;
    case 0x3C8:
      g_video.WriteIndex = value;
      g_video.WriteComponent = 0;
      g_video.Reading = false;
      break;
    case 0x3C9:
      ++g_screenWrites;
      g_video.Dac[3 * g_video.WriteIndex + g_video.WriteComponent] = value & 0x3F;
      if (++g_video.WriteComponent == 3) {
        g_video.WriteComponent = 0;
        ++g_video.WriteIndex;
      }
      break;
    default: break;
  }
}

void ResetVideo() {
  g_video = VideoState{};
  SetMode(0x03);
}

}  // namespace pc
