// The window's picture made of only what changed: the screen converted and scaled step after
// step, through changes to a few rows, to the colours and to the video mode, must always be
// the picture a whole conversion and scaling gives, and a small change must redraw only the
// window rows it reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/scaling.h"
#include "host/screen.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace {

constexpr int kW = 960, kH = 720;

class ScreenConverter : public testing::Test {
 protected:
  void SetUp() override { pc::ResetMachine(); }
  void TearDown() override { pc::ResetMachine(); }

  static void SetMode(uint16_t mode) {
    pc::Registers r;
    r.ax = mode;
    pc::Interrupt(0x10, r);
  }

  // Converts and scales what changed into the window's pixels; returns the source rows the
  // window rectangles written reach (first, end), or (0, 0) when nothing was written.
  std::pair<int, int> Step(bool cursorOn) {
    converter.Convert(cursorOn, frame, width, height, changed);
    scaler.Draw(frame.data(), width, height, changed.data(), width != lastWidth,
                host::ScaleMode::Sharp, reinterpret_cast<uint8_t*>(window.data()), kW * 4,
                host::Area{0, 0, kW, kH}, rects);
    lastWidth = width;
    if (rects.empty()) return {0, 0};
    int top = kH, bottom = 0;
    for (const host::Area& r : rects) top = std::min(top, r.Y), bottom = std::max(bottom, r.Y + r.H);
    return {top * height / kH, (bottom * height + kH - 1) / kH};
  }

  // The whole screen as it stands, converted and scaled afresh.
  std::vector<uint32_t> Whole(bool cursorOn) const {
    host::Picture p = host::ScalePictureAs(host::ScaleMode::Sharp, host::RenderScreen(cursorOn),
                                           kW, kH);
    std::vector<uint32_t> out(size_t(kW) * kH);
    for (size_t i = 0; i < out.size(); i++)
      out[i] = uint32_t(p.Rgb[i * 3]) << 16 | uint32_t(p.Rgb[i * 3 + 1]) << 8 | p.Rgb[i * 3 + 2];
    return out;
  }

  host::ScreenConverter converter;
  host::FrameScaler scaler;
  std::vector<uint32_t> frame, window = std::vector<uint32_t>(size_t(kW) * kH, 0xDEADBEEF);
  std::vector<host::RowSpan> changed;
  std::vector<host::Area> rects;
  int width = 0, height = 0, lastWidth = 0;
};

TEST_F(ScreenConverter, OnlyWhatChangedIsScaledAndThePictureIsTheWholeOne) {
  uint8_t* text = &pc::g_memory[pc::kTextBase];
  uint8_t* vga = pc::VgaMemory();
  struct Case {
    const char* What;
    std::function<void()> Change;
    bool CursorOn;
    int First, End;  // the source rows redrawn: at least these, and no more than a row around
  };
  const Case cases[] = {
      {"text screen, first picture", [&] { text[0] = 'A'; }, true, 0, 400},
      {"a character in row 3", [&] { text[(3 * 80 + 10) * 2] = 'Z'; }, true, 48, 64},
      {"colours of a cell in row 24",
       [&] { text[(24 * 80 + 79) * 2 + 1] = 0x1E; }, true, 384, 400},
      {"the cursor shown in row 7",
       [&] {
         pc::SetTextCursor(7, 5);
         pc::ShowTextCursor(true);
       },
       true, 112, 128},
      {"the cursor blinked off", [] {}, false, 112, 128},
      {"the cursor moved to row 12 while off", [] { pc::SetTextCursor(12, 0); }, false, 0, 0},
      {"the cursor on again in row 12", [] {}, true, 192, 208},
      {"mode 13h", [] { SetMode(0x13); }, true, 0, 200},
      {"pixels of rows 50 to 52",
       [&] {
         for (int y = 50; y < 53; y++)
           for (int x = 100; x < 140; x++) vga[y * 320 + x] = uint8_t(x);
       },
       true, 50, 53},
      {"pixels far apart in row 199",
       [&] {
         vga[199 * 320] = 9;
         vga[199 * 320 + 319] = 12;
       },
       true, 199, 200},
      {"a colour of the DAC",
       [] {
         pc::OutPort(0x3C8, 0);
         for (uint8_t v : {10, 20, 30}) pc::OutPort(0x3C9, v);
       },
       true, 0, 200},
      {"nothing", [] {}, true, 0, 0},
      {"back to the text screen", [] { SetMode(0x03); }, true, 0, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Change();
    auto [first, end] = Step(c.CursorOn);
    ASSERT_EQ(window, Whole(c.CursorOn));
    if (c.First == c.End) {
      EXPECT_EQ(first, end);
      continue;
    }
    // Blended window rows reach one source row beyond the change on either side.
    EXPECT_LE(first, c.First);
    EXPECT_GE(first, c.First - 1);
    EXPECT_GE(end, c.End);
    EXPECT_LE(end, c.End + 1);
  }
}

}  // namespace
