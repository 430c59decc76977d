// zkart's shared pieces: pictures as plain index grids, the one game palette, the readers of
// the text sources in assets/, the generators of the pictures that are clearer as code, and
// the writers of PCX files, level files, the credits source and the contact sheet.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// Any fault in a source stops the tool with the file and line in the message.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
};

// 256 colours as the DAC shows them: 6 bits a component. Files carry them as 8-bit values
// (v << 2 | v >> 4), which the programs shift back right by 2 without loss.
using Palette = std::array<Rgb, 256>;

// Palette index per pixel, row after row; strips keep cell k at k * Width * Width.
struct Picture {
  std::string Name;  // file name in the game folder, "player.pcx"
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;

  Picture() = default;
  Picture(std::string name, int width, int height)
      : Name(std::move(name)), Width(width), Height(height),
        Pixels(static_cast<size_t>(width) * height, 0) {}
  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) Pixels[static_cast<size_t>(y) * Width + x] = c;
  }
};

// Palette entries no picture may use: the title menu puts its grey ramp there.
constexpr int FirstMenuGrey = 236;

// The 48 characters of the font strip, in strip order.
constexpr char FontCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!()@.:,/'-+";
constexpr int FontGlyphs = 48;
constexpr int FontSide = 8;

// One level as the game reads it.
struct Level {
  int Number = 0;
  uint16_t RandomShoot = 800;
  double EnemyXOffset = 0.8, EnemyYOffset = 0.005;
  std::vector<std::pair<int, int>> Enemies;  // top-left corners, in file order
};

// ---- sources (sources.cpp) ------------------------------------------------------------
std::string ReadTextFile(const std::string& path);
// "FIRST LAST r g b [r g b ...]": one colour for the range, or evenly spaced stops.
Palette ReadPalette(const std::string& path);
// A pixel grid with its legend: "picture NAME WIDTH HEIGHT", "key C INDEX" lines, "grid",
// then the rows (blank lines between cells are skipped).
Picture ReadGridPicture(const std::string& path);
// Glyph shapes: "glyph C" then rows of '#' and '.', at most 7 by 7; "rows i0 .. i6" gives
// the colour of each glyph row and "shadow i" the colour of the drop shadow.
Picture ReadFont(const std::string& path, std::vector<std::vector<std::string>>* shapes);
// "level N", "shoot N", "speed X Y", "at X Y", "step DX DY", "grid" and rows of 'X' / '.'.
std::vector<Level> ReadLevels(const std::string& path, int enemyWidth, int enemyHeight);

// ---- generators (generators.cpp) ------------------------------------------------------
Picture MakeBackground();
Picture MakeExplosion();
// The three entries drawn with the font's shapes, enlarged, in thirds of the picture.
Picture MakeMenu(const std::vector<std::vector<std::string>>& shapes);
Picture MakeCreditsPicture(const Picture& player, const Picture& enemy);
Palette MakeCreditsPalette(const Palette& game);
// Entries 236..255 as the menu shows them: 255 - i is 3i grey.
void PutMenuGreys(Palette& palette);

// ---- writers (writers.cpp) ------------------------------------------------------------
std::vector<uint8_t> EncodePcx(const Picture& picture, const Palette& palette);
std::vector<uint8_t> EncodeLevel(const Level& level);
std::string CreditsSource(const Picture& picture, const Palette& palette);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& rgb8);
// The same from rows of 8-bit RGB (or RGBA) bytes, top row first, no padding.
void WritePngRows(const std::string& path, int width, int height, bool alpha,
                  const uint8_t* bytes);

// ---- contact sheet (contact.cpp) ------------------------------------------------------
struct ArtSet {
  Palette Colours;
  Picture Font, Background, Player, Enemy, PlayerBullet, EnemyBullet, Explosion, Menu, Arrow,
      Credits;
  Palette CreditsColours;
  std::vector<Level> Levels;
};
void WriteContactSheet(const std::string& path, const ArtSet& set);

// ---- icons (icons.cpp) ----------------------------------------------------------------
// The hicolor icon sizes, and the icons of both programs as OUT/<n>x<n>/apps/<name>.png; the
// web pages' maskable and home-screen icons of the game in OUT/web.
extern const int IconSizes[10];
constexpr const char* IconGameName = "org.zarvo_krenith.zkgame";
constexpr const char* IconEditorName = "org.zarvo_krenith.zkedit";
void WriteIcons(const std::string& out, const ArtSet& set);
// The same 16 x 16 design of one program as C++ data for its window (0xAARRGGBB, rows from
// the top), the table named `name`.
std::string WindowIconSource(const ArtSet& set, bool editor, const std::string& name);

}  // namespace art
