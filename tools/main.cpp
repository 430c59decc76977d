// zkart: builds the game's pictures, levels and contact sheet from the sources in assets/,
// and writes the credits picture as C++ data for the game to carry.
//   zkart ASSETS OUT            pictures (*.pcx), zklevel.1.., contact.png into OUT
//   zkart --credits ASSETS CPP  the credits picture and its palette as a C++ source
//   zkart --icons ASSETS OUT    the programs' desktop icons, OUT/<n>x<n>/apps/*.png
//   zkart --window-icons ASSETS GAME.cpp EDITOR.cpp   the same designs as the windows' icons
#include <cstdio>
#include <filesystem>

#include "art.h"

namespace {

using namespace art;

void Require(bool ok, const std::string& what) {
  if (!ok) throw SourceError(what);
}

bool UsesMenuGreys(const Picture& p) {
  for (uint8_t c : p.Pixels)
    if (c >= FirstMenuGrey) return true;
  return false;
}

// The sizes and strip rules the programs rely on, checked before anything is written.
void CheckArt(const ArtSet& a) {
  Require(a.Font.Width == FontSide && a.Font.Height == FontSide * FontGlyphs, "font strip size");
  Require(a.Background.Width == 320 && a.Background.Height == 200, "background must be 320 x 200");
  for (const Picture* strip : {&a.Explosion, &a.Arrow})
    Require(strip->Height % strip->Width == 0, strip->Name + ": not a strip of square cells");
  Require(a.Explosion.Height / a.Explosion.Width >= 6, "explosion needs at least six frames");
  Require(a.Arrow.Height / a.Arrow.Width >= 4, "arrow needs at least four frames");
  Require(a.Menu.Height % 3 == 0, "menu height must split into three entries");
  Require(a.Credits.Width == 118 && a.Credits.Height == 150, "credits picture must be 118 x 150");
  for (const Picture* p : {&a.Font, &a.Background, &a.Player, &a.Enemy, &a.PlayerBullet,
                           &a.EnemyBullet, &a.Explosion, &a.Menu, &a.Arrow, &a.Credits})
    Require(!UsesMenuGreys(*p), p->Name + ": uses the menu's grey entries 236..255");
  Require(a.Player.Name == "player.pcx" && a.Enemy.Name == "enemy.pcx" &&
              a.PlayerBullet.Name == "pbullet.pcx" && a.EnemyBullet.Name == "ebullet.pcx" &&
              a.Arrow.Name == "arrow.pcx",
          "a grid source names the wrong picture");
}

ArtSet BuildArt(const std::string& assets) {
  ArtSet a;
  a.Colours = ReadPalette(assets + "/palette.txt");
  PutMenuGreys(a.Colours);
  std::vector<std::vector<std::string>> shapes;
  a.Font = ReadFont(assets + "/font.txt", &shapes);
  a.Player = ReadGridPicture(assets + "/player.txt");
  a.Enemy = ReadGridPicture(assets + "/enemy.txt");
  a.PlayerBullet = ReadGridPicture(assets + "/pbullet.txt");
  a.EnemyBullet = ReadGridPicture(assets + "/ebullet.txt");
  a.Arrow = ReadGridPicture(assets + "/arrow.txt");
  a.Background = MakeBackground();
  a.Explosion = MakeExplosion();
  a.Menu = MakeMenu(shapes);
  a.Credits = MakeCreditsPicture(a.Player, a.Enemy);
  a.CreditsColours = MakeCreditsPalette(a.Colours);
  a.Levels = ReadLevels(assets + "/levels.txt", a.Enemy.Width, a.Enemy.Height);
  CheckArt(a);
  return a;
}

int Run(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--credits") {
    ArtSet a = BuildArt(argv[2]);
    std::string text = CreditsSource(a.Credits, a.CreditsColours);
    WriteFile(argv[3], std::vector<uint8_t>(text.begin(), text.end()));
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--icons") {
    WriteIcons(argv[3], BuildArt(argv[2]));
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "--window-icons") {
    ArtSet a = BuildArt(argv[2]);
    for (bool editor : {false, true}) {
      std::string text = WindowIconSource(a, editor, editor ? "EditorWindowIcon" : "GameWindowIcon");
      WriteFile(argv[editor ? 4 : 3], std::vector<uint8_t>(text.begin(), text.end()));
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: zkart ASSETS OUT | zkart --credits ASSETS FILE.cpp | "
                 "zkart --icons ASSETS OUT | zkart --window-icons ASSETS GAME.cpp EDITOR.cpp\n");
    return 2;
  }
  ArtSet a = BuildArt(argv[1]);
  std::string out = argv[2];
  std::filesystem::create_directories(out);
  for (const Picture* p : {&a.Font, &a.Background, &a.Player, &a.Enemy, &a.PlayerBullet,
                           &a.EnemyBullet, &a.Explosion, &a.Menu, &a.Arrow})
    WriteFile(out + "/" + p->Name, EncodePcx(*p, a.Colours));
  for (const Level& level : a.Levels)
    WriteFile(out + "/zklevel." + std::to_string(level.Number), EncodeLevel(level));
  WriteContactSheet(out + "/contact.png", a);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zkart: %s\n", e.what());
    return 1;
  }
}
