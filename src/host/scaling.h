// How the window fits the emulated screen: the 4:3 area each scaling mode gives a window,
// which source pixels make each window pixel, and a scaler that draws the changed rows of a
// frame into a 32-bit surface. No SDL here, so tests measure the scaling directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/screen.h"

namespace host {

// Sharp: whole multiples with nearest neighbour, then linear filtering to the window's size,
// so every source row and column is as tall and wide as its neighbours and edges stay crisp
// (pure nearest neighbour where the window is a whole multiple). Nearest: nearest neighbour
// straight to the window (rows and columns may differ by one pixel). Integer: the height a
// whole multiple of 200 rows, the width 4:3 to the nearest pixel, drawn sharp across.
enum class ScaleMode { Sharp, Nearest, Integer };
std::optional<ScaleMode> ParseScaleMode(std::string_view name);
const char* ScaleModeName(ScaleMode mode);

// The picture's shape: 4:3, as the monitors it was made for showed it (a pixel 1.2 times as
// tall as wide), or square pixels, 320 x 200 at the largest whole multiple that fits.
enum class Aspect { FourThree, Square };
std::optional<Aspect> ParseAspect(std::string_view name);
const char* AspectName(Aspect aspect);

struct Area {
  int X = 0, Y = 0, W = 0, H = 0;
};
// Where the screen goes in a window of w x h pixels: 4:3 (or square pixels), centred, black
// bars around.
Area ScaledArea(ScaleMode mode, int w, int h, Aspect aspect = Aspect::FourThree);

// One axis: window pixel i is source pixel From[i], blended with From[i] + 1 by Weight[i] / 256.
struct AxisMap {
  std::vector<uint16_t> From;
  std::vector<uint8_t> Weight;
};
AxisMap MapAxis(bool nearest, int source, int target);

// A picture scaled to width x height whole (no bars): sharp, or nearest neighbour with
// ScaleMode::Nearest; integer counts as sharp here, the size being the caller's.
Picture ScalePictureAs(ScaleMode mode, const Picture& p, int width, int height);

// Draws frames into a surface of 0x00RRGGBB pixels, only the window rows and columns that
// the changed source columns reach. Keeps the axis maps between frames.
class FrameScaler {
 public:
  // `frame` is width x height; `changed` one span per source row (ignored when `whole`).
  // The window rectangles written are left in `rects`, rows that follow merged into blocks.
  void Draw(const uint32_t* frame, int width, int height, const RowSpan* changed, bool whole,
            ScaleMode mode, uint8_t* pixels, int pitch, Area area, std::vector<Area>& rects);

 private:
  void Prepare(int width, int height, ScaleMode mode, Area area);
  void Widen(const uint32_t* src, int x0, int x1, uint32_t* out) const;
  int width_ = 0, height_ = 0, areaW_ = 0, areaH_ = 0;
  ScaleMode mode_ = ScaleMode::Sharp;
  AxisMap x_, y_;
  // Per source column (and one past the last): where its window columns start, blends
  // included, and where the columns made of it and later ones alone start.
  std::vector<int> firstX_, endX_;
  std::vector<uint32_t> rowA_, rowB_;  // two source rows widened, for blending between them
  // The columns are the source's repeated a whole number of times (960 for 320): a blended
  // row is then blended at the source's width and widened, a third of the work at 3 times.
  bool wholeColumns_ = false;
  std::vector<uint32_t> blended_;  // one source row's width
};

}  // namespace host
