// The art the tool builds, read back the way the programs read it: every picture through the
// game's PCX loader and through a strict reader of the standard format, one palette in every
// file, the strips and the font, the menu's free grey entries, the levels through the level
// loader, the committed credits data, and the tool's refusal of faulty sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/level.h"
#include "core/lists.h"
#include "core/state.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "art_fixture.h"
#include "formats/level_file.h"
#include "pc/pc.h"

namespace {

using namespace art_test;

const char* const PictureNames[] = {"font.pcx",   "backgrnd.pcx", "enemy.pcx",
                                    "ebullet.pcx", "player.pcx",  "pbullet.pcx",
                                    "explode.pcx", "menu.pcx",    "arrow.pcx"};
constexpr int LevelCount = 8;



// A picture as the standard format describes it, decoded row by row with every header field
// checked; the test fails where a file departs from what any PCX reader expects.
struct StrictPcx {
  int Width = 0, Height = 0;
  Bytes Pixels, Palette;  // palette as the programs keep it: 6 bits a component
};

StrictPcx ReadStrictPcx(const std::string& name) {
  StrictPcx p;
  Bytes f = ReadBytes(name);
  EXPECT_GT(f.size(), 128u + 769u) << name;
  if (f.size() <= 128 + 769) return p;
  auto word = [&f](size_t at) { return f[at] | f[at + 1] << 8; };
  EXPECT_EQ(f[0], 0x0A) << name << ": manufacturer";
  EXPECT_EQ(f[1], 5) << name << ": version";
  EXPECT_EQ(f[2], 1) << name << ": encoding";
  EXPECT_EQ(f[3], 8) << name << ": bits per pixel";
  EXPECT_EQ(word(4), 0) << name << ": xmin";
  EXPECT_EQ(word(6), 0) << name << ": ymin";
  EXPECT_EQ(f[65], 1) << name << ": planes";
  p.Width = word(8) + 1;
  p.Height = word(10) + 1;
  EXPECT_EQ(word(66), p.Width) << name << ": bytes per line must be the width";
  EXPECT_EQ(p.Width % 2, 0) << name << ": rows of a standard file have an even length";
  size_t at = 128;
  for (int y = 0; y < p.Height; ++y) {
    int x = 0;
    while (x < p.Width && at < f.size()) {
      uint8_t b = f[at++];
      int n = 1;
      if (b >= 0xC0) {
        n = b & 0x3F;
        b = f[at++];
      }
      EXPECT_LE(x + n, p.Width) << name << ": a run crosses the end of row " << y;
      for (int k = 0; k < n && x < p.Width; ++k, ++x) p.Pixels.push_back(b);
    }
  }
  EXPECT_EQ(at, f.size() - 769) << name << ": the palette must follow the pixel data";
  EXPECT_EQ(f[f.size() - 769], 0x0C) << name << ": palette marker";
  for (size_t i = f.size() - 768; i < f.size(); ++i) p.Palette.push_back(uint8_t(f[i] >> 2));
  return p;
}




bool CellIsEmpty(const Loaded& strip, int cell) {
  size_t side = strip.Width, from = size_t(cell) * side * side;
  return std::all_of(strip.Pixels.begin() + from, strip.Pixels.begin() + from + side * side,
                     [](uint8_t c) { return c == 0; });
}

TEST_F(ArtTest, EveryPictureIsAStandardPcxThatTheGameReadsAlike) {
  for (const char* name : PictureNames) {
    SCOPED_TRACE(name);
    StrictPcx strict = ReadStrictPcx(name);
    Loaded game = Load(name);
    EXPECT_EQ(game.Width, strict.Width);
    EXPECT_EQ(game.Height, strict.Height);
    EXPECT_EQ(game.Pixels, strict.Pixels);
    EXPECT_EQ(game.Palette, strict.Palette);
  }
}

TEST_F(ArtTest, PicturesHaveTheSizesAndStripsTheProgramsExpect) {
  Loaded font = Load("font.pcx"), background = Load("backgrnd.pcx"), player = Load("player.pcx"),
         shot = Load("pbullet.pcx"), enemy = Load("enemy.pcx"), enemyShot = Load("ebullet.pcx"),
         explosion = Load("explode.pcx"), menu = Load("menu.pcx"), arrow = Load("arrow.pcx");
  EXPECT_EQ(font.Width, 8);
  EXPECT_EQ(font.Height, 48 * 8);
  EXPECT_EQ(background.Width, 320);
  EXPECT_EQ(background.Height, 200);
  // Shots leave from the middle of their shooter, so they must be narrower than it.
  EXPECT_LT(shot.Width, player.Width);
  EXPECT_LT(enemyShot.Width, enemy.Width);
  EXPECT_LE(player.Height, 24);
  EXPECT_LE(enemy.Width, 24);
  for (const Loaded* strip : {&explosion, &arrow}) {
    EXPECT_EQ(strip->Height % strip->Width, 0) << "a strip of whole square cells";
    for (int cell = 0; cell < strip->Height / strip->Width; ++cell)
      EXPECT_FALSE(CellIsEmpty(*strip, cell)) << "cell " << cell;
  }
  EXPECT_GE(explosion.Height / explosion.Width, 6);
  EXPECT_GE(arrow.Height / arrow.Width, 4);
  EXPECT_NE(Bytes(arrow.Pixels.begin(), arrow.Pixels.begin() + arrow.Width * arrow.Width),
            Bytes(arrow.Pixels.begin() + 2 * arrow.Width * arrow.Width,
                  arrow.Pixels.begin() + 3 * arrow.Width * arrow.Width))
      << "the arrow animates";
  // The arrow stands 2 pixels left of the menu picture and must stay on the screen.
  EXPECT_GE((319 - menu.Width) / 2 - arrow.Width - 2, 0);
  EXPECT_LE(menu.Height, 199);
}

TEST_F(ArtTest, EveryFileCarriesTheSamePaletteWithTheMenuGreysInPlace) {
  Bytes first = Load(PictureNames[0]).Palette;
  for (const char* name : PictureNames) EXPECT_EQ(Load(name).Palette, first) << name;
  for (int i = 0; i < 20; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(first[(255 - i) * 3 + c], 3 * i) << "entry " << 255 - i;
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 3), Bytes({0, 0, 0})) << "space is black";
}

