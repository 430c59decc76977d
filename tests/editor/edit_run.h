// Runs the built zkedit headless in a scratch folder of its own: the test writes small
// fixture pictures, levels and settings there, a script of keys and dumps, and reads back the
// exit code, the console's last words, the files the editor wrote and the screens it dumped.
// The fixture font draws each glyph as a solid 8x8 block in colour (glyph + 1), so the text
// on a dumped graphics screen can be read back cell by cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace edittest {

constexpr uint8_t BackgroundColour = 100;
constexpr uint8_t EnemyColour = 60;
constexpr uint16_t EnemySide = 16;
constexpr uint16_t FixtureFontSize = 8;

// 64000 bytes of VGA memory followed by the 768 bytes of the DAC.
struct Dump {
  std::vector<uint8_t> Bytes;
  uint8_t Pixel(int x, int y) const { return Bytes[size_t(y) * 320 + size_t(x)]; }
};

// The text drawn with the fixture font in the cell row whose top is pixel row y, from the
// leftmost glyph on (glyphless cells as blanks, trailing blanks dropped); startX gets the
// column of the first glyph, -1 when there is none.
std::string ReadText(const Dump& dump, int y, int* startX = nullptr);
inline std::string StatusLine(const Dump& dump) { return ReadText(dump, 200 - 8); }
inline std::string CentreText(const Dump& dump) { return ReadText(dump, (199 - 8) / 2); }

struct Enemy {
  double X, Y;
  bool operator==(const Enemy& other) const { return X == other.X && Y == other.Y; }
};
struct Level {
  uint16_t RandomShoot = 800;
  double EnemyXOffset = 0.8, EnemyYOffset = 0.005;
  std::vector<Enemy> Enemies;  // in file order
};

// The bytes of a level file, and a level file read back.
std::vector<uint8_t> LevelBytes(const Level& level);
Level ParseLevel(const std::vector<uint8_t>& bytes);
// A level whose list, from head to tail, is `list`: the editor saves it reversed.
Level SavedList(const std::vector<Enemy>& list);

class EditFolder {
 public:
  EditFolder();   // a fresh scratch folder holding every fixture picture
  ~EditFolder();  // removes it
  const std::filesystem::path& Path() const { return path_; }
  void WriteLevel(uint16_t number, const Level& level);
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void MakeReadOnly(const std::string& name);
  // The folder's file names, sorted (the fixtures and the script's own files left out).
  std::vector<std::string> WrittenFiles() const;

  // Runs zkedit headless on the script lines; returns its exit status. shellPrefix runs in
  // the same shell just before it (to set limits, say).
  int Run(const std::vector<std::string>& script, const std::string& shellPrefix = "");
  const std::string& Output() const { return stdout_; }
  const std::string& Errors() const { return stderr_; }
  Dump ReadDump(const std::string& name) const;
  // A `screen` dump: 25 lines, trailing blanks removed.
  std::vector<std::string> ReadScreen(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::string stdout_, stderr_;
};

// Script lines that answer the save form with a number (F6, the number, Enter).
std::vector<std::string> SaveAs(const std::string& number);
std::vector<std::string> OpenNumber(const std::string& number);
// Joins script pieces.
std::vector<std::string> Script(std::initializer_list<std::vector<std::string>> pieces);
// One `tap` line per key name.
std::vector<std::string> Taps(std::initializer_list<const char*> keys);

}  // namespace edittest
