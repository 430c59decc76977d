// Frames and sprites: the clipping blit on every edge, transparency, the whole-frame
// operations and the frame point that copying to the screen makes.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "machine/console.h"
#include "machine/frames.h"
#include "pc/video.h"

namespace {
using machine_test::MachineTest;

constexpr uint8_t kBackground = 0xFE;  // above every numbered pixel

// A sprite whose every pixel tells where it came from (never 0).
std::vector<uint8_t> NumberedSprite(uint16_t width, uint16_t height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 251 + 1);
  return pixels;
}

// What a frame must look like: each sprite pixel that lands inside the frame, pixel by pixel.
std::vector<uint8_t> Expected(int x, int y, uint16_t width, uint16_t height,
                              const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> frame(FrameSize, kBackground);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      int fx = x + c, fy = y + r;
      uint8_t v = pixels[size_t(r) * width + c];
      if (fx >= 0 && fx < 320 && fy >= 0 && fy < 200 && v != 0) frame[fy * 320 + fx] = v;
    }
  return frame;
}

struct ClipCase {
  int16_t x, y;
  int drawn;  // how many pixels reach the frame
};

class DrawSpriteClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(DrawSpriteClip, DrawsExactlyThePartInsideTheFrame) {
  const ClipCase c = GetParam();
  auto pixels = NumberedSprite(16, 16);
  std::vector<uint8_t> frame(FrameSize, kBackground);
  DrawSprite(c.x, c.y, 16, 16, pixels.data(), frame.data());
  EXPECT_EQ(frame, Expected(c.x, c.y, 16, 16, pixels));
  int changed = 0;
  for (uint8_t b : frame) changed += b != kBackground;
  EXPECT_EQ(changed, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DrawSpriteClip,
    ::testing::Values(ClipCase{-16, 50, 0}, ClipCase{320, 50, 0}, ClipCase{50, -16, 0},
                      ClipCase{50, 200, 0}, ClipCase{-5, -3, 11 * 13},
                      ClipCase{310, 190, 10 * 10}, ClipCase{-15, 0, 16}, ClipCase{319, 199, 1},
                      ClipCase{0, 0, 256}, ClipCase{304, 184, 256}, ClipCase{100, -15, 16},
                      ClipCase{-32768, 10, 0}, ClipCase{10, 32767, 0}, ClipCase{-8, 192, 64}));

TEST(DrawSprite, CornersLandWhereTheClippedPartBegins) {
  auto pixels = NumberedSprite(16, 16);
  std::vector<uint8_t> frame(FrameSize, kBackground);
  // At (-5, -3): the last 11 columns of the last 13 rows, at the top-left corner.
  DrawSprite(-5, -3, 16, 16, pixels.data(), frame.data());
  EXPECT_EQ(frame[0], pixels[3 * 16 + 5]);
  EXPECT_EQ(frame[12 * 320 + 10], pixels[15 * 16 + 15]);
  EXPECT_EQ(frame[11], kBackground);
  // At (310, 190): the first 10 columns of the first 10 rows, ending at (319, 199).
  std::fill(frame.begin(), frame.end(), kBackground);
  DrawSprite(310, 190, 16, 16, pixels.data(), frame.data());
  EXPECT_EQ(frame[190 * 320 + 310], pixels[0]);
  EXPECT_EQ(frame[63999], pixels[9 * 16 + 9]);
}

TEST(DrawSprite, FrameWideSpriteKeepsItsRowsAligned) {
  auto pixels = NumberedSprite(320, 3);
  for (int16_t x : {0, 1}) {
    std::vector<uint8_t> frame(FrameSize, kBackground);
    DrawSprite(x, 10, 320, 3, pixels.data(), frame.data());
    EXPECT_EQ(frame, Expected(x, 10, 320, 3, pixels)) << "x = " << x;
  }
}

TEST(DrawSprite, ZerosAreTransparent) {
  std::vector<uint8_t> pixels(8 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 3 == 0) ? 0 : uint8_t(i);
  std::vector<uint8_t> frame(FrameSize);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  std::vector<uint8_t> before = frame;
  DrawSprite(20, 30, 8, 8, pixels.data(), frame.data());
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      size_t at = size_t(30 + r) * 320 + 20 + c;
      uint8_t v = pixels[r * 8 + c];
      EXPECT_EQ(frame[at], v ? v : before[at]);
    }