TEST_F(ArtTest, NoPictureUsesTheEntriesTheMenuReplaces) {
  for (const char* name : PictureNames) {
    Loaded p = Load(name);
    EXPECT_LT(*std::max_element(p.Pixels.begin(), p.Pixels.end()), 236) << name;
  }
}

TEST_F(ArtTest, FontHasFortyEightDistinctGlyphs) {
  Loaded font = Load("font.pcx");
  std::set<Bytes> seen;
  for (int g = 0; g < 48; ++g) {
    EXPECT_FALSE(CellIsEmpty(font, g)) << "glyph " << g;
    seen.insert(Bytes(font.Pixels.begin() + g * 64, font.Pixels.begin() + g * 64 + 64));
  }
  EXPECT_EQ(seen.size(), 48u);
  // "0" and "O", "1" and "I" must not look alike.
  auto glyph = [&font](int g) { return Bytes(font.Pixels.begin() + g * 64, font.Pixels.begin() + g * 64 + 64); };
  EXPECT_NE(glyph(26), glyph('O' - 'A'));
  EXPECT_NE(glyph(27), glyph('I' - 'A'));
}

// The arrow is drawn at the vertical centre for entry 1 and a third of the picture higher
// or lower for the others, so each entry must be centred in its third.
TEST_F(ArtTest, MenuEntriesAreCentredInTheirThirds) {
  Loaded menu = Load("menu.pcx");
  int band = menu.Height / 3;
  EXPECT_EQ(menu.Height % 3, 0);
  for (int entry = 0; entry < 3; ++entry) {
    int top = -1, bottom = -1;
    for (int y = entry * band; y < (entry + 1) * band; ++y)
      for (int x = 0; x < menu.Width; ++x)
        if (menu.Pixels[size_t(y) * menu.Width + x]) {
          if (top < 0) top = y;
          bottom = y;
        }
    ASSERT_GE(top, 0) << "entry " << entry << " is empty";
    EXPECT_GT(top, entry * band) << "entry " << entry << " touches the third above";
    EXPECT_LT(bottom, (entry + 1) * band - 1) << "entry " << entry << " touches the third below";
    EXPECT_NEAR((top + bottom) / 2.0, entry * band + band / 2.0, 3.0) << "entry " << entry;
  }
}

