// The VGA through INT 10h and the DAC ports: mode set effects, the default palette, DAC
// auto-increment for writing and reading, the cursor and the write-character call in both
// modes, and the fonts' coverage.
#include "pc/video.h"

#include <gmock/gmock.h>

#include <cstring>

#include "fake_host.h"

namespace {

using namespace pctest;

// The registers are a local copy that is dropped on return, so nothing the interrupt hands back in
// them reaches a test. The tests look at memory, the DAC ports and the cursor instead.
void Int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Interrupt(0x10, r);
}

// Writing the read index restarts the sequence at red. The three reads must happen in order, which
// the braced list guarantees: its elements are evaluated left to right, unlike function arguments.
std::vector<int> DacEntry(int index) {
  pc::OutPort(0x3C7, uint8_t(index));
  return {pc::InPort(0x3C9), pc::InPort(0x3C9), pc::InPort(0x3C9)};
}

class VideoTest : public MachineTest {};

TEST_F(VideoTest, Mode13ClearsVgaMemoryAndLoadsTheDefaultPalette) {
  // Dirties all 64 KB, though the check below covers only the 64000 bytes (320 x 200) that show on
  // the screen.
  std::memset(pc::VgaMemory(), 0x55, 65536);
  pc::OutPort(0x3C8, 0);
  // 768 is 256 entries of three components. The value 9 occurs nowhere in the expected table, so a
  // component the mode set failed to reload cannot pass by chance.
  for (int i = 0; i < 768; ++i) pc::OutPort(0x3C9, 9);
  Int10(0x0013);
  EXPECT_EQ(pc::VideoMode(), 0x13);
  EXPECT_EQ(pc::PeekByte(0x40, 0x49), 0x13);
  const uint8_t* vga = pc::VgaMemory();
  EXPECT_TRUE(std::all_of(vga, vga + 64000, [](uint8_t b) { return b == 0; }));
  struct Entry {
    int Index, R, G, B;
  };
  const Entry entries[] = {
      {0, 0, 0, 0},         {1, 0, 0, 0x2A},       {6, 0x2A, 0x15, 0},   {7, 0x2A, 0x2A, 0x2A},
      {9, 0x15, 0x15, 0x3F}, {15, 0x3F, 0x3F, 0x3F}, {16, 0, 0, 0},       {24, 0x1C, 0x1C, 0x1C},
      {31, 0x3F, 0x3F, 0x3F}, {32, 0, 0, 0x3F},     {36, 0x3F, 0, 0x3F},  {40, 0x3F, 0, 0},
      {44, 0x3F, 0x3F, 0},  {48, 0, 0x3F, 0},       {52, 0, 0x3F, 0x3F},  {55, 0, 0x10, 0x3F},
      {56, 0x1F, 0x1F, 0x3F}, {80, 0x2D, 0x2D, 0x3F}, {104, 0, 0, 0x1C},  {112, 0x1C, 0, 0},
      {176, 0, 0, 0x10},    {247, 0x0B, 0x0C, 0x10}, {248, 0, 0, 0},      {255, 0, 0, 0},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.Index);
    EXPECT_THAT(DacEntry(e.Index), ::testing::ElementsAre(e.R, e.G, e.B));
    // The table is flat, three bytes to an entry, so 3 * Index is the red component, here read
    // without going through the ports.
    EXPECT_EQ(pc::DacTable()[3 * e.Index], e.R);
  }
}

TEST_F(VideoTest, DacPortsAutoIncrementAndKeepSixBits) {
  pc::OutPort(0x3C8, 254);
  // The sixth value, 0xFF, is the blue of entry 255 and must read back as 0x3F, its low six bits.
  const uint8_t values[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9};  // 254, 255, then wraps to 0
  for (uint8_t v : values) pc::OutPort(0x3C9, v);
  EXPECT_THAT(DacEntry(254), ::testing::ElementsAre(1, 2, 3));
  EXPECT_THAT(DacEntry(255), ::testing::ElementsAre(4, 5, 0x3F));
  EXPECT_THAT(DacEntry(0), ::testing::ElementsAre(7, 8, 9));
  // Reading goes on from where it stood: entry 1 follows entry 0.
  pc::OutPort(0x3C7, 255);
  std::vector<int> six;
  for (int i = 0; i < 6; ++i) six.push_back(pc::InPort(0x3C9));
  EXPECT_THAT(six, ::testing::ElementsAre(4, 5, 0x3F, 7, 8, 9));
  // A new write index starts again at red.
  pc::OutPort(0x3C8, 3);
  // Only red is written before the index is set again. Had the position carried on, 11 would land
  // in green, byte 10, and byte 9 would still hold 10.
  pc::OutPort(0x3C9, 10);
  pc::OutPort(0x3C8, 3);
  pc::OutPort(0x3C9, 11);
  EXPECT_EQ(pc::DacTable()[9], 11);
}

TEST_F(VideoTest, Mode3BlanksTheTextScreenAndHomesTheCursor) {
  // 4000 bytes are 80 x 25 cells of character and attribute. 0x41 is neither a blank nor 0x07, so
  // a cell left alone fails either check.
  std::memset(&pc::g_memory[pc::kTextBase], 0x41, 4000);
  // DH is the row and DL the column. Both are non-zero, so the zeros after the mode set show that
  // it moved the cursor.
  Int10(0x0200, 0, 0, 0x0A20);  // row 10, column 32
  EXPECT_EQ(pc::GetTextCursor().Row, 10);
  EXPECT_EQ(pc::GetTextCursor().Col, 32);
  Int10(0x0003);
  EXPECT_EQ(pc::VideoMode(), 0x03);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(pc::g_memory[pc::kTextBase + 2 * i], ' ');
    ASSERT_EQ(pc::g_memory[pc::kTextBase + 2 * i + 1], 0x07);
  }
  EXPECT_EQ(pc::GetTextCursor().Row, 0);
  EXPECT_EQ(pc::GetTextCursor().Col, 0);
  pc::ShowTextCursor(true);
  EXPECT_TRUE(pc::GetTextCursor().Shown);
}

