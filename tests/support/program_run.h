// Whole-program tests run a built program headless in a scratch folder of its own: the test
// writes small fixture pictures, levels and settings there, a script of keys and dumps, and
// reads back the exit status, what the program printed, the files it wrote and its dumps.
// The fixture font draws glyph k as a solid 8x8 block in colour k + 1, so the text on a
// dumped graphics screen can be read back cell by cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace runtest {

// The pictures both programs load, each a solid block in its own colour (the font uses
// 1..48, one colour a glyph).
constexpr uint8_t BackgroundColour = 100, EnemyColour = 60, EnemyBulletColour = 61,
                  PlayerColour = 62, PlayerBulletColour = 63, ExplosionColour = 64;
constexpr uint16_t FixtureFontSize = 8, FixtureGlyphs = 48;
constexpr uint16_t ShipSide = 16, EnemySide = 16;
constexpr uint16_t ExplosionFrames = 8;  // 80 ticks at the default frame delay

// A grey ramp, so the fixtures are at least visible when a run is watched.
std::vector<uint8_t> FixturePalette();
std::vector<uint8_t> Solid(uint16_t width, uint16_t height, uint8_t colour);
// A vertical strip of `frames` cells of width x height, cell k solid in firstColour + k.
std::vector<uint8_t> Strip(uint16_t width, uint16_t height, uint16_t frames, uint8_t firstColour);

// 64000 bytes of VGA memory followed by the 768 bytes of the DAC.
struct Dump {
  std::vector<uint8_t> Bytes;
  uint8_t Pixel(int x, int y) const { return Bytes[size_t(y) * 320 + size_t(x)]; }
  bool Contains(uint8_t colour) const;
};

// The text drawn with the fixture font in the cell row whose top is pixel row y, from the
// leftmost glyph on (glyphless cells as blanks, trailing blanks dropped); startX gets the
// column of the first glyph, -1 when there is none.
std::string ReadText(const Dump& dump, int y, int* startX = nullptr);
inline std::string StatusLine(const Dump& dump) { return ReadText(dump, 200 - 8); }
// A banner or message centred with the fixture font.
inline std::string CentreText(const Dump& dump) { return ReadText(dump, (199 - 8) / 2); }

struct Enemy {
  double X, Y;
  bool operator==(const Enemy& other) const { return X == other.X && Y == other.Y; }
};
// A level file's contents; the defaults are those of a fresh level.
struct Level {
  uint16_t RandomShoot = 800;
  double EnemyXOffset = 0.8, EnemyYOffset = 0.005;
  std::vector<Enemy> Enemies;  // in file order
};

// The bytes of a level file, and a level file read back.
std::vector<uint8_t> LevelBytes(const Level& level);
Level ParseLevel(const std::vector<uint8_t>& bytes);

// The test's own scratch folder (not entered: the program runs in it as a child) with the
// fixtures both programs read, a run of a program in it, and what the run left there.
class ScratchFolder : public testsupport::ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void MakeReadOnly(const std::string& name);
  void Remove(const std::string& name);
  // A picture with the fixture palette.
  void WritePicture(const std::string& name, uint16_t width, uint16_t height,
                    const std::vector<uint8_t>& pixels);
  // The font, background, ships, shots and explosion strip both programs load.
  void WriteGamePictures();
  void WriteLevel(uint16_t number, const Level& level);

  // Runs `program --headless` on the script lines in the folder; returns its exit status (-1
  // when it did not exit). shellPrefix runs in the same shell just before the program's name
  // (to set limits or bound the run, say); args follow the script's name, each quoted.
  int Run(const std::string& program, const std::vector<std::string>& script,
          const std::string& shellPrefix = "", const std::vector<std::string>& args = {});
  const std::string& Output() const { return stdout_; }
  const std::string& Errors() const { return stderr_; }
  Dump ReadDump(const std::string& name) const;
  // A `screen` dump: 25 lines, trailing blanks removed.
  std::vector<std::string> ReadScreen(const std::string& name) const;

 private:
  std::string stdout_, stderr_;
};

}  // namespace runtest
