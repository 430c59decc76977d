// Opening and saving levels. The reader links every record at the head of the list, so a
// file written once from the head and read back holds the list reversed; the save form
// therefore writes and reads back twice, leaving a file that opens to the order it had.
#include "editor/levelfile.h"

#include "core/level.h"
#include "core/state.h"
#include "editor/editor.h"
#include "editor/forms.h"
#include "editor/safe_file.h"
#include "machine/console.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/replace_file.h"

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
    const Real48 x = EncodeReal48(enemy->X);
    const Real48 y = EncodeReal48(enemy->Y);
    SafeWrite(x.Bytes, sizeof x.Bytes);
    SafeWrite(y.Bytes, sizeof y.Bytes);
  }
  return FinishSafeWrite() == 0 ? 0 : 3;
}

std::string WriteUnsavedLevel() {
  if (!LevelModified) return std::string();
  // What the save form would leave: its second write is of the list read back once, so the
  // records run from the tail to the head.
  std::vector<uint8_t> bytes(LevelSettingsSize);
  EncodeLevelSettings(LevelSettings, bytes.data());
  std::vector<const GameObject*> list;
  for (const GameObject* enemy = Enemies; enemy != nullptr; enemy = enemy->Next) list.push_back(enemy);
  for (auto enemy = list.rbegin(); enemy != list.rend(); ++enemy) {
    for (Real value : {(*enemy)->X, (*enemy)->Y}) {
      const Real48 packed = EncodeReal48(value);
      bytes.insert(bytes.end(), packed.Bytes, packed.Bytes + sizeof packed.Bytes);
    }
  }
  const std::string path = pc::DosWritePath(UnsavedLevelFileName(LevelNumber));
  if (int error = pc::ReplaceFileWhole(path, bytes.data(), bytes.size()))
    return "the modified level could not be kept in " + path + ": " + std::strerror(error);
  return "the modified level was kept in " + path;
}

std::string UnsavedLevelFileName(uint16_t n) { return LevelFileName(n) + ".save"; }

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
    if (WriteLevel(n) != 0) {
      WriteLn("Error! Can't save level");
      WaitForAnyKey();  // so that the line can be read before the screen changes
      BackToGraphics();
      return;
    }
    LevelModified = false;
    const uint32_t selected = EnemyIndex(SelectedEnemy);
    LoadLevel(n, false);
    WriteLevel(n);
    LoadLevel(n, false);
    EnsureOneEnemy();
    SelectedEnemy = EnemyAt(selected);
    break;
  }
  LevelNumber = n;
  BackToGraphics();
}
