// Screen pictures and files: the DAC's six bits widened to eight, text cells in the VGA text
// colours, the text screen's lines, nearest-neighbour scaling, and a PNG that never
// overwrites.
#include "host/screen.h"

#include <gtest/gtest.h>

#include "host_test_util.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace {

void SetMode(uint16_t mode) {
  pc::Registers r;
  r.ax = mode;
  pc::Interrupt(0x10, r);
}

class Screen : public testing::Test {
 protected:
  void SetUp() override { pc::ResetMachine(); }
  void TearDown() override { pc::ResetMachine(); }
};

uint32_t At(const host::Picture& p, int x, int y) {
  const uint8_t* c = &p.Rgb[(size_t(y) * p.Width + x) * 3];
  return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

TEST_F(Screen, GraphicsThroughTheDac) {
  SetMode(0x13);
  pc::OutPort(0x3C8, 7);
  for (uint8_t v : {63, 32, 1}) pc::OutPort(0x3C9, v);
  pc::VgaMemory()[199 * 320 + 319] = 7;
  host::Picture p = host::RenderScreen();
  ASSERT_EQ(p.Width, 320);
  ASSERT_EQ(p.Height, 200);
  EXPECT_EQ(At(p, 319, 199), 0xFF8204u);  // 63, 32, 1 -> 255, 130, 4
  EXPECT_EQ(At(p, 0, 0), 0x000000u);
  std::vector<uint8_t> dump = host::ScreenDump();
  ASSERT_EQ(dump.size(), 64768u);
  EXPECT_EQ(dump[63999], 7);
  EXPECT_EQ(dump[64000 + 21], 63);
}

TEST_F(Screen, TextCellsAndLines) {
  SetMode(0x03);
  uint8_t* text = &pc::g_memory[pc::kTextBase];
  const char* hello = "Hi ";
  for (int i = 0; i < 3; i++) text[i * 2] = uint8_t(hello[i]), text[i * 2 + 1] = 0xCE;
  text[(24 * 80 + 79) * 2] = '!';
  text[(1 * 80 + 5) * 2] = 0;  // a NUL cell shows blank
  std::vector<std::string> lines = host::TextScreenLines();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "Hi");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[24], std::string(79, ' ') + "!");
  EXPECT_EQ(host::TextScreenFile().size(), 2 + 79 + 1 + 25u);

  host::Picture p = host::RenderScreen();
  ASSERT_EQ(p.Width, 640);
  ASSERT_EQ(p.Height, 400);
  // Attribute CEh: yellow on red; bit 7 is blinking, not a bright background.
  int yellow = 0, red = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      yellow += At(p, x, y) == 0xFFFF55u;
      red += At(p, x, y) == 0xAA0000u;
    }
  EXPECT_GT(yellow, 10);
  EXPECT_EQ(yellow + red, 256);
  EXPECT_EQ(At(p, 20, 8), 0xAA0000u);  // the blank's background
  EXPECT_EQ(At(p, 100, 100), 0x000000u);

  // The cursor shows as an underline in the cell's colour while the machine shows it.
  pc::SetTextCursor(10, 40);
  pc::ShowTextCursor(true);
  host::Picture on = host::RenderScreen(), off = host::RenderScreen(false);
  EXPECT_EQ(At(on, 40 * 8 + 3, 10 * 16 + 15), 0xAAAAAAu);
  EXPECT_EQ(At(off, 40 * 8 + 3, 10 * 16 + 15), 0x000000u);
  EXPECT_EQ(At(on, 40 * 8 + 3, 10 * 16 + 13), 0x000000u);
}

TEST_F(Screen, ScalingIsNearestNeighbour) {
  host::Picture p{2, 2, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}};
  host::Picture s = host::ScalePicture(p, 4, 5);
  EXPECT_EQ(At(s, 0, 0), 0x010101u);
  EXPECT_EQ(At(s, 1, 2), 0x010101u);  // rows 0-2 from the first source row
  EXPECT_EQ(At(s, 2, 2), 0x020202u);
  EXPECT_EQ(At(s, 3, 3), 0x040404u);
  EXPECT_EQ(At(s, 0, 4), 0x030303u);
}

TEST(Png, WritesAndNeverOverwrites) {
  hosttest::TempDir dir;
  host::Picture p{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  std::string error;
  ASSERT_TRUE(host::WritePng(dir / "a.png", p, error)) << error;
  hosttest::Png back = hosttest::ReadPng(dir / "a.png");
  ASSERT_EQ(back.Width, 3);
  ASSERT_EQ(back.Height, 2);
  EXPECT_EQ(back.Rgb, p.Rgb);

  bool existed = false;
  EXPECT_FALSE(host::WritePngNew(dir / "a.png", host::Picture{1, 1, {9, 9, 9}}, error, existed));
  EXPECT_TRUE(existed);
  EXPECT_EQ(hosttest::ReadPng(dir / "a.png").Rgb, p.Rgb);
  EXPECT_TRUE(host::WritePngNew(dir / "b.png", p, error, existed)) << error;

  EXPECT_FALSE(host::WritePng(dir / "no/such/c.png", p, error));
  EXPECT_NE(error.find("no/such/c.png"), std::string::npos);
}

}  // namespace
