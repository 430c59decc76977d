// The contact sheet: every picture enlarged on the game palette, the font with each glyph
// labelled, mock-ups of a level in play, a text page and the title menu, and every level's
// formation on the background, so the art can be judged together in one PNG. Whole screens
// are shown at 4:3, as a display shows them; sprites and strips at square pixels.
#include <algorithm>

#include "art.h"

namespace art {
namespace {

// A 3 x 5 label face of the sheet's own, independent of the game font it labels: five rows
// of three bits each (4 = left column).
const char* const LabelRows[FontGlyphs] = {
    "25755", "65656", "34443", "65556", "74647", "74644", "34553", "55755", "72227", "11152",
    "55655", "44447", "57755", "65555", "25552", "65644", "25563", "65655", "34216", "72222",
    "55557", "55552", "55775", "55255", "55222", "71247", "75557", "26227", "61247", "61216",
    "55711", "74616", "34757", "71122", "75757", "75716", "61202", "22202", "12221", "42224",
    "75743", "00002", "02020", "00024", "11244", "22000", "00700", "02720"};

constexpr Rgb SheetColour{34, 34, 42}, TransparentColour{58, 62, 84}, LabelColour{200, 200, 210};

struct Canvas {
  int Width, Height;
  std::vector<Rgb> Pixels;
  Canvas(int w, int h) : Width(w), Height(h), Pixels(static_cast<size_t>(w) * h, SheetColour) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) Pixels[static_cast<size_t>(y) * Width + x] = c;
  }
};

Rgb Show(const Palette& palette, uint8_t index) {
  const Rgb& c = palette[index];
  auto up = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
  return {up(c.R), up(c.G), up(c.B)};
}

// Rows top..top+rows of an indexed picture, enlarged; colour 0 shown apart when asked.
void Blit(Canvas& canvas, const Picture& p, int top, int rows, const Palette& palette, int x0,
          int y0, int scale, bool markTransparent) {
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < p.Width; ++x) {
      uint8_t c = p.At(x, top + y);
      Rgb shown = c == 0 && markTransparent ? TransparentColour : Show(palette, c);
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx) canvas.Set(x0 + x * scale + sx, y0 + y * scale + sy, shown);
    }
}

// A whole screen or the credits picture as a 4:3 display shows it: pixels 1.2 times as tall
// as they are wide.
void BlitScreen(Canvas& canvas, const Picture& p, const Palette& palette, int x0, int y0, int scale) {
  int outHeight = p.Height * scale * 6 / 5;
  for (int y = 0; y < outHeight; ++y)
    for (int x = 0; x < p.Width * scale; ++x)
      canvas.Set(x0 + x, y0 + y, Show(palette, p.At(x / scale, y * p.Height / outHeight)));
}

void Label(Canvas& canvas, const std::string& text, int x0, int y0, int scale) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto g = std::string(FontCharacters).find(text[i]);
    if (g == std::string::npos) continue;
    for (int row = 0; row < 5; ++row) {
      int bits = LabelRows[g][row] - '0';
      for (int col = 0; col < 3; ++col)
        if (bits & (4 >> col))
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx)
              canvas.Set(x0 + (static_cast<int>(i) * 4 + col) * scale + sx, y0 + row * scale + sy,
                         LabelColour);
    }
  }
}

// A 320 x 200 frame composed the way the programs compose theirs.
struct Frame {
  Picture Screen{"frame", 320, 200};
  void Sprite(int x, int y, const Picture& p, int cell = -1) {
    int side = cell < 0 ? p.Height : p.Width;
    int top = cell < 0 ? 0 : cell * p.Width;
    for (int sy = 0; sy < side; ++sy)
      for (int sx = 0; sx < p.Width; ++sx)
        if (uint8_t c = p.At(sx, top + sy)) Screen.Set(x + sx, y + sy, c);
  }
  void Text(int x, int y, const std::string& text, const Picture& font) {
    for (size_t i = 0; i < text.size(); ++i) {
      auto g = std::string(FontCharacters).find(text[i]);
      if (text[i] != ' ' && g != std::string::npos)
        Sprite(x + static_cast<int>(i) * FontSide, y, font, static_cast<int>(g));
    }
  }
  void Centred(int y, const std::string& text, const Picture& font) {
    Text((319 - static_cast<int>(text.size()) * FontSide) / 2, y, text, font);
  }
};

Frame LevelFrame(const ArtSet& a, const Level& level) {
  Frame f;
  f.Screen.Pixels = a.Background.Pixels;
  for (auto [x, y] : level.Enemies) f.Sprite(x, y, a.Enemy);
  f.Sprite((319 - a.Player.Width) / 2, 199 - a.Player.Height, a.Player);
  return f;
}

}  // namespace

