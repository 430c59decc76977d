// Level loading: the set-up vectors are put in place while the disk is used, the previous
// level's nodes are freed, and the file's header and enemy records are read.
#include "core/level.h"

#include "core/lists.h"
#include "core/state.h"
#include "formats/level_file.h"
#include "machine/console.h"
#include "machine/exit.h"
#include "machine/hardware.h"
#include "machine/runtime.h"

uint8_t LoadLevel(uint16_t number, bool readSettings) {
  // Neither of the program's own handlers may run while the lists are rebuilt.
  pc::InterruptHandler keptKeyboard = nullptr, keptTick = nullptr;
  GetIntVec(0x09, keptKeyboard);
  GetIntVec(0x1C, keptTick);
  SetIntVec(0x09, SavedKeyboardVector);
  SetIntVec(0x1C, SavedTickVector);

  File levelFile;
  uint16_t result = OpenForReading(levelFile, LevelFileName(number));
  if (result != 0) {
    SetIntVec(0x09, keptKeyboard);
    SetIntVec(0x1C, keptTick);
    return uint8_t(result);
  }

  ClearPlayerBullets();
  ClearEnemyLists();
  ClearExplosions();
  ResetPlayer();
  ResetFormation();

  if (readSettings) {
    uint8_t header[LevelSettingsSize];
    BlockRead(levelFile, header, LevelSettingsSize);
    LevelSettings = DecodeLevelSettings(header);
  } else {
    // A file shorter than the header is then simply a level without enemies.
    Seek(levelFile, LevelSettingsSize);
  }

  // Each record is linked at the head as soon as it is reached: the last one leads the list.
  // A record cut short ends the program with run-time error 100 once its node is linked,
  // whether the file stops inside its X or its Y; nothing reads that node's position again.
  while (!Eof(levelFile)) {
    AddObject(Enemies);
    uint8_t record[EnemyRecordSize];
    BlockRead(levelFile, record, EnemyRecordSize);
    const EnemyStart enemy = EnemyRecordAt(record);
    Enemies->X = enemy.X;
    Enemies->Y = enemy.Y;
  }
  Close(levelFile);

  SetIntVec(0x09, keptKeyboard);
  SetIntVec(0x1C, keptTick);
  return 0;
}

void LinkEnemyRecords(const std::vector<uint8_t>& file) {
  pc::InterruptHandler keptKeyboard = nullptr, keptTick = nullptr;
  GetIntVec(0x09, keptKeyboard);
  GetIntVec(0x1C, keptTick);
  SetIntVec(0x09, SavedKeyboardVector);
  SetIntVec(0x1C, SavedTickVector);
  ClearEnemyLists();
  for (size_t at = LevelSettingsSize; at + EnemyRecordSize <= file.size(); at += EnemyRecordSize) {
    const EnemyStart enemy = EnemyRecordAt(file.data() + at);
    AddObject(Enemies);
    Enemies->X = enemy.X;
    Enemies->Y = enemy.Y;
  }
  SetIntVec(0x09, keptKeyboard);
  SetIntVec(0x1C, keptTick);
}