TEST_F(VideoTest, WriteCharacterInMode13DrawsTheFontAtTheCursor) {
  Int10(0x0013);
  // 0x77 is neither the drawing colour nor 0, so the checks can tell a background pixel that was
  // drawn from one never touched.
  std::memset(pc::VgaMemory(), 0x77, 64000);
  Int10(0x0200, 0, 0, 0x0203);        // row 2, column 3
  Int10(0x0A00 | 'A', 0x0005, 2);     // 'A' twice in colour 5
  const uint8_t* glyph = pc::Font8x8() + 'A' * 8;
  for (int copy = 0; copy < 2; ++copy)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t pixel = pc::VgaMemory()[(16 + y) * 320 + 24 + copy * 8 + x];
        ASSERT_EQ(pixel, (glyph[y] & (0x80 >> x)) ? 5 : 0) << copy << " " << x << "," << y;
      }
  EXPECT_EQ(pc::VgaMemory()[16 * 320 + 40], 0x77);  // the third cell is untouched
  EXPECT_EQ(pc::VgaMemory()[15 * 320 + 24], 0x77);
  EXPECT_EQ(pc::GetTextCursor().Col, 3);            // the cursor does not move
}

TEST_F(VideoTest, WriteCharacterInMode3KeepsTheAttribute) {
  // Row 4, column 7 is cell 327: its character is at offset 654 and its attribute at 655. No mode
  // is set here, so the test relies on the state the fixture leaves.
  pc::g_memory[pc::kTextBase + 2 * (80 * 4 + 7) + 1] = 0x1E;
  Int10(0x0200, 0, 0, 0x0407);
  // BL holds 0x42, unlike the 0x1E already in the cell, so a call that stored it as the attribute
  // would be noticed.
  Int10(0x0A00 | 'x', 0x0042, 1);
  EXPECT_EQ(pc::g_memory[pc::kTextBase + 2 * (80 * 4 + 7)], 'x');
  EXPECT_EQ(pc::g_memory[pc::kTextBase + 2 * (80 * 4 + 7) + 1], 0x1E);
}

// What the keyboard layouts type shows: each accented letter is its letter with a mark the
// plain letter lacks.
TEST(Fonts, AccentedLettersAndSignsOfTheLayoutsHaveGlyphs) {
  const struct {
    uint8_t Code;
    char Letter;
  } letters[] = {{0x81, 'u'}, {0x82, 'e'}, {0x84, 'a'}, {0x85, 'a'}, {0x87, 'c'},
                 {0x8A, 'e'}, {0x8E, 'A'}, {0x94, 'o'}, {0x97, 'u'}, {0x99, 'O'},
                 {0x9A, 'U'}, {0x80, 'C'}, {0xA4, 'n'}};
  for (const auto& l : letters) {
    const uint8_t* g = pc::Font8x8() + l.Code * 8;
    const uint8_t* plain = pc::Font8x8() + uint8_t(l.Letter) * 8;
    bool extra = false;
    // Collects pixels set in the accented glyph but clear in the plain one. One is enough; the
    // letter's own shape may differ, as a capital squeezed to make room would.
    for (int y = 0; y < 8; ++y) extra |= (g[y] & ~plain[y]) != 0;
    EXPECT_TRUE(extra) << int(l.Code);
  }
  // These have no plain letter to be compared with, so a glyph only has to be non-blank.
  for (int c : {0x9C, 0xAA, 0xE1, 0xE6, 0xF8, 0xFD}) {
    const uint8_t* g = pc::Font8x8() + c * 8;
    EXPECT_TRUE(std::any_of(g, g + 8, [](uint8_t row) { return row != 0; })) << c;
  }
}

TEST(Fonts, PrintableCharactersHaveGlyphsAndTheTallFontDoublesRows) {
  // Starts at 0x21 because the space, 0x20, has to be blank and is checked as such below.
  for (int c = 0x21; c <= 0x7E; ++c) {
    const uint8_t* g = pc::Font8x8() + c * 8;
    EXPECT_TRUE(std::any_of(g, g + 8, [](uint8_t row) { return row != 0; })) << char(c);
  }
  for (int c : {0x00, 0x20, 0xFF}) {
    const uint8_t* g = pc::Font8x8() + c * 8;
    EXPECT_TRUE(std::all_of(g, g + 8, [](uint8_t row) { return row == 0; })) << c;
  }
  for (int c : {0xC4, 0xB3, 0xDA, 0xCD, 0xBA, 0xC9, 0xDB}) {
    const uint8_t* g = pc::Font8x8() + c * 8;
    EXPECT_TRUE(std::any_of(g, g + 8, [](uint8_t row) { return row != 0; })) << c;
  }
  EXPECT_NE(std::memcmp(pc::Font8x8() + 'O' * 8, pc::Font8x8() + '0' * 8, 8), 0);
  // Rows 0 and 1 of the tall glyph both equal row 0 of the short one, and rows 14 and 15 equal row
  // 7.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(pc::Font8x16()['A' * 16 + y], pc::Font8x8()['A' * 8 + y / 2]);
}

}  // namespace