TEST_F(ArtTest, LevelsLoadWithEveryEnemyInsideAndTheDifficultyRising) {
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  LoadGameSprites();
  const double w = EnemySprite.Width, h = EnemySprite.Height;
  const double shipTop = 199 - PlayerSprite.Height;
  double lastShots = 0, lastSpeed = 0;
  size_t fewest = 1000;
  for (int n = 1; n <= LevelCount; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    auto size = fs::file_size(LevelFileName(n));
    ASSERT_GE(size, 14u);
    EXPECT_EQ((size - 14) % 12, 0u) << "whole enemy records only";
    ASSERT_EQ(LoadLevel(n, true), 0);
    std::vector<std::pair<double, double>> enemies;
    for (GameObject* e = Enemies; e; e = e->Next) enemies.push_back({e->X, e->Y});
    ASSERT_EQ(enemies.size(), (size - 14) / 12);
    ASSERT_FALSE(enemies.empty()) << "a level without enemies never ends";
    double left = 320, right = 0;
    for (size_t i = 0; i < enemies.size(); ++i) {
      auto [x, y] = enemies[i];
      // Inside the screen, so the formation turns back at its edges as it should.
      EXPECT_GE(x, 0);
      EXPECT_LE(x + w, 319);
      EXPECT_GE(y, 0);
      EXPECT_LT(y + h, shipTop) << "an enemy must not start on the ship's rows";
      left = std::min(left, x);
      right = std::max(right, x + w);
      for (size_t j = 0; j < i; ++j)
        EXPECT_FALSE(std::abs(enemies[j].first - x) < w && std::abs(enemies[j].second - y) < h)
            << "enemies " << i << " and " << j << " overlap";
    }
    EXPECT_LE(right - left, 319 - 60) << "the formation needs room to sweep";
    EXPECT_GE(RandomShoot, 1);
    EXPECT_GT(EnemyXOffset, 0);
    EXPECT_GT(EnemyYOffset, 0);
    EXPECT_LT(EnemyYOffset, EnemyXOffset);
    // Shots per tick of the whole formation and its pace never ease from one level to the next.
    double shots = double(enemies.size()) / RandomShoot;
    EXPECT_GE(shots, lastShots);
    EXPECT_GE(EnemyXOffset, lastSpeed);
    lastShots = shots;
    lastSpeed = EnemyXOffset;
    if (n == 1) fewest = enemies.size();
    EXPECT_GE(enemies.size(), fewest) << "level 1 has the fewest enemies";
    ClearEnemyLists();
  }
}

