// Bitmap font text: which glyph each character draws and in which cell, glyphless characters,
// the centred message and its key, and the two text helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "machine/console.h"
#include "machine/font.h"
#include "machine/pcx.h"

namespace {
using machine_test::KeyHost;
using machine_test::kMs;
using machine_test::MachineTest;

constexpr uint8_t kUntouched = 0xFE;

// An 8-pixel font whose glyph g is filled with colour g + 1, except its top-left pixel, which
// is 0 (transparent).
class FontTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    glyphs_.assign(8 * 8 * 48, 0);
    for (size_t i = 0; i < glyphs_.size(); ++i) glyphs_[i] = i % 64 == 0 ? 0 : uint8_t(i / 64 + 1);
    FontSprite = Sprite{8, 8 * 48, glyphs_.data()};
    frame_.assign(FrameSize, kUntouched);
  }
  void TearDown() override {
    FontSprite = Sprite{};
    MachineTest::TearDown();
  }
  // The glyph drawn in the 8x8 cell at (x, y): -1 when the cell is untouched.
  int GlyphAt(const uint8_t* frame, int x, int y) const {
    int glyph = frame[(y + 1) * 320 + x + 1] == kUntouched ? -1 : frame[(y + 1) * 320 + x + 1] - 1;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        uint8_t expected = glyph < 0 || (r == 0 && c == 0) ? kUntouched : uint8_t(glyph + 1);
        if (frame[(y + r) * 320 + x + c] != expected) return -2;  // not one whole glyph
      }
    return glyph;
  }
  std::vector<uint8_t> glyphs_, frame_;
};

TEST(GlyphIndex, EveryCharacterOfTheFont) {
  const std::string marks = "?!()@.:,/'-+";
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(GlyphIndex(c), c - 'A') << c;
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(GlyphIndex(c), c - '0' + 26) << c;
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(GlyphIndex(marks[i]), 36 + int(i)) << marks[i];
  for (char c : std::string(" a[;=*\\`z\x80\xff\0", 13)) EXPECT_EQ(GlyphIndex(c), -1) << int(c);
}

TEST_F(FontTest, EachCharacterTakesOneCell) {
  struct Case {
    std::string text;
    std::vector<int> cells;  // glyph per cell, -1 for an empty cell
  };
  const Case cases[] = {
      {"A B", {0, -1, 1}},
      {"09+", {26, 35, 47}},
      {"?@-", {36, 40, 46}},
      {"A[B", {0, -1, 1}},   // no glyph for "[": its cell stays empty
      {"za;Z", {-1, -1, -1, 25}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::fill(frame_.begin(), frame_.end(), kUntouched);
    DrawText(0, 0, c.text, frame_.data());
    for (size_t i = 0; i < c.cells.size(); ++i)
      EXPECT_EQ(GlyphAt(frame_.data(), int(i) * 8, 0), c.cells[i]) << c.text << " cell " << i;
    int changed = 0;
    for (uint8_t b : frame_) changed += b != kUntouched;
    int glyphs = 0;
    for (int g : c.cells) glyphs += g >= 0;
    EXPECT_EQ(changed, glyphs * 63) << c.text;
  }
}

TEST_F(FontTest, TextIsClippedAtTheFrameEdges) {
  DrawText(312, 196, "AB", frame_.data());
  EXPECT_EQ(frame_[196 * 320 + 313], 1);
  EXPECT_EQ(frame_[199 * 320 + 319], 1);
  int changed = 0;
  for (uint8_t b : frame_) changed += b != kUntouched;
  EXPECT_EQ(changed, 8 * 4 - 1);
}

TEST_F(FontTest, FontPictureShorterThanItsGlyphsShowsNothingForTheMissingOnes) {
  FontSprite.Height = 8 * 2;  // only A and B
  DrawText(0, 0, "ABC", frame_.data());
  EXPECT_EQ(GlyphAt(frame_.data(), 0, 0), 0);
  EXPECT_EQ(GlyphAt(frame_.data(), 8, 0), 1);
  EXPECT_EQ(GlyphAt(frame_.data(), 16, 0), -1);
}

TEST_F(FontTest, ShowMessageCentresOnTheBackgroundAndReturnsTheKeyUpperCased) {
  std::vector<uint8_t> background(FrameSize, 3);
  BackgroundImage = background.data();
  KeyHost host;
  host.Tap(10 * kMs, machine_test::kUsageY);
  host.Tap(100 * kMs, machine_test::kUsageLeft);
  Attach(host);
  SetVideoMode(0x13);

  EXPECT_EQ(ShowMessage("GAME OVER"), 'Y');
  // (319 - 72) shr 1 = 123, (199 - 8) shr 1 = 95.
  EXPECT_EQ(VisibleScreen[95 * 320 + 123], 3) << "transparent corner shows the background";
  EXPECT_EQ(VisibleScreen[95 * 320 + 124], 'G' - 'A' + 1);
  EXPECT_EQ(VisibleScreen[102 * 320 + 123 + 8 * 8 + 7], 'R' - 'A' + 1);
  EXPECT_EQ(VisibleScreen[95 * 320 + 122], 3);
  EXPECT_EQ(VisibleScreen[94 * 320 + 124], 3);
  EXPECT_GE(host.presents, 1);

  // A cursor key has no character: 0, and its scan code is the next key read.
  EXPECT_EQ(ShowMessage("PRESS"), 0);
  EXPECT_EQ(ReadKey(), 0x4B);
  BackgroundImage = nullptr;
}

TEST_F(FontTest, MessageWiderThanTheScreenDrawsNothing) {
  std::vector<uint8_t> background(FrameSize, 3);
  BackgroundImage = background.data();
  KeyHost host;
  host.Tap(10 * kMs, machine_test::kUsageA);
  Attach(host);
  SetVideoMode(0x13);
  EXPECT_EQ(ShowMessage(std::string(40, 'W')), 'A');  // 320 pixels: one too many
  EXPECT_TRUE(std::equal(background.begin(), background.end(), VisibleScreen));
  BackgroundImage = nullptr;
}

TEST(TextHelpers, UpperCaseAndIntToText) {
  EXPECT_EQ(UpperCase("Left Shift"), "LEFT SHIFT");
  EXPECT_EQ(UpperCase("az{`@\x80\xe9"), "AZ{`@\x80\xe9");
  EXPECT_EQ(UpperCase(""), "");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(65535), "65535");
  EXPECT_EQ(IntToText(-42), "-42");
}

}  // namespace
