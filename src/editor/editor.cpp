// The editor's main flow and key map. Every command is one key read through the runtime's
// key queue; the field is redrawn only when no key is waiting, so the repeats of a held
// arrow key are all applied before the next picture.
#include "editor/editor.h"

#include "core/described.h"
#include "core/gameloop.h"
#include "core/level.h"
#include "core/state.h"
#include "editor/edit_state.h"
#include "editor/forms.h"
#include "editor/levelfile.h"
#include "editor/safe_file.h"
#include "editor/screens.h"
#include "machine/console.h"
#include "machine/fatal.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

#include <string>
#include <vector>

const char* const TitleLine = "Level Editor v1.0 (22 Feb. 1999)";

namespace {

constexpr char KeyEsc = 0x1B;
constexpr char KeyEnter = 0x0D;

// Second codes of the keys without a character.
constexpr uint8_t ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B,
                  ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51,
                  ScanIns = 0x52, ScanDel = 0x53;
constexpr uint8_t ScanF1 = 0x3B, ScanF2 = 0x3C, ScanF3 = 0x3D, ScanF4 = 0x3E, ScanF5 = 0x3F,
                  ScanF6 = 0x40;

// The cursor and editing keys mark the level as changed even when the enemy cannot move:
// a key at the border still counts as an edit.
bool IsEditingKey(uint8_t scan) {
  switch (scan) {
    case ScanHome: case ScanUp: case ScanPgUp: case ScanLeft: case ScanRight:
    case ScanEnd: case ScanDown: case ScanPgDn: case ScanIns: case ScanDel:
      return true;
    default:
      return false;
  }
}

void CopyEnemy(GameObject* enemy) {
  AddObject(Enemies);
  Enemies->X = enemy->X;
  Enemies->Y = enemy->Y;
  SelectedEnemy = Enemies;
}

void EraseEnemy(GameObject* enemy) {
  if (enemy == Enemies && enemy->Next == nullptr) return;  // the last one stays
  GameObject* before = enemy->Next == nullptr ? enemy->Prev : nullptr;
  SelectedEnemy = enemy;
  UnlinkObject(SelectedEnemy, Enemies);
  if (SelectedEnemy == nullptr) SelectedEnemy = before;  // the tail went: select its neighbour
}

void HandleExtendedKey(uint8_t scan, GameObject* enemy) {
  if (IsEditingKey(scan)) LevelModified = true;
  // Bounds are integers converted to reals, so the sprite's right column stays at most 319
  // and its bottom row at most 199.
  const Real w = EnemySprite.Width;
  const Real h = EnemySprite.Height;
  switch (scan) {
    case ScanPgUp: enemy->Y = 0; break;
    case ScanPgDn: enemy->Y = Real(200 - int32_t(EnemySprite.Height)); break;
    case ScanHome: enemy->X = 0; break;
    case ScanEnd: enemy->X = Real(320 - int32_t(EnemySprite.Width)); break;
    // Up from a fractional Y below 1 goes to a negative Y and then stops, as the levels of
    // the time expect (the comparison is with 0, not with 1).
    case ScanUp: if (enemy->Y > 0) enemy->Y = enemy->Y - 1; break;
    case ScanDown: if ((h + enemy->Y) - 1 < 199) enemy->Y = enemy->Y + 1; break;
    case ScanLeft: if (enemy->X > 0) enemy->X = enemy->X - 1; break;
    case ScanRight: if ((w + enemy->X) - 1 < 319) enemy->X = enemy->X + 1; break;
    case ScanF1: ShowEditorHelp(); break;
    case ScanF2:
      if (AskSaveLevel()) {
        ClearEnemyLists();
        NewLevel();
      }
      break;
    case ScanF3: EditGameSettings(); break;
    case ScanF4: EditLevelSettings(); break;
    case ScanF5:
      if (AskSaveLevel()) OpenLevelForm();
      break;
    case ScanF6: SaveLevelForm(); break;
    case ScanDel: EraseEnemy(enemy); break;
    case ScanIns: CopyEnemy(enemy); break;
    default: break;
  }
}

void QuitEditor() {
  if (!AskSaveLevel()) return;
  if (SettingsModified) {
    char answer = ShowMessage("SAVE SETTINGS?");
    if (answer == KeyEsc) return;  // back to editing; a level saved just now stays saved
    if (answer == 'Y' || answer == KeyEnter) {
      if (SaveSettings() != 0) ShowMessage("ERROR! CAN'T SAVE SETTINGS!");
    }
  }
  FatalExit(TitleLine, 0);
}

}  // namespace

