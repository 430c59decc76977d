// Runs the built zkgame headless in a scratch folder of its own: the test writes small
// fixture pictures and levels there, a script of timed keys and dumps, and reads back the
// exit code, what the program left on standard output and the VGA dumps it asked for.
// The fixture font draws each glyph as a solid 8x8 block in colour (glyph + 1), so the text
// on a dumped screen can be read back cell by cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gametest {

// Colours of the fixture pictures (the font uses 1..48).
constexpr uint8_t BackgroundColour = 100;
constexpr uint8_t EnemyColour = 60;
constexpr uint8_t EnemyBulletColour = 61;
constexpr uint8_t PlayerColour = 62;
constexpr uint8_t PlayerBulletColour = 63;
constexpr uint8_t ExplosionColour = 64;
constexpr uint8_t MenuColour = 70;
constexpr uint8_t ArrowColour = 80;  // frame k is drawn in ArrowColour + k
constexpr uint16_t FixtureFontSize = 8;
constexpr uint16_t MenuWidth = 60, MenuHeight = 30;
constexpr uint16_t ArrowSide = 8, ArrowFrames = 4;
constexpr uint16_t ShipSide = 16, EnemySide = 16;
constexpr uint16_t ExplosionFrames = 8;  // 80 ticks at the default frame delay

// 64000 bytes of VGA memory followed by the 768 bytes of the DAC.
struct Dump {
  std::vector<uint8_t> Bytes;
  uint8_t Pixel(int x, int y) const { return Bytes[size_t(y) * 320 + size_t(x)]; }
  bool Contains(uint8_t colour) const;
};

// The text drawn with the fixture font in the cell row starting at pixel row y: the cells
// from the leftmost glyph on, glyphless cells as spaces, trailing spaces dropped. startX gets
// the pixel column of the first glyph (-1 when the row holds none).
std::string ReadText(const Dump& dump, int y, int* startX = nullptr);
// The banner or message centred by the game with the fixture font.
inline std::string CentreText(const Dump& dump) { return ReadText(dump, (199 - 8) / 2); }
inline std::string StatusLine(const Dump& dump) { return ReadText(dump, 200 - 8); }
inline std::string TitleRow(const Dump& dump) { return ReadText(dump, 199 - 8); }
// Which menu entry the arrow marks (0..2), or -1 when no arrow is on the screen.
int ArrowEntry(const Dump& dump);

struct Enemy {
  double X, Y;
};
struct Level {
  uint16_t RandomShoot = 65535;
  double EnemyXOffset = 0, EnemyYOffset = 0;
  std::vector<Enemy> Enemies;
};

class GameFolder {
 public:
  GameFolder();   // a fresh scratch folder holding every fixture picture
  ~GameFolder();  // removes it
  const std::filesystem::path& Path() const { return path_; }
  void WriteLevel(uint16_t number, const Level& level);
  void WritePicture(const std::string& name, uint16_t width, uint16_t height,
                    const std::vector<uint8_t>& pixels);
  void Remove(const std::string& name);
  void MakeReadOnly(const std::string& name);

  // Runs zkgame headless on the script lines; returns its exit status.
  int Run(const std::vector<std::string>& script);
  const std::string& Output() const { return stdout_; }
  const std::string& Errors() const { return stderr_; }
  Dump ReadDump(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::string stdout_, stderr_;
};

// Script lines that dump the screen every `stepMs` for `totalMs`, into prefix000, prefix001...
std::vector<std::string> DumpEvery(const std::string& prefix, int stepMs, int totalMs);
std::string DumpName(const std::string& prefix, int index);

}  // namespace gametest
