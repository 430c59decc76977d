// The check of a level or settings file brought in from outside. A level is its 14-byte
// header and whole 12-byte enemy records; zkrent.cfg is exactly its 21-byte record. Every
// number is decoded as the readers decode it and must lie where the game can play it: a
// position or step beyond what a screen coordinate holds ends the game with run-time error
// 207, shots that never leave the screen fill the heap (203), and explosions that never
// finish keep a level from ending.
#include "core/upload_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/level.h"
#include "core/state.h"
#include "machine/runtime.h"

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// "" when low <= value <= high, else the reason.
std::string Outside(const std::string& what, double value, double low, double high,
                    const char* why) {
  if (value >= low && value <= high) return "";
  return ": " + what + " is " + Number(value) + "; the game takes " + Number(low) + " to " +
         Number(high) + " (" + why + ")";
}

// "zklevel." and a number 0 to 65535 written without leading zeros.
bool IsLevelName(std::string_view name) {
  constexpr std::string_view prefix = "zklevel.";
  if (name.substr(0, prefix.size()) != prefix) return false;
  std::string_view digits = name.substr(prefix.size());
  if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return false;
  uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + uint32_t(c - '0');
  }
  return n <= 65535;
}

Real RealAt(const uint8_t* bytes) {
  Real48 value;
  std::memcpy(value.Bytes, bytes, 6);
  return DecodeReal48(value);
}

std::string CheckLevel(const uint8_t* bytes, size_t size) {
  if (size < LevelSettingsSize || (size - LevelSettingsSize) % EnemyRecordSize != 0)
    return " has " + std::to_string(size) + " bytes: a level has 14 and 12 more for each enemy";
  size_t enemies = (size - LevelSettingsSize) / EnemyRecordSize;
  if (enemies > MaxCheckedEnemies)
    return " has " + std::to_string(enemies) + " enemies: a level takes at most " +
           std::to_string(MaxCheckedEnemies);
  LevelSettingsRecord settings = DecodeLevelSettings(bytes);
  std::string no = Outside("Enemy X offset", settings.EnemyXOffset, -320, 320,
                           "a step of at most a screen's width a tick");
  if (no.empty())
    no = Outside("Enemy Y offset", settings.EnemyYOffset, -200, 200,
                 "a step of at most a screen's height a tick");
  for (size_t k = 0; no.empty() && k < enemies; k++) {
    const uint8_t* record = bytes + LevelSettingsSize + k * EnemyRecordSize;
    std::string which = "enemy " + std::to_string(k + 1) + "'s ";
    const char* why = "a position the screen's coordinates hold";
    no = Outside(which + "X", RealAt(record), -32768, 32767, why);
    if (no.empty()) no = Outside(which + "Y", RealAt(record + 6), -32768, 32767, why);
  }
  return no;
}

std::string CheckKey(const char* what, uint8_t scan) {
  if (scan >= 0x01 && scan <= 0x7F) return "";
  return ": " + std::string(what) + " is " + std::to_string(scan) +
         ", which no key sends (the keys are 1 to 127)";
}

std::string CheckSettings(const uint8_t* bytes, size_t size) {
  if (size != GameSettingsSize)
    return " has " + std::to_string(size) + " bytes: a settings file has 21";
  GameSettingsRecord s = DecodeGameSettings(bytes);
  std::string no = CheckKey("Move left key", s.MoveLeftKey);
  if (no.empty()) no = CheckKey("Move right key", s.MoveRightKey);
  if (no.empty()) no = CheckKey("Fire key", s.FireKey);
  if (no.empty())
    no = Outside("Player offset", s.PlayerOffset, 0, 320,
                 "a ship's step of at most a screen's width");
  if (no.empty())
    no = Outside("Bullet offset", s.BulletOffset, 0.01, 200,
                 "shots that never leave the screen fill the memory");
  if (no.empty())
    no = Outside("Frame delay", s.FrameDelay, 0.001, 1000,
                 "explosions that never finish keep a level from ending");
  return no;
}

}  // namespace

std::string CheckUpload(std::string_view name, const uint8_t* bytes, size_t size) {
  std::string no;
  if (name == "zkrent.cfg")
    no = CheckSettings(bytes, size);
  else if (IsLevelName(name))
    no = CheckLevel(bytes, size);
  else
    return std::string(name) +
           " is not a level or settings file: they are named zklevel.<number> (zklevel.1 ... "
           "zklevel.65535) or zkrent.cfg";
  return no.empty() ? no : std::string(name) + no;
}
