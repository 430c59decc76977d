// The pictures that read better as code than as grids: the space background, the explosion
// strip, the title menu's three entries (the font's own shapes, enlarged and gilded) and the
// credits picture. Every random choice comes from a fixed-seed generator, so each build
// makes the same bytes.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace art {
namespace {

constexpr double Pi = 3.14159265358979323846;
// A 320 x 200 picture fills a 4:3 display, so a pixel is 1.2 times as tall as it is wide;
// round things are drawn that much flatter in pixels to look round on the screen.
constexpr double PixelAspect = 1.2;

// A small fixed-seed generator of our own; std::rand would differ between libraries.
struct Dice {
  uint32_t State;
  explicit Dice(uint32_t seed) : State(seed) {}
  uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    return State >> 8;
  }
  double Unit() { return (Next() & 0xFFFF) / 65536.0; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Smooth value noise in 0..1 on a lattice of the given cell size, summed over octaves.
double LatticeValue(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double ValueNoise(double x, double y, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = LatticeValue(x0, y0, seed), b = LatticeValue(x0 + 1, y0, seed);
  double c = LatticeValue(x0, y0 + 1, seed), d = LatticeValue(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double Clouds(double x, double y, double cell, uint32_t seed) {
  double sum = 0, weight = 0, amp = 1;
  for (int octave = 0; octave < 5; ++octave) {
    sum += amp * ValueNoise(x / cell, y / cell, seed + octave);
    weight += amp;
    amp *= 0.5;
    cell *= 0.5;
  }
  return sum / weight;
}

int Ramp(int first, double t) {  // t 0..1 over a 16-entry ramp
  return first + std::clamp(static_cast<int>(std::lround(t * 15)), 0, 15);
}

// A lit sphere: light from the upper left, a thin bright rim on the lit side; brightness
// scales the whole ramp, so a planet behind the play can stay in the background.
void DrawPlanet(Picture& p, double cx, double cy, double r, int ramp, uint32_t seed,
                double brightness) {
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) * PixelAspect / r;
      double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      double dz = std::sqrt(1 - d2);
      double light = std::max(0.0, -0.55 * dx - 0.5 * dy + 0.67 * dz);
      // Bands along the latitude, stirred by noise, give the surface some weather.
      double band = 0.5 + 0.5 * std::sin(dy * 9 + 2.2 * Clouds(x, y, r * 0.6, seed));
      double t = light * (0.78 + 0.22 * band);
      if (d2 > 0.93 && light > 0.35) t = std::min(1.0, t + 0.25);
      p.Set(x, y, static_cast<uint8_t>(Ramp(ramp, t * brightness)));
    }
}

void DrawStars(Picture& p, Dice& dice, int count, int maxY, int bright) {
  for (int i = 0; i < count; ++i) {
    int x = dice.Below(p.Width), y = dice.Below(maxY);
    int kind = dice.Below(100);
    uint8_t c;
    if (kind < 62)
      c = static_cast<uint8_t>(18 + dice.Below(4));  // dim grey
    else if (kind < 80)
      c = static_cast<uint8_t>(22 + dice.Below(5));
    else if (kind < 90)
      c = static_cast<uint8_t>(40 + dice.Below(5));  // blue-white
    else if (kind < 96)
      c = static_cast<uint8_t>(150 + dice.Below(4));  // warm
    else
      c = static_cast<uint8_t>(28 + dice.Below(4));  // bright
    if (p.At(x, y) > 1 && p.At(x, y) < 32) continue;
    p.Set(x, y, c);
    if (i < bright) {  // a few with a small cross of light
      p.Set(x, y, 1);
      p.Set(x - 1, y, 24);
      p.Set(x + 1, y, 24);
      p.Set(x, y - 1, 24);
      p.Set(x, y + 1, 24);
    }
  }
}

}  // namespace

Picture MakeBackground() {
  Picture p("backgrnd.pcx", 320, 200);
  // A band of nebula from the upper left towards the right; it thins out above the bottom
  // text row so the status line stays on black.
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      double along = (x * 0.45 + y * 0.9 - 95) / 55.0;
      double mask = std::exp(-along * along);
      double fade = y < 150 ? 1.0 : std::max(0.0, (184 - y) / 34.0);
      double cloud = Clouds(x, y, 64, 11);
      double v = std::clamp((cloud - 0.42) * 2.3, 0.0, 1.0) * mask * fade;
      double tint = Clouds(x + 500, y, 90, 29);
      if (v < 0.06) continue;
      int level = static_cast<int>(v * 7.0);  // dim: at most the eighth step of a ramp
      p.Set(x, y, static_cast<uint8_t>((tint > 0.5 ? 48 : 33) + std::min(level, 6)));
    }
  DrawPlanet(p, 300, 58, 36, 176, 5, 0.72);
  // A small grey moon, its dark side to the right.
  for (int y = 100; y < 120; ++y)
    for (int x = 236; x < 256; ++x) {
      double dx = (x + 0.5 - 246) / 4.5, dy = (y + 0.5 - 110) * PixelAspect / 4.5;
      if (dx * dx + dy * dy > 1) continue;
      double light = std::max(0.0, -0.7 * dx - 0.3 * dy + 0.6 * std::sqrt(1 - dx * dx - dy * dy));
      p.Set(x, y, static_cast<uint8_t>(16 + std::lround(light * 9)));
    }
  Dice dice(1999);
  DrawStars(p, dice, 330, 188, 9);
  return p;
}

Picture MakeExplosion() {
  constexpr int Side = 20, Frames = 8;
  Picture p("explode.pcx", Side, Side * Frames);
  Dice dice(77);
  struct Spark {
    double Angle, Speed;
  };
  std::vector<Spark> sparks;
  for (int i = 0; i < 12; ++i) sparks.push_back({i * 2 * Pi / 12 + dice.Unit() * 0.4, 0.7 + dice.Unit() * 0.5});
  // Explosions are drawn at the top-left corner of the enemy (16 x 12) or the ship (20 x 14),
  // so the fire is centred a little above the middle of the cell, over what blew up.
  const double cx = (Side - 1) / 2.0, cy = 7.5;
  for (int f = 0; f < Frames; ++f) {
    double t = (f + 0.6) / Frames;  // 0..1 over the strip
    double radius = 3.0 + 5.6 * std::sqrt(t);
    double hollow = std::max(0.0, (t - 0.6) / 0.4);  // the centre burns out first
    int top = f * Side;
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) {
        double dx = x - cx, dy = (y - cy) * PixelAspect;
        double d = std::sqrt(dx * dx + dy * dy);
        double lumpy = Clouds(x + f * 3.0, y + f * 5.0, 5, 40);
        double density = 1.0 - d / radius + (lumpy - 0.5) * 0.7;
        if (density < 0.08) continue;
        if (d < radius * hollow * 0.55 && lumpy < 0.55) continue;
        double heat = std::clamp(density * 1.5, 0.0, 1.0) * (1.12 - t);
        if (d < radius * hollow * 0.8) heat *= 0.35;
        int colour;
        if (heat > 0.7)
          colour = Ramp(128, 0.45 + (heat - 0.7) / 0.3 * 0.55);  // yellow to white
        else if (heat > 0.45)
          colour = Ramp(112, 0.55 + (heat - 0.45) / 0.25 * 0.45);  // orange
        else if (heat > 0.22)
          colour = Ramp(96, 0.4 + (heat - 0.22) / 0.23 * 0.45);    // red
        else
          colour = 224 + std::clamp(static_cast<int>(heat * 28), 0, 6);  // smoke
        p.Set(x, top + y, static_cast<uint8_t>(colour));
      }
    for (const Spark& s : sparks) {
      double r = (3 + 9 * t) * s.Speed;
      int x = static_cast<int>(std::lround(cx + std::cos(s.Angle) * r));
      int y = static_cast<int>(std::lround(cy + std::sin(s.Angle) * r));
      if (x < 0 || y < 0 || x >= Side || y >= Side || f == Frames - 1) continue;
      int colour = f < 3 ? 143 : f < 5 ? 124 : 104;
      p.Set(x, top + y, static_cast<uint8_t>(colour));
    }
  }
  return p;
}

