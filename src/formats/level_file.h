// Level files zklevel.<n>: the 14-byte header (the level's fire chance and the formation's
// steps), then one 12-byte record per enemy (X, Y as six-byte reals) to the end of the file.
// No magic, no count: the number of enemies is the file's size. The one definition of the
// format: the programs' reader and writer, the art tool, the check of a file brought in and
// the pages all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr uint16_t LevelSettingsSize = 14;  // bytes of a level file's header
constexpr uint16_t EnemyRecordSize = 12;
// "zklevel." and the number in decimal, no padding; the number is 16 bits.
constexpr std::string_view LevelNamePrefix = "zklevel.";
constexpr uint32_t HighestLevelNumber = 65535;

// The header, as the game holds it.
struct LevelSettingsRecord {
  uint16_t RandomShoot = 0;  // an enemy fires when Random(RandomShoot) is 0
  double EnemyXOffset = 0;   // formation step per tick, times EnemyDirX
  double EnemyYOffset = 0;   // formation step per tick, times EnemyDirY
};

// The top-left corner an enemy starts at, in screen pixels.
struct EnemyStart {
  double X = 0, Y = 0;
  bool operator==(const EnemyStart&) const = default;
};

// A little-endian word, then two six-byte reals. Decoding and encoding again gives the same
// bytes. Put* return false when a value is beyond the six-byte form (the programs end with
// run-time error 205 then).
LevelSettingsRecord LevelSettingsAt(const uint8_t* bytes);
bool PutLevelSettings(const LevelSettingsRecord& settings, uint8_t* bytes);
EnemyStart EnemyRecordAt(const uint8_t* record);
bool PutEnemyRecord(const EnemyStart& enemy, uint8_t* record);

// What the programs' reader makes of a file of `size` bytes: it reads the header, then one
// record at a time while the file goes on. A file shorter than the header, or one that ends
// inside a record, ends the reader with run-time error 100 (the enemies before the partial
// record are read first).
struct LevelShape {
  bool WholeHeader = false;
  uint64_t Enemies = 0;   // whole records
  bool Partial = false;   // bytes left after the last whole record
  bool Readable() const { return WholeHeader && !Partial; }
};
LevelShape ShapeOfLevel(uint64_t size);
uint64_t LevelFileSize(uint64_t enemies);

// A whole level, its enemies in file order (the reader links each at the head of its list,
// so the last of them leads the list in the game).
struct LevelFile {
  LevelSettingsRecord Settings;
  std::vector<EnemyStart> Enemies;
};
// The file's bytes; false when a value is beyond the six-byte form.
bool EncodeLevel(const LevelFile& level, std::vector<uint8_t>& out);
// The level a readable file holds; nothing when the reader would end with run-time error 100
// (`why` then says so in words a player reads).
std::optional<LevelFile> DecodeLevel(const uint8_t* bytes, size_t size, std::string* why = nullptr);

// "zklevel." and the number, and back: a number 0 to 65535 written without leading zeros.
std::string LevelFileName(uint16_t number);
std::optional<uint16_t> LevelNumberOfName(std::string_view name);
