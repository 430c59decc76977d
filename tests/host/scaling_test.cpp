// The window's scaling: the area each mode gives the window sizes players use, how many window
// rows and columns each source row and column gets, and that drawing only the changed rows
// leaves the same pixels as drawing the whole frame.
#include "host/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace host {
namespace {

struct AreaCase {
  ScaleMode Mode;
  int W, H;
  Area Expected;
  Aspect Shape = Aspect::FourThree;
};

TEST(Scaling, AreaForEachModeAndWindow) {
  const AreaCase cases[] = {
      {ScaleMode::Sharp, 960, 720, {0, 0, 960, 720}},
      {ScaleMode::Sharp, 1280, 1024, {0, 32, 1280, 960}},
      {ScaleMode::Sharp, 1920, 1080, {240, 0, 1440, 1080}},
      {ScaleMode::Nearest, 1920, 1080, {240, 0, 1440, 1080}},
      // Whole multiples of the 200 rows, the width 4:3 to the nearest pixel.
      {ScaleMode::Integer, 960, 720, {80, 60, 800, 600}},
      {ScaleMode::Integer, 1280, 1024, {106, 112, 1067, 800}},  // 1333 across would not fit
      {ScaleMode::Integer, 1920, 1080, {293, 40, 1333, 1000}},
      {ScaleMode::Integer, 320, 240, {26, 20, 267, 200}},
      // Square pixels: 320 x 200 at the largest whole multiple, whatever the mode.
      {ScaleMode::Sharp, 960, 600, {0, 0, 960, 600}, Aspect::Square},
      {ScaleMode::Nearest, 1000, 700, {20, 50, 960, 600}, Aspect::Square},
      {ScaleMode::Integer, 1280, 1024, {0, 112, 1280, 800}, Aspect::Square},
      {ScaleMode::Sharp, 959, 600, {159, 100, 640, 400}, Aspect::Square},
      {ScaleMode::Sharp, 320, 200, {0, 0, 320, 200}, Aspect::Square},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(std::string(ScaleModeName(c.Mode)) + " " + AspectName(c.Shape) + " " +
                 std::to_string(c.W) + "x" + std::to_string(c.H));
    Area a = ScaledArea(c.Mode, c.W, c.H, c.Shape);
    EXPECT_EQ(a.X, c.Expected.X);
    EXPECT_EQ(a.Y, c.Expected.Y);
    EXPECT_EQ(a.W, c.Expected.W);
    EXPECT_EQ(a.H, c.Expected.H);
  }
}

// Per source pixel: the window pixels that are mostly it, and its share of light in all of
// them together (a blended pixel counts to both sides by its weight).
struct Sizes {
  std::vector<int> Mostly;
  std::vector<double> Share;
};
Sizes Measure(const AxisMap& m, int source) {
  Sizes s{std::vector<int>(size_t(source)), std::vector<double>(size_t(source))};
  for (size_t i = 0; i < m.From.size(); i++) {
    int w = m.Weight[i];
    s.Mostly[m.From[i] + (w >= 128 ? 1 : 0)]++;
    s.Share[m.From[i]] += (256 - w) / 256.0;
    if (w) s.Share[m.From[i] + 1] += w / 256.0;
  }
  return s;
}

TEST(Scaling, RowsAndColumnsAreEven) {
  for (ScaleMode mode : {ScaleMode::Sharp, ScaleMode::Integer, ScaleMode::Nearest}) {
    for (auto [w, h] : {std::pair{960, 720}, {1280, 1024}, {1920, 1080}, {1000, 700}}) {
      Area a = ScaledArea(mode, w, h);
      for (auto [source, target, axis] : {std::tuple{320, a.W, "columns"}, {200, a.H, "rows"},
                                          {640, a.W, "text columns"}, {400, a.H, "text rows"}}) {
        SCOPED_TRACE(std::string(ScaleModeName(mode)) + " " + std::to_string(w) + "x" +
                     std::to_string(h) + " " + axis);
        Sizes s = Measure(MapAxis(mode == ScaleMode::Nearest, source, target), source);
        auto [lo, hi] = std::minmax_element(s.Mostly.begin(), s.Mostly.end());
        EXPECT_LE(*hi - *lo, 1);  // no row or column a pixel bigger than another, and more
        if (mode == ScaleMode::Integer && axis == std::string("rows")) {
          EXPECT_EQ(*hi, *lo);
        }
        if (target % source == 0) {
          EXPECT_EQ(*hi, *lo);  // whole multiples: nearest exactly
        }
        if (mode != ScaleMode::Nearest) {
          // Filtered, every pixel gets about the same light (the edges aside), where nearest
          // neighbour gives some a whole window row or column more than others.
          auto [slo, shi] = std::minmax_element(s.Share.begin() + 1, s.Share.end() - 1);
          EXPECT_LT(*shi - *slo, 0.4);
        }
      }
    }
  }
}

TEST(Scaling, SharpKeepsEdgesCrisp) {
  // At 3.6 window rows a source row, blends are only where a row meets the next: each source
  // row keeps at least two window rows of its own, unblended.
  AxisMap m = MapAxis(false, 200, 720);
  std::vector<int> pure(200);
  for (size_t i = 0; i < m.From.size(); i++)
    if (m.Weight[i] == 0) pure[m.From[i]]++;
  EXPECT_GE(*std::min_element(pure.begin(), pure.end()), 2);
}

// Weights are rounded to the nearest 256th. 320 columns to 1000: tripled to 960, window
// column 9's centre falls on (9.5 * 960 / 1000) - 0.5 = 8.62, the last third of source
// column 2, 0.62 of the way into column 3: 158.72 / 256, so 159. Column 25: 23.98, 250.88.
TEST(Scaling, SharpBlendWeightsAreRoundedToTheNearest) {
  const AxisMap m = MapAxis(false, 320, 1000);
  for (auto [column, from, weight] : {std::tuple{9, 2, 159}, {25, 7, 251}}) {
    EXPECT_EQ(m.From[size_t(column)], from) << "column " << column;
    EXPECT_EQ(m.Weight[size_t(column)], weight) << "column " << column;
  }
}

// A blended window row holds each channel of the two source rows in proportion to its weight.
TEST(Scaling, BlendsMixEachChannelByItsWeight) {
  const uint32_t top = 0x102030, bottom = 0xF0E0D0;
  const int width = 5;  // odd: two pixels a step and one alone
  std::vector<uint32_t> frame(width * 2);
  for (int x = 0; x < width; x++) frame[size_t(x)] = top, frame[size_t(width + x)] = bottom;
  const int height = 7;
  std::vector<uint32_t> out(size_t(width) * height);
  std::vector<Area> rects;
  FrameScaler scaler;
  scaler.Draw(frame.data(), width, 2, nullptr, true, ScaleMode::Sharp,
              reinterpret_cast<uint8_t*>(out.data()), width * 4, Area{0, 0, width, height}, rects);
  AxisMap rows = MapAxis(false, 2, height);
  int blended = 0;
  for (int y = 0; y < height; y++) {
    uint32_t w = rows.Weight[size_t(y)], a = rows.From[size_t(y)] ? bottom : top;
    uint32_t expected = a;
    if (w) {
      expected = 0;
      for (int shift : {0, 8, 16})
        expected |= (((top >> shift & 255) * (256 - w) + (bottom >> shift & 255) * w) >> 8) << shift;
      blended++;
    }
    for (int x = 0; x < width; x++)
      EXPECT_EQ(out[size_t(y) * width + x], expected) << "row " << y << " column " << x;
  }
  EXPECT_GT(blended, 0);
}

// Drawing only what changed, frame after frame, gives the pixels a whole drawing gives.
TEST(Scaling, ChangedRowsDrawTheSameAsTheWholeFrame) {
  std::mt19937 random(7);
  for (ScaleMode mode : {ScaleMode::Sharp, ScaleMode::Integer, ScaleMode::Nearest}) {
    for (auto [fw, fh, w, h] : {std::tuple{320, 200, 960, 720}, {320, 200, 1280, 1024},
                                {640, 400, 960, 720}, {320, 200, 500, 400}}) {
      SCOPED_TRACE(std::string(ScaleModeName(mode)) + " " + std::to_string(w) + "x" +
                   std::to_string(h) + " from " + std::to_string(fw));
      Area area = ScaledArea(mode, w, h);
      std::vector<uint32_t> frame(size_t(fw) * fh);
      for (uint32_t& p : frame) p = random() & 0xFFFFFF;
      std::vector<uint32_t> step(size_t(w) * h), whole(size_t(w) * h);
      std::vector<Area> rects;
      FrameScaler incremental, fresh;
      std::vector<RowSpan> spans(static_cast<size_t>(fh));
      incremental.Draw(frame.data(), fw, fh, spans.data(), true, mode,
                       reinterpret_cast<uint8_t*>(step.data()), w * 4, area, rects);
      for (int round = 0; round < 4; round++) {
        std::fill(spans.begin(), spans.end(), RowSpan{});
        for (int k = 0; k < 12; k++) {  // small sprites moved: a few blocks of a few rows
          int x = int(random() % uint32_t(fw - 8)), y = int(random() % uint32_t(fh - 3));
          for (int r = y; r < y + 3; r++) {
            for (int c = x; c < x + 8; c++) frame[size_t(r) * fw + c] = random() & 0xFFFFFF;
            RowSpan& s = spans[size_t(r)];
            uint64_t blocks = s.Blocks;
            s = s.First < s.End ? RowSpan{std::min<uint16_t>(s.First, uint16_t(x)),
                                          std::max<uint16_t>(s.End, uint16_t(x + 8))}
                                : RowSpan{uint16_t(x), uint16_t(x + 8)};
            // Every other round the changed blocks too, as the mode 13h converter tells them.
            if (round % 2 && fw <= 512) s.Blocks = blocks | uint64_t(3) << (x / 8);
          }
        }
        incremental.Draw(frame.data(), fw, fh, spans.data(), false, mode,
                         reinterpret_cast<uint8_t*>(step.data()), w * 4, area, rects);
        for (const Area& r : rects) {
          EXPECT_GE(r.X, area.X);
          EXPECT_LE(r.X + r.W, area.X + area.W);
        }
        fresh.Draw(frame.data(), fw, fh, spans.data(), true, mode,
                   reinterpret_cast<uint8_t*>(whole.data()), w * 4, area, rects);
        ASSERT_EQ(step, whole) << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace host