Picture MakeMenu(const std::vector<std::vector<std::string>>& shapes) {
  static const char* const Entries[3] = {"PLAY", "CREDITS", "QUIT"};
  constexpr int Scale = 3, Band = 33, Width = 172, Left = 2;
  Picture p("menu.pcx", Width, Band * 3);
  for (int e = 0; e < 3; ++e) {
    std::string text = Entries[e];
    int textWidth = static_cast<int>(text.size()) * FontSide * Scale - Scale;
    // Flush left: the arrow stands just left of the picture, beside every entry.
    int left = Left, top = e * Band + (Band - 7 * Scale) / 2;
    if (left + textWidth + 3 > Width) throw SourceError("menu: " + text + " is too wide");
    std::vector<uint8_t> mask(static_cast<size_t>(Width) * Band * 3, 0);
    auto inMask = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < Width && y < p.Height && mask[static_cast<size_t>(y) * Width + x];
    };
    for (size_t i = 0; i < text.size(); ++i) {
      int g = static_cast<int>(std::string(FontCharacters).find(text[i]));
      const auto& rows = shapes[g];
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < static_cast<int>(rows[gy].size()); ++gx)
          if (rows[gy][gx] == '#')
            for (int sy = 0; sy < Scale; ++sy)
              for (int sx = 0; sx < Scale; ++sx) {
                int x = left + static_cast<int>(i) * FontSide * Scale + gx * Scale + sx;
                int y = top + gy * Scale + sy;
                mask[static_cast<size_t>(y) * Width + x] = 1;
              }
    }
    // Drop shadow, then a dark outline, then the letters in gold that darkens downwards with
    // a bright upper edge.
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (!inMask(x, y) && inMask(x - 2, y - 2)) p.Set(x, y, 2);
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < Width; ++x) {
        if (inMask(x, y)) continue;
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) edge |= inMask(x + dx, y + dy);
        if (edge) p.Set(x, y, 145);
      }
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < Width; ++x) {
        if (!inMask(x, y)) continue;
        double f = double(y - top) / (7 * Scale - 1);
        int colour = 159 - static_cast<int>(std::lround(f * 9));
        if (!inMask(x, y - 1)) colour = 5;
        else if (!inMask(x - 1, y)) colour = std::min(159, colour + 2);
        p.Set(x, y, static_cast<uint8_t>(colour));
      }
  }
  return p;
}

