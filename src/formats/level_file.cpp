// The level file format of level_file.h.
#include "formats/level_file.h"

#include "formats/real48.h"

// Converts between a level file's bytes and the structs that hold a level, and between a level's
// number and its file name. DecodeLevel and EncodeLevel walk the same layout, header first and
// then records back to back, through the small At and Put functions, which check no bounds: the
// caller provides the whole header or record. The file stores no enemy count, so ShapeOfLevel
// works it out from the size, and DecodeLevel asks it before touching a byte.
LevelSettingsRecord LevelSettingsAt(const uint8_t* bytes) {
  LevelSettingsRecord settings;
  settings.RandomShoot = uint16_t(bytes[0] | (bytes[1] << 8));
  settings.EnemyXOffset = Real48At(bytes + 2);
  settings.EnemyYOffset = Real48At(bytes + 8);
  return settings;
}

bool PutLevelSettings(const LevelSettingsRecord& settings, uint8_t* bytes) {
  bytes[0] = uint8_t(settings.RandomShoot & 0xFF);
  bytes[1] = uint8_t(settings.RandomShoot >> 8);
  bool ok = PutReal48(settings.EnemyXOffset, bytes + 2);
  // The call stands before `&& ok` so that the second real is written even when the first did not
  // fit.
  return PutReal48(settings.EnemyYOffset, bytes + 8) && ok;
}

EnemyStart EnemyRecordAt(const uint8_t* record) {
  return EnemyStart{Real48At(record), Real48At(record + 6)};
}

bool PutEnemyRecord(const EnemyStart& enemy, uint8_t* record) {
  bool ok = PutReal48(enemy.X, record);
  return PutReal48(enemy.Y, record + 6) && ok;
}

LevelShape ShapeOfLevel(uint64_t size) {
  LevelShape shape;
  shape.WholeHeader = size >= LevelSettingsSize;
  // Without this return the unsigned subtraction below would wrap for a short file and give a huge
  // count.
  if (!shape.WholeHeader) return shape;
  shape.Enemies = (size - LevelSettingsSize) / EnemyRecordSize;
  // 40 bytes leave 26 after the header: two enemies and 2 bytes over, so Partial. Exactly 14 bytes
  // is a readable level with no enemies.
  shape.Partial = (size - LevelSettingsSize) % EnemyRecordSize != 0;
  return shape;
}

uint64_t LevelFileSize(uint64_t enemies) { return LevelSettingsSize + enemies * EnemyRecordSize; }

bool EncodeLevel(const LevelFile& level, std::vector<uint8_t>& out) {
  // Sized in full before any pointer into it is taken, so `record` stays valid. A false result
  // still leaves `out` at this length.
  out.assign(LevelFileSize(level.Enemies.size()), 0);
  bool ok = PutLevelSettings(level.Settings, out.data());
  uint8_t* record = out.data() + LevelSettingsSize;
  for (const EnemyStart& enemy : level.Enemies) {
    ok = PutEnemyRecord(enemy, record) && ok;
    record += EnemyRecordSize;
  }
  return ok;
}

std::optional<LevelFile> DecodeLevel(const uint8_t* bytes, size_t size, std::string* why) {
  const LevelShape shape = ShapeOfLevel(size);
  if (!shape.Readable()) {
    if (why)
      *why = "it has " + std::to_string(size) + " bytes: a level has " +
             std::to_string(LevelSettingsSize) + " and " + std::to_string(EnemyRecordSize) +
             " more for each enemy";
    return std::nullopt;
  }
  LevelFile level;
  level.Settings = LevelSettingsAt(bytes);
  level.Enemies.reserve(shape.Enemies);
  for (uint64_t k = 0; k < shape.Enemies; ++k)
    level.Enemies.push_back(EnemyRecordAt(bytes + LevelSettingsSize + k * EnemyRecordSize));
  return level;
}

std::string LevelFileName(uint16_t number) {
  return std::string(LevelNamePrefix) + std::to_string(number);
}

std::optional<uint16_t> LevelNumberOfName(std::string_view name) {
  if (name.substr(0, LevelNamePrefix.size()) != LevelNamePrefix) return std::nullopt;
  std::string_view digits = name.substr(LevelNamePrefix.size());
  // At most five digits keep `n` within 99999, so it cannot overflow before the range check. "0"
  // passes, "07" does not.
  if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + uint32_t(c - '0');
  }
  if (n > HighestLevelNumber) return std::nullopt;
  return uint16_t(n);
}