void WriteContactSheet(const std::string& path, const ArtSet& a) {
  const int width = 1320;
  Canvas canvas(width, 1860);
  const Picture& font = a.Font;

  // A level in play: formation, ship, shots, an explosion, the status line.
  Frame play = LevelFrame(a, a.Levels.front());
  int shipX = (319 - a.Player.Width) / 2, shipY = 199 - a.Player.Height;
  int bulletX = shipX + (a.Player.Width - a.PlayerBullet.Width) / 2;
  play.Sprite(bulletX, shipY - a.PlayerBullet.Height - 40, a.PlayerBullet);
  play.Sprite(bulletX, shipY - a.PlayerBullet.Height - 139, a.PlayerBullet);
  auto [ex, ey] = a.Levels.front().Enemies[2];
  play.Sprite(ex + (a.Enemy.Width - a.EnemyBullet.Width) / 2, ey + 60, a.EnemyBullet);
  play.Sprite(ex + (a.Enemy.Width - a.EnemyBullet.Width) / 2 + 40, ey + 110, a.EnemyBullet);
  auto [hx, hy] = a.Levels.front().Enemies[4];
  play.Sprite(hx, hy, a.Explosion, 2);
  play.Text(0, 200 - FontSide, "LIFES:3 LEVEL:1", font);
  BlitScreen(canvas, play.Screen, a.Colours, 8, 8, 2);

  // The title menu: the grey starfield, the entries, the arrow on the first entry.
  Frame menu;
  uint32_t seed = 7;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 134775813u + 1;
    int x = static_cast<int>(seed % 320), y = static_cast<int>((seed >> 12) % 200);
    menu.Screen.Set(x, y, static_cast<uint8_t>(FirstMenuGrey + (seed >> 20) % 20));
  }
  int mw = a.Menu.Width, mh = a.Menu.Height, aw = a.Arrow.Width;
  menu.Sprite((319 - mw) / 2, (199 - mh) / 2, a.Menu);
  menu.Sprite((319 - mw) / 2 - aw - 2, (199 - aw) / 2 - mh / 3, a.Arrow, 0);
  menu.Text((319 - 38 * FontSide) / 2, 199 - FontSide, "ZARVO KRENITH V2.0 BY TOVAN QUELLBRINA", font);
  BlitScreen(canvas, menu.Screen, a.Colours, 672, 8, 2);

  // Text straight on the background: the help page's lines and a centred message.
  Frame page;
  page.Screen.Pixels = a.Background.Pixels;
  page.Centred(0, "ZARVO KRENITH V2.0", font);
  page.Centred(FontSide, "BY TOVAN QUELLBRINA(TQ@KRENITH.EXAMPLE)", font);
  page.Centred(3 * FontSide, "- HELP -", font);
  page.Centred(5 * FontSide, "ESC:QUIT", font);
  page.Centred(6 * FontSide, "LEFT:MOVE LEFT", font);
  page.Centred(7 * FontSide, "RIGHT:MOVE RIGHT", font);
  page.Centred(8 * FontSide, "CTRL:SHOOT", font);
  page.Centred((199 - FontSide) / 2, "CONGRATULATIONS!", font);
  page.Text(0, 200 - FontSide, "X:123 Y:45", font);
  page.Text(319 - 8 * FontSide, 200 - FontSide, "MODIFIED", font);
  page.Centred(200 - FontSide, "LEVEL:(UNTITLED)", font);
  BlitScreen(canvas, page.Screen, a.Colours, 8, 504, 2);

  // The credits picture on its own palette, with a line in colour 253 beside it.
  BlitScreen(canvas, a.Credits, a.CreditsColours, 672, 504, 2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 200; ++x) canvas.Set(916 + x, 504 + y, Show(a.CreditsColours, 0));
  for (int x = 0; x < 180; x += 6)
    for (int y = 4; y < 12; ++y)
      for (int dx = 0; dx < 4; ++dx) canvas.Set(924 + x + dx, 504 + y, Show(a.CreditsColours, 253));

  // The palette, 16 entries a row.
  for (int i = 0; i < 256; ++i)
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x)
        canvas.Set(916 + (i % 16) * 12 + x, 532 + (i / 16) * 12 + y, Show(a.Colours, static_cast<uint8_t>(i)));

  // The sprites at four times their size, colour 0 in slate blue.
  int x = 8, y = 1000;
  for (const Picture* p : {&a.Player, &a.Enemy, &a.PlayerBullet, &a.EnemyBullet}) {
    Blit(canvas, *p, 0, p->Height, a.Colours, x, y, 4, true);
    x += p->Width * 4 + 16;
  }
  for (int cell = 0; cell < a.Explosion.Height / a.Explosion.Width; ++cell) {
    Blit(canvas, a.Explosion, cell * a.Explosion.Width, a.Explosion.Width, a.Colours, x, y, 4, true);
    x += a.Explosion.Width * 4 + 4;
  }
  x = 8;
  y = 1100;
  for (int cell = 0; cell < a.Arrow.Height / a.Arrow.Width; ++cell) {
    Blit(canvas, a.Arrow, cell * aw, aw, a.Colours, x, y, 4, true);
    x += aw * 4 + 4;
  }
  Blit(canvas, a.Menu, 0, a.Menu.Height, a.Colours, x + 12, y, 1, true);

  // The font, each glyph at four times its size over its label.
  for (int g = 0; g < FontGlyphs; ++g) {
    int gx = 8 + (g % 24) * 44, gy = 1210 + (g / 24) * 56;
    Blit(canvas, font, g * FontSide, FontSide, a.Colours, gx, gy, 4, true);
    Label(canvas, std::string(1, FontCharacters[g]), gx + 10, gy + 36, 2);
  }

  // Every level's starting formation.
  for (size_t i = 0; i < a.Levels.size() && i < 8; ++i) {
    int lx = 8 + static_cast<int>(i % 4) * 328, ly = 1346 + static_cast<int>(i / 4) * 258;
    Frame level = LevelFrame(a, a.Levels[i]);
    BlitScreen(canvas, level.Screen, a.Colours, lx, ly, 1);
    Label(canvas, "LEVEL " + std::to_string(a.Levels[i].Number), lx, ly - 14, 2);
  }
  WritePng(path, canvas.Width, canvas.Height, canvas.Pixels);
}

}  // namespace art