Picture MakeCreditsPicture(const Picture& player, const Picture& enemy) {
  Picture p("credits", 118, 150);
  Dice dice(22021999);
  // A faint nebula in the upper half, then stars, the planet below and the ship above it.
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < p.Width; ++x) {
      double v = std::clamp((Clouds(x, y, 40, 63) - 0.45) * 2.5, 0.0, 1.0) * (1 - y / 110.0);
      if (v > 0.08) p.Set(x, y, static_cast<uint8_t>(49 + std::min(5, static_cast<int>(v * 7))));
    }
  DrawStars(p, dice, 70, 150, 4);
  DrawPlanet(p, 59, 194, 84, 176, 8, 0.93);
  auto blowUp = [&p](const Picture& s, int scale, int left, int top) {
    for (int y = 0; y < s.Height; ++y)
      for (int x = 0; x < s.Width; ++x)
        if (uint8_t c = s.At(x, y))
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) p.Set(left + x * scale + sx, top + y * scale + sy, c);
  };
  int shipLeft = (p.Width - player.Width * 3) / 2, shipTop = 52;
  // The engine's flame under the ship, hottest at the nozzle.
  for (int y = 0; y < 26; ++y) {
    double half = 5.5 * (1 - y / 26.0);
    for (int x = -6; x <= 6; ++x) {
      if (std::abs(x + 0.5) > half) continue;
      double heat = 1 - y / 26.0 - std::abs(x + 0.5) / 12.0;
      int colour = heat > 0.6 ? Ramp(128, heat) : heat > 0.35 ? Ramp(112, heat + 0.3) : Ramp(96, heat + 0.4);
      p.Set(p.Width / 2 + x, shipTop + player.Height * 3 - 2 + y, static_cast<uint8_t>(colour));
    }
  }
  blowUp(player, 3, shipLeft, shipTop);
  blowUp(enemy, 2, 8, 12);
  blowUp(enemy, 1, 88, 20);
  blowUp(enemy, 1, 70, 8);
  // A steel frame keeps the picture apart from the text beside it.
  for (int x = 0; x < p.Width; ++x) {
    p.Set(x, 0, 166);
    p.Set(x, p.Height - 1, 163);
  }
  for (int y = 0; y < p.Height; ++y) {
    p.Set(0, y, 166);
    p.Set(p.Width - 1, y, 163);
  }
  return p;
}

void PutMenuGreys(Palette& palette) {
  for (int i = 0; i < 20; ++i) {
    auto v = static_cast<uint8_t>(3 * i);
    palette[255 - i] = {v, v, v};
  }
}

Palette MakeCreditsPalette(const Palette& game) {
  Palette palette = game;
  // The credit lines are written in colour 253 on colour 0: a light blue-grey on black.
  palette[0] = {0, 0, 0};
  palette[253] = {50, 53, 58};
  return palette;
}

}  // namespace art
