// The window's conversion of mode 13h through the DAC: frame after frame its pixels must be
// what a whole conversion gives, and the rows it reports must cover every column that changed,
// or the window would keep showing stale pixels.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/screen.h"
#include "pc/pc.h"

namespace {

class Mode13Converter : public testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::Registers r;
    r.ax = 0x13;
    pc::Interrupt(0x10, r);  // the default palette: every index its own colour
  }
  void TearDown() override { pc::ResetMachine(); }

  std::vector<uint32_t> Whole() {
    std::vector<uint32_t> pixels(64000);
    host::RenderMode13Xrgb(pixels.data());
    return pixels;
  }

  static std::vector<std::pair<int, int>> AllRows() { return {200, {0, 320}}; }
  // The reported columns of every row as (first, end).
  std::vector<std::pair<int, int>> Rows() const {
    std::vector<std::pair<int, int>> out;
    for (const host::RowSpan& r : rows) out.emplace_back(r.First, r.End);
    return out;
  }

  host::Mode13Converter converter;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(64000, 0xDEADBEEF);
  host::RowSpan rows[200];
};

TEST_F(Mode13Converter, FirstFrameWholeThenOnlyTheChangedBlocks) {
  uint8_t* vga = pc::VgaMemory();
  for (int i = 0; i < 64000; i++) vga[i] = uint8_t(i * 7);
  converter.Convert(pixels.data(), rows);
  EXPECT_EQ(pixels, Whole());
  EXPECT_EQ(Rows(), AllRows());

  // Sprites moved: columns 10..13 and 100 of row 5, the last column of row 199. Rows are
  // reported in whole blocks of eight from the first changed block to the last.
  for (int x = 10; x < 14; x++) vga[5 * 320 + x] ^= 0x55;
  vga[5 * 320 + 100] ^= 0x55;
  vga[199 * 320 + 319] ^= 1;
  converter.Convert(pixels.data(), rows);
  EXPECT_EQ(pixels, Whole());
  std::vector<std::pair<int, int>> expected(200, {0, 0});
  expected[5] = {8, 104};
  expected[199] = {312, 320};
  EXPECT_EQ(Rows(), expected);

  // Changed back: the converter remembered what it converted last time.
  vga[5 * 320 + 100] ^= 0x55;
  converter.Convert(pixels.data(), rows);
  EXPECT_EQ(pixels, Whole());
  expected.assign(200, {0, 0});
  expected[5] = {96, 104};
  EXPECT_EQ(Rows(), expected);
}

TEST_F(Mode13Converter, NewColoursOrForgetConvertEverythingAgain) {
  converter.Convert(pixels.data(), rows);
  pc::OutPort(0x3C8, 0);
  for (uint8_t v : {63, 0, 0}) pc::OutPort(0x3C9, v);  // colour 0 turns red
  converter.Convert(pixels.data(), rows);
  EXPECT_EQ(pixels, Whole());
  EXPECT_EQ(pixels[0], 0xFF0000u);
  EXPECT_EQ(Rows(), AllRows());

  pixels.assign(64000, 0);  // what a text screen would leave in the window's frame
  converter.Forget();
  converter.Convert(pixels.data(), rows);
  EXPECT_EQ(pixels, Whole());
}

}  // namespace
