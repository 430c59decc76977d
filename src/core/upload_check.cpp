// The check of a level or settings file brought in from outside is the programs' own reading
// of it: a level's size must be its header and whole records (or the reader ends with
// run-time error 100) and its nodes must fit the heap (203); zkrent.cfg must hold the 21 bytes
// the programs read (100). Values are taken as the readers take them, unchecked, with one
// exception for the settings: a negative shot step or frame advance, which the editor's form
// lets through but which leaves the shots or the explosions running backwards for ever.
#include "core/upload_check.h"

#include <cstdio>

#include "core/lists.h"
#include "formats/level_file.h"
#include "formats/settings_file.h"
#include "machine/runtime.h"

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string CheckLevel(size_t size) {
  const LevelShape shape = ShapeOfLevel(size);
  if (!shape.Readable())
    return " has " + std::to_string(size) + " bytes: a level has " +
           std::to_string(LevelSettingsSize) + " and " + std::to_string(EnemyRecordSize) +
           " more for each enemy";
  if (shape.Enemies > MostReadableEnemies())
    return " has " + std::to_string(shape.Enemies) + " enemies: the game's memory holds at most " +
           std::to_string(MostReadableEnemies());
  return "";
}

std::string CheckSettings(const uint8_t* bytes, size_t size) {
  if (size < GameSettingsSize)
    return " has " + std::to_string(size) + " bytes: the programs read 21 from it";
  const GameSettingsRecord s = GameSettingsAt(bytes);
  if (s.BulletOffset < 0)
    return ": Bullet offset is " + Number(s.BulletOffset) +
           ", below 0: shots that move backwards never leave the screen and fill the memory";
  if (s.FrameDelay < 0)
    return ": Frame delay is " + Number(s.FrameDelay) +
           ", below 0: explosions that run backwards never finish, and no level ends";
  return "";
}

}  // namespace

uint64_t MostReadableEnemies() { return kHeapBudget / sizeof(GameObject); }

std::string CheckUpload(std::string_view name, const uint8_t* bytes, size_t size) {
  const bool settings = name == SettingsFileName;
  if (!settings && !LevelNumberOfName(name))
    return std::string(name) +
           " is not a level or settings file: they are named zklevel.<number> (zklevel.1 ... "
           "zklevel.65535) or zkrent.cfg";
  if (size > LargestFileTaken)
    return std::string(name) + " has " + std::to_string(size) +
           " bytes: no file of the game is larger than 1 MiB";
  const std::string no = settings ? CheckSettings(bytes, size) : CheckLevel(size);
  return no.empty() ? no : std::string(name) + no;
}