// The game folder keeps a shipped level only while it still holds the bytes last shipped,
// so a build must make the same bytes every time; the sheet is for eyes and comes along.
TEST_F(ArtTest, ASecondBuildMakesTheSameBytesAndTheContactSheet) {
  const ScratchFolder folder("zk_art_again");
  const fs::path again = folder.Path();
  ASSERT_EQ(RunTool(Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " + Quoted(again)), 0);
  std::vector<std::string> names(std::begin(PictureNames), std::end(PictureNames));
  for (int n = 1; n <= LevelCount; ++n) names.push_back(LevelFileName(uint16_t(n)));
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(again / name), ReadBytes(name)) << name;
  Bytes sheet = ReadBytes("contact.png");
  ASSERT_GT(sheet.size(), 8u);
  EXPECT_EQ(Bytes(sheet.begin(), sheet.begin() + 8), Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
}

std::vector<int> NumbersOf(const std::string& source, const std::string& table) {
  std::vector<int> numbers;
  auto from = source.find(table);
  if (from == std::string::npos) return numbers;
  from = source.find('{', from);
  auto to = source.find('}', from);
  std::istringstream in(source.substr(from + 1, to - from - 1));
  for (std::string item; std::getline(in, item, ',');)
    if (item.find_first_of("0123456789") != std::string::npos) numbers.push_back(std::stoi(item));
  return numbers;
}

// Each program's window shows its own icon, the design of its desktop icons: the committed
// data is what the tool makes, and the two differ.
TEST_F(ArtTest, CommittedWindowIconsAreWhatTheToolMakes) {
  const ScratchFolder folder("zk_window_icons");
  const fs::path game = folder.Path() / "game.cpp", editor = folder.Path() / "editor.cpp";
  ASSERT_EQ(RunTool("--window-icons " + Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " +
                    Quoted(game) + " " + Quoted(editor)),
            0);
  for (auto [made, committed] : {std::pair{game, "src/game/window_icon.cpp"},
                                 std::pair{editor, "src/editor/window_icon.cpp"}})
    EXPECT_EQ(ReadText(made), ReadText(fs::path(ZK_SOURCE_DIR) / committed))
        << "run make zk_window_icon_sources after changing the art";
  const std::string g = ReadText(game), e = ReadText(editor);
  EXPECT_EQ(std::count(g.begin() + long(g.find('{')), g.end(), ','), 256);
  EXPECT_NE(g.substr(g.find('{')), e.substr(e.find('{')));
}

TEST_F(ArtTest, CommittedCreditsPictureIsWhatTheToolMakes) {
  const ScratchFolder folder("zk_credits");
  const fs::path made = folder.Path() / "credits_picture.cpp";
  ASSERT_EQ(RunTool("--credits " + Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " + Quoted(made)), 0);
  std::string source = ReadText(made);
  EXPECT_EQ(source, ReadText(fs::path(ZK_SOURCE_DIR) / "src/game/credits_picture.cpp"))
      << "run zkart --credits assets src/game/credits_picture.cpp after changing the art";
  std::vector<int> pixels = NumbersOf(source, "CreditsPixels"), palette = NumbersOf(source, "CreditsPalette");
  ASSERT_EQ(pixels.size(), 118u * 150u);
  ASSERT_EQ(palette.size(), 768u);
  EXPECT_LE(*std::max_element(palette.begin(), palette.end()), 63) << "6-bit DAC values";
  // The credit lines are written in colour 253 on colour 0.
  auto brightness = [&palette](int i) { return palette[i * 3] + palette[i * 3 + 1] + palette[i * 3 + 2]; };
  EXPECT_GE(brightness(253) - brightness(0), 120);
}

struct FaultCase {
  const char* name;
  const char* file;     // the source to spoil
  const char* append;   // text added to its end
  const char* replace;  // or a text replaced ...
  const char* with;     // ... by this
  const char* message;  // what the tool says
};

class ToolRefuses : public ::testing::TestWithParam<FaultCase> {};

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& c) { return c.param.name; }

TEST_P(ToolRefuses, FaultySourceWithItsPlace) {
  const FaultCase& c = GetParam();
  const ScratchFolder folder("zk_badart");
  const fs::path dir = folder.Path();
  fs::copy(fs::path(ZK_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
  fs::path spoiled = dir / "assets" / c.file;
  std::string text = ReadText(spoiled);
  if (c.replace) {
    auto at = text.find(c.replace);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.replace).size(), c.with);
  }
  text += c.append;
  std::ofstream(spoiled, std::ios::binary | std::ios::trunc) << text;
  std::string errors;
  EXPECT_EQ(RunTool(Quoted(dir / "assets") + " " + Quoted(dir / "out"), &errors), 1);
  EXPECT_NE(errors.find(c.file), std::string::npos) << errors;
  EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dir / "out" / "font.pcx")) << "nothing is written from faulty sources";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ToolRefuses,
    ::testing::Values(
        FaultCase{"EnemyOffTheRightEdge", "levels.txt",
                  "\nlevel 9\nshoot 10\nspeed 1 0.1\nat 310 10\nstep 24 18\ngrid\nX\n", nullptr,
                  nullptr, "not inside the screen"},
        FaultCase{"OverlappingEnemies", "levels.txt",
                  "\nlevel 9\nshoot 10\nspeed 1 0.1\nat 10 10\nstep 24 18\ngrid\nX\n\nat 20 14\n"
                  "grid\nX\n",
                  nullptr, nullptr, "enemies overlap"},
        FaultCase{"GridRowTooShort", "enemy.txt", "", "..k..........k..", "..k.........k..",
                  "wide"},
        FaultCase{"MenuGreyInALegend", "pbullet.txt", "", "key w 1", "key w 240", "236..255"},
        FaultCase{"MissingGlyph", "font.txt", "", "glyph +", "glyph *", "glyph '+'"}),
    CaseName);

}  // namespace
