// Opening and saving levels. The reader links every record at the head of the list, so a
// file written from the head and read back holds the list reversed; the save form writes the
// level from the tail, the order a write, a read-back and a second write have always left,
// so the file opens to the order it had, and it does so in one write.
#include "editor/levelfile.h"

#include "core/level.h"
#include "core/state.h"
#include "editor/edit_state.h"
#include "editor/forms.h"
#include "editor/safe_file.h"
#include "formats/level_file.h"
#include "machine/console.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char KeyEnter = 0x0D;

void BackToGraphics() {
  SetVideoMode(0x13);
  ApplyPalette();
}

// Waits for one key, taking a function key whole so that nothing is left queued.
void WaitForAnyKey() {
  if (ReadKey() == 0) ReadKey();
}

}  // namespace

uint16_t WriteLevel(uint16_t n) {
  if (BeginSafeWrite(LevelFileName(n)) != 0) return 3;  // whatever the error was
  uint8_t header[LevelSettingsSize];
  EncodeLevelSettings(LevelSettings, header);
  SafeWrite(header, LevelSettingsSize);
  for (GameObject* enemy = Enemies; enemy != nullptr; enemy = enemy->Next) {
    uint8_t record[EnemyRecordSize];
    if (!PutEnemyRecord({enemy->X, enemy->Y}, record)) RunError(205);  // beyond a six-byte real
    SafeWrite(record, EnemyRecordSize);
  }
  return FinishSafeWrite() == 0 ? 0 : 3;
}

namespace {

// The level as the save form leaves it in its file: the header, then the enemies from the
// tail to the head (the form's second write is of the list read back once, reversed).
std::vector<uint8_t> SavedLevelBytes() {
  LevelFile level{LevelSettings, {}};
  // During a play-test the list is the game's, shot at: the level is the copy kept before.
  std::vector<const GameObject*> list;
  if (!KeptEnemies.empty()) {
    for (const GameObject& enemy : KeptEnemies) list.push_back(&enemy);
  } else {
    for (const GameObject* enemy = Enemies; enemy != nullptr; enemy = enemy->Next) list.push_back(enemy);
  }
  for (auto enemy = list.rbegin(); enemy != list.rend(); ++enemy)
    level.Enemies.push_back({(*enemy)->X, (*enemy)->Y});
  std::vector<uint8_t> bytes;
  if (!EncodeLevel(level, bytes)) RunError(205);  // a value beyond a six-byte real
  return bytes;
}

// The save form's file in one write: the file holds the old level or the new one, never
// the list in its first order on the way, and never what another editor saved meanwhile
// read back into this one. 0 written, 3 not.
uint16_t WriteSavedLevel(uint16_t n) {
  if (BeginSafeWrite(LevelFileName(n)) != 0) return 3;
  const std::vector<uint8_t> bytes = SavedLevelBytes();
  for (size_t at = 0; at < bytes.size(); at += 0x8000)
    SafeWrite(bytes.data() + at, uint16_t(std::min<size_t>(0x8000, bytes.size() - at)));
  return FinishSafeWrite() == 0 ? 0 : 3;
}

// What reading the saved file back twice made of the level in memory, without reading it:
// the same enemies in the same order, each position as the file holds it, and the shots,
// explosions, ship and formation started afresh.
void AsIfReadBack() {
  for (GameObject* enemy = Enemies; enemy != nullptr; enemy = enemy->Next) {
    uint8_t record[EnemyRecordSize];
    if (!PutEnemyRecord({enemy->X, enemy->Y}, record)) RunError(205);  // beyond a six-byte real
    const EnemyStart kept = EnemyRecordAt(record);
    enemy->X = kept.X;
    enemy->Y = kept.Y;
  }
  ClearPlayerBullets();
  ClearExplosions();
  ResetPlayer();
  // The formation's start; its enemies are these, and no enemy shot is left while editing.
  EnemyDirX = 1;
  EnemyDirY = 1;
}

}  // namespace

std::string WriteUnsavedLevel() {
  if (!LevelModified) return std::string();
  return KeepInRescueFile(LevelFileName(LevelNumber), SavedLevelBytes(), "the modified level");
}

void OpenLevelForm() {
  SetVideoMode(3);
  WriteLn("- LOAD -");
  for (;;) {
    uint16_t n = LevelNumber;  // a failed number is not offered again
    bool entered = false;
    if (!EditNumberField(n, entered, "Level")) break;
    if (LoadLevel(n, true) != 0) {
      WriteLn("Error: Can not load level!");
      continue;
    }
    LevelNumber = n;
    LevelModified = false;
    EnsureOneEnemy();
    SelectedEnemy = Enemies;  // the file's last record
    break;
  }
  BackToGraphics();
}

void SaveLevelForm() {
  SetVideoMode(3);
  WriteLn("- SAVE -");
  uint16_t n;
  for (;;) {
    n = LevelNumber;
    bool entered = false;
    if (!EditNumberField(n, entered, "Level")) break;
    // Asked whenever the file exists, also for the number the level came from. A file that
    // exists but does not open (read-only) is not asked about; the write then decides.
    File existing;
    if (OpenForReading(existing, LevelFileName(n)) == 0) {
      Close(existing);
      Write("Level exists! Overwrite?");
      // Kept as it always was: a cursor or function key counts as no, and its second code
      // stays queued for the next prompt.
      const char answer = UpCase(ReadKey());
      if (answer != KeyEnter && answer != 'Y') {
        WriteLn("No");
        continue;
      }
    }
    if (WriteSavedLevel(n) != 0) {
      WriteLn("Error! Can't save level");
      WaitForAnyKey();  // so that the line can be read before the screen changes
      BackToGraphics();
      return;
    }
    LevelModified = false;
    AsIfReadBack();
    break;
  }
  LevelNumber = n;
  BackToGraphics();
}
