// The starfield on its own: stars fly outward from the screen centre, restart far away in the
// same direction, brighten every 15 depth units, and never plot outside the frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/menu.h"
#include "machine/frames.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace {

// A star table and frame of the test's own; every star but the first parks at the centre.
class Starfield : public ::testing::Test {
 protected:
  void SetUp() override {
    stars_.assign(StarCount, Star{0, 0, 150.0});
    frame_.assign(FrameSize, 7);
    StarTable = stars_.data();
    ScreenBuffer = frame_.data();
  }
  void TearDown() override {
    StarTable = nullptr;
    ScreenBuffer = nullptr;
  }
  uint8_t At(int x, int y) const { return frame_[size_t(y) * 320 + size_t(x)]; }
  // Pixels that changed, but for the centre where the parked stars fall.
  int Changed() const {
    int n = 0;
    for (size_t i = 0; i < frame_.size(); ++i) n += frame_[i] != 7 && i != 100 * 320 + 160;
    return n;
  }
  std::vector<Star> stars_;
  std::vector<uint8_t> frame_;
};

TEST_F(Starfield, StarAtDepthThreeRestartsFarAwayDrawnInColourZero) {
  stars_[0] = Star{10, 10, 3.0};
  MoveAndDrawStars();
  EXPECT_EQ(stars_[0].Z, 300.0);
  EXPECT_EQ(At(168, 108), 0);  // 2560 / 300 = 8.5
  frame_.assign(FrameSize, 7);
  MoveAndDrawStars();
  EXPECT_EQ(stars_[0].Z, 295.0);
  EXPECT_EQ(At(168, 108), 255);
}

TEST_F(Starfield, StarsOffTheFrameAreNotDrawn) {
  stars_[0] = Star{79, 0, 105.0};    // x = 160 + 20224 / 100 = 362
  stars_[1] = Star{-79, -49, 105.0};  // x = -42, y = -25: negative, outside as unsigned
  MoveAndDrawStars();
  EXPECT_EQ(Changed(), 0);
  stars_[0].Z = 305.0;
  MoveAndDrawStars();
  EXPECT_EQ(At(227, 100), 0);  // depth 300, right after the step
  EXPECT_EQ(Changed(), 1);
}

TEST(StarColour, BrightensEveryFifteenUnitsAndWrapsAtThreeHundred) {
  const struct {
    Real Z;
    int Colour;
  } cases[] = {{1, 236}, {14, 236}, {15, 237}, {150, 246}, {284, 254}, {285, 255}, {299, 255},
               {300, 0}};
  for (const auto& c : cases) EXPECT_EQ(StarColour(c.Z), c.Colour) << c.Z;
}

TEST(InitStars, SetsTheGreyRampAndSpreadsTheStarsInDepth) {
  pc::ResetMachine();
  std::vector<Star> stars(StarCount, Star{1000, 1000, -1});
  StarTable = stars.data();
  RandSeed = 12345;
  InitStars();
  StarTable = nullptr;
  bool left = false, right = false, up = false, down = false;
  for (uint16_t i = 0; i < StarCount; ++i) {
    EXPECT_GE(stars[i].X, -79);
    EXPECT_LE(stars[i].X, 79);
    EXPECT_GE(stars[i].Y, -49);
    EXPECT_LE(stars[i].Y, 49);
    EXPECT_EQ(stars[i].Z, Real(i + 1));
    left |= stars[i].X < 0, right |= stars[i].X > 0, up |= stars[i].Y < 0, down |= stars[i].Y > 0;
  }
  EXPECT_TRUE(left && right && up && down);
  const uint8_t* dac = pc::DacTable();
  for (int i = 0; i < 20; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dac[(255 - i) * 3 + c], 3 * i) << i;
}

}  // namespace