void NewLevel() {
  LevelModified = false;
  LevelNumber = 0;
  AddObject(Enemies);
  Enemies->X = 0;
  Enemies->Y = 0;
  SelectedEnemy = Enemies;
}

bool AskSaveLevel() {
  if (!LevelModified) return true;
  char answer = ShowMessage("SAVE LEVEL?");
  if (answer == 'Y' || answer == KeyEnter) {
    SaveLevelForm();  // the caller goes on also when nothing was saved
    return true;
  }
  return answer != KeyEsc;
}

namespace {

// A play-test that cannot go on says why in text mode, waits for a key so that the line can
// be read, and goes back to editing.
void PlayTestFailed(const std::string& message) {
  SetVideoMode(3);
  WriteLn(message);
  if (ReadKey() == 0) ReadKey();  // a function key is taken whole
  SetVideoMode(0x13);
  ApplyPalette();
}

void KeepEnemies() {
  KeptEnemies.clear();
  for (GameObject* node = Enemies; node != nullptr; node = node->Next) KeptEnemies.push_back(*node);
}

void RestoreEnemies() {
  ClearEnemyLists();
  for (auto kept = KeptEnemies.rbegin(); kept != KeptEnemies.rend(); ++kept) {
    AddObject(Enemies);  // each at the head: the last one added leads, as before
    Enemies->X = kept->X;
    Enemies->Y = kept->Y;
  }
  KeptEnemies.clear();
}

}  // namespace

void PlayTest() {
  const uint32_t selected = EnemyIndex(SelectedEnemy);
  Lives = 3;
  ResetPlayer();
  // Level 0 is the scratch file. One write and read-back reverses the list (the writer
  // starts at the head, the reader links each record at the head); the second restores it.
  // A scratch file that cannot be written or read would leave the level to whatever the
  // file holds, or end the editor with the level lost: the play-test is then not played,
  // and the level, its selection and MODIFIED stay as they are.
  const std::string cantLoad = "Can't load zklevel." + IntToText(LevelNumber) + " level!";
  KeepEnemies();
  // Another editor may write zklevel.0 between this one's write and its read-back: each
  // read-back is followed by the enemies of the bytes this editor wrote, the very list its
  // own file read back gives, so the level never becomes another editor's.
  std::vector<uint8_t> written;
  auto write = [&written] {
    if (WriteLevel(ScratchLevelNumber) != 0) return false;
    written = LastSafeWrite();
    return true;
  };
  auto readBack = [&written] {
    if (LoadLevel(ScratchLevelNumber, false) != 0) return false;
    LinkEnemyRecords(written);
    return true;
  };
  const char* failure = nullptr;
  if (!write()) {
    failure = "Error! Can't save level";
  } else if (!readBack()) {
    failure = cantLoad.c_str();
  } else if (!write()) {
    failure = "Error! Can't save level";
  } else if (!readBack()) {
    failure = cantLoad.c_str();
  } else {
    PlayLevel();
    // The number shown is the editor's own level, not the scratch file's 0.
    if (!readBack()) failure = cantLoad.c_str();
  }
  if (failure != nullptr) {
    RestoreEnemies();
    EnsureOneEnemy();
    SelectedEnemy = EnemyAt(selected);
    PlayTestFailed(failure);
    return;
  }
  KeptEnemies.clear();
  EnsureOneEnemy();
  SelectedEnemy = EnemyAt(selected);
}

void HandleEditorKey() {
  const uint8_t code = uint8_t(ReadKey());
  GameObject* enemy = SelectedEnemy;
  switch (code) {
    case uint8_t(KeyEsc): QuitEditor(); break;
    case uint8_t(KeyEnter): PlayTest(); break;
    case '+':
      if (enemy->Next != nullptr) SelectedEnemy = enemy->Next;
      break;
    case '-':
      // The head's Prev is never maintained, so the head is the end of the way back.
      if (enemy != Enemies) SelectedEnemy = enemy->Prev;
      break;
    case 0: HandleExtendedKey(uint8_t(ReadKey()), enemy); break;
    default: break;
  }
}

void RunEditor() {
  InitGame();
  ResetFormation();
  ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  SetVideoMode(0x13);
  LoadFont();
  LoadBackground();
  LoadGameSprites();
  ApplyPalette();
  NewLevel();
  for (;;) {
    if (KeyPressed()) {
      HandleEditorKey();
    } else {
      CopyFrame(BackgroundImage, ScreenBuffer);
      DrawEditorScreen();
      CopyFrame(ScreenBuffer, VisibleScreen);
    }
  }
}