  std::vector<uint8_t> zeros(16 * 16, 0);
  before = frame;
  DrawSprite(-3, 190, 16, 16, zeros.data(), frame.data());
  DrawSprite(0, 0, 0, 16, zeros.data(), frame.data());
  DrawSprite(0, 0, 16, 0, zeros.data(), frame.data());
  EXPECT_EQ(frame, before);
}

TEST(PutPixel, WritesInsideTheFrameOnly) {
  std::vector<uint8_t> frame(FrameSize, kBackground);
  PutPixel(319, 199, 9, frame.data());
  PutPixel(0, 0, 8, frame.data());
  EXPECT_EQ(frame[63999], 9);
  EXPECT_EQ(frame[0], 8);
  std::vector<uint8_t> before = frame;
  for (auto [x, y] : {std::pair<uint16_t, uint16_t>{320, 0}, {0, 200}, {65535, 65535},
                      {400, 100}, {100, 205}})
    PutPixel(x, y, 1, frame.data());
  EXPECT_EQ(frame, before);
}

TEST_F(MachineTest, FillCopyAndTheFramePoint) {
  machine_test::KeyHost host;
  Attach(host);
  SetVideoMode(0x13);
  EXPECT_EQ(pc::VideoMode(), 0x13);
  FillFrame(7, VisibleScreen);
  for (uint32_t i = 0; i < FrameSize; ++i) ASSERT_EQ(VisibleScreen[i], 7) << i;

  // Drawing into a buffer or onto the screen directly never reaches the host; the copy
  // of a finished frame to the screen does, once.
  std::vector<uint8_t> frame(FrameSize, 3), other(FrameSize, 0);
  FillFrame(4, frame.data());
  PutPixel(5, 5, 6, VisibleScreen);
  CopyFrame(frame.data(), other.data());
  EXPECT_EQ(other, frame);
  EXPECT_EQ(host.presents, 0);
  CopyFrame(frame.data(), VisibleScreen);
  EXPECT_EQ(host.presents, 1);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), VisibleScreen));

  SetVideoMode(3);
  EXPECT_EQ(pc::VideoMode(), 3);
}

TEST_F(MachineTest, DacColourGoesToItsEntry) {
  SetDacColour(200, 63, 1, 32);
  const uint8_t* dac = pc::DacTable();
  EXPECT_EQ(dac[600], 63);
  EXPECT_EQ(dac[601], 1);
  EXPECT_EQ(dac[602], 32);
}

// Drawing onto the screen tells the machine the picture may have changed, so a host need
// not compare video memory to learn it; drawing into a buffer does not.
TEST_F(MachineTest, DrawingOnTheScreenIsCountedAsAScreenWrite) {
  SetVideoMode(0x13);
  std::vector<uint8_t> buffer(FrameSize, 0);
  static const uint8_t pixel[1] = {5};
  const struct {
    const char* What;
    void (*Draw)(uint8_t* frame);
  } draws[] = {
      {"FillFrame", [](uint8_t* f) { FillFrame(2, f); }},
      {"PutPixel", [](uint8_t* f) { PutPixel(3, 3, 9, f); }},
      {"DrawSprite", [](uint8_t* f) { DrawSprite(10, 10, 1, 1, pixel, f); }},
  };
  for (const auto& d : draws) {
    uint64_t before = pc::ScreenWrites();
    d.Draw(buffer.data());
    EXPECT_EQ(pc::ScreenWrites(), before) << d.What << " into a buffer";
    d.Draw(VisibleScreen);
    EXPECT_GT(pc::ScreenWrites(), before) << d.What << " onto the screen";
  }
  uint64_t before = pc::ScreenWrites();
  SetVideoMode(3);
  Write("x");
  EXPECT_GT(pc::ScreenWrites(), before + 1) << "the mode set and the console";
}

}  // namespace
