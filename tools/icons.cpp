// The desktop icons of both programs, drawn from the game's own enemy on a 16 x 16 design and
// enlarged by whole multiples (nearest neighbour), so every size stays as sharp as the game's
// pixels: the game's on a patch of night sky, the editor's with the corner marks of a selection.
#include <cstdio>
#include <filesystem>

#include "art.h"

namespace art {
namespace {

struct Rgba {
  uint8_t R = 0, G = 0, B = 0, A = 0;
};

constexpr int kDesign = 16;
constexpr Rgba kSky{10, 10, 30, 255}, kStar{200, 200, 220, 255}, kMark{255, 255, 255, 255};

// The 16 x 16 design: the enemy in rows 2..13 over the background of its program.
std::vector<Rgba> Design(const ArtSet& a, bool editor) {
  std::vector<Rgba> d(kDesign * kDesign);
  auto set = [&](int x, int y, Rgba c) { d[static_cast<size_t>(y) * kDesign + x] = c; };
  if (!editor) {
    for (Rgba& p : d) p = kSky;
    for (auto [x, y] : {std::pair{2, 0}, {11, 1}, {6, 14}, {14, 15}, {0, 15}}) set(x, y, kStar);
  } else {
    for (int i = 0; i < 3; ++i) {  // an L at each corner, as around the selected enemy
      for (int x : {i, kDesign - 1 - i}) {
        set(x, 0, kMark);
        set(x, kDesign - 1, kMark);
      }
    }
    for (int x : {0, kDesign - 1}) {
      set(x, 1, kMark);
      set(x, kDesign - 2, kMark);
    }
  }
  const Picture& e = a.Enemy;
  int left = (kDesign - e.Width) / 2, top = (kDesign - e.Height) / 2;
  for (int y = 0; y < e.Height; ++y) {
    for (int x = 0; x < e.Width; ++x) {
      uint8_t c = e.At(x, y);
      if (c == 0) continue;  // index 0 is transparent in every sprite
      auto up = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
      const Rgb& rgb = a.Colours[c];
      set(left + x, top + y, Rgba{up(rgb.R), up(rgb.G), up(rgb.B), 255});
    }
  }
  return d;
}

}  // namespace

const int IconSizes[10] = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};

namespace {
// The game's design at `k` times on a whole square of night sky of `side`, centred: for the
// pages' icons that the system crops (a maskable icon keeps to the middle 80 % circle) or
// shows without transparency (a phone's home screen).
void WriteFilledIcon(const std::string& path, const std::vector<Rgba>& design, int side, int k) {
  std::vector<Rgba> icon(static_cast<size_t>(side) * side, kSky);
  int offset = (side - kDesign * k) / 2;
  for (int y = 0; y < kDesign * k; ++y)
    for (int x = 0; x < kDesign * k; ++x)
      icon[static_cast<size_t>(offset + y) * side + offset + x] =
          design[static_cast<size_t>(y / k) * kDesign + x / k];
  WritePngRows(path, side, side, true, reinterpret_cast<const uint8_t*>(icon.data()));
}
}  // namespace

void WriteIcons(const std::string& out, const ArtSet& a) {
  if (a.Enemy.Width > kDesign || a.Enemy.Height > kDesign - 4)
    throw SourceError("enemy.pcx: too large for the 16 x 16 icon");
  for (bool editor : {false, true}) {
    std::vector<Rgba> design = Design(a, editor);
    for (int side : IconSizes) {
      int k = side / kDesign, offset = (side - kDesign * k) / 2;
      std::vector<Rgba> icon(static_cast<size_t>(side) * side);
      for (int y = 0; y < kDesign * k; ++y)
        for (int x = 0; x < kDesign * k; ++x)
          icon[static_cast<size_t>(offset + y) * side + offset + x] =
              design[static_cast<size_t>(y / k) * kDesign + x / k];
      std::string folder = out + "/" + std::to_string(side) + "x" + std::to_string(side) + "/apps";
      std::filesystem::create_directories(folder);
      WritePngRows(folder + "/" + (editor ? IconEditorName : IconGameName) + ".png", side, side,
                   true, reinterpret_cast<const uint8_t*>(icon.data()));
    }
  }
  // The web pages' own: a maskable 512 (the design within the safe circle) and the 180 a
  // phone puts on its home screen, both opaque.
  std::filesystem::create_directories(out + "/web");
  std::vector<Rgba> game = Design(a, false);
  WriteFilledIcon(out + "/web/zk-icon-maskable-512.png", game, 512, 18);
  WriteFilledIcon(out + "/web/zk-icon-180.png", game, 180, 10);
}

std::string WindowIconSource(const ArtSet& a, bool editor, const std::string& name) {
  std::vector<Rgba> design = Design(a, editor);
  std::string s = std::string("// The ") + (editor ? "editor" : "game") +
                  "'s window icon, the 16 x 16 design of its desktop icons. Made by zkart from\n"
                  "// the art sources (zkart --window-icons); do not edit by hand.\n"
                  "#include <cstdint>\n\n"
                  "extern const uint32_t " + name + "[256];\n"
                  "const uint32_t " + name + "[256] = {\n";
  for (size_t i = 0; i < design.size(); ++i) {
    const Rgba& p = design[i];
    char word[16];
    std::snprintf(word, sizeof word, " 0x%02X%02X%02X%02X,", p.A, p.R, p.G, p.B);
    s += (i % kDesign == 0 ? "   " : "") + std::string(word) + (i % kDesign == kDesign - 1 ? "\n" : "");
  }
  return s + "};\n";
}

}  // namespace art
