// The shared variables of the game core, the two settings records with their file forms, and
// the one-time set-up with its defaults and the settings file.
#include "core/state.h"

#include <cstring>
#include <initializer_list>

#include "machine/exit.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"

GameSettingsRecord GameSettings;
LevelSettingsRecord LevelSettings;
Real PlayerX = 0, PlayerY = 0;
int8_t EnemyDirX = 0, EnemyDirY = 0;
uint16_t Lives = 0;
uint16_t LevelNumber = 0;
uint8_t PlayState = 0;
uint8_t LastKey = 0;
bool FireHeld = false;
bool PausePrefixOdd = false;
bool Paused = false;
bool TickBusy = false;
GameObject* ListCursor = nullptr;
int8_t MenuChoice = 0;

namespace {

Real RealOf(std::initializer_list<uint8_t> bytes) {
  Real48 value;
  std::memcpy(value.Bytes, bytes.begin(), 6);
  return DecodeReal48(value);
}

}  // namespace

void EncodeGameSettings(const GameSettingsRecord& settings, uint8_t bytes[GameSettingsSize]) {
  if (!PutGameSettings(settings, bytes)) RunError(205);
}

GameSettingsRecord DecodeGameSettings(const uint8_t bytes[GameSettingsSize]) {
  return GameSettingsAt(bytes);
}

void EncodeLevelSettings(const LevelSettingsRecord& settings, uint8_t bytes[LevelSettingsSize]) {
  if (!PutLevelSettings(settings, bytes)) RunError(205);
}

LevelSettingsRecord DecodeLevelSettings(const uint8_t bytes[LevelSettingsSize]) {
  return LevelSettingsAt(bytes);
}

GameSettingsRecord DefaultGameSettings() {
  GameSettingsRecord settings;
  settings.MoveLeftKey = 0x4B;   // cursor left
  settings.MoveRightKey = 0x4D;  // cursor right
  settings.FireKey = 0x1D;       // Ctrl
  settings.PlayerOffset = RealOf({0x81, 0x00, 0x00, 0x00, 0x00, 0x00});  // 1.0
  settings.BulletOffset = RealOf({0x81, 0x00, 0x00, 0x00, 0x00, 0x00});  // 1.0
  settings.FrameDelay = RealOf({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C});    // 0.1
  return settings;
}

LevelSettingsRecord DefaultLevelSettings() {
  LevelSettingsRecord settings;
  settings.RandomShoot = 800;
  settings.EnemyXOffset = RealOf({0x80, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C});  // 0.8
  settings.EnemyYOffset = RealOf({0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23});  // 0.005
  return settings;
}

void InitGame() {
  InstallExitHandler();  // from here on every way out puts the machine back
  FreeObjectsProc = ClearObjectLists;  // and frees the lists with the pictures
  Randomize();
  GameSettings = DefaultGameSettings();
  LevelSettings = DefaultLevelSettings();
  LoadSettings();  // a missing or unopenable file keeps the defaults
  SetTimerRate(TimerRate);
  SetTypematicRate(0, 0);  // shortest delay, fastest repeat
}

uint16_t LoadSettings() {
  File settingsFile;
  uint16_t result = OpenForReading(settingsFile, "zkrent.cfg");
  if (result != 0) return result;
  // A file shorter than the record is run-time error 100; bytes past it are never read.
  uint8_t bytes[GameSettingsSize];
  BlockRead(settingsFile, bytes, GameSettingsSize);
  Close(settingsFile);
  GameSettings = DecodeGameSettings(bytes);
  return 0;
}

uint32_t PlayKeysNow() {
  return uint32_t(GameSettings.MoveLeftKey) | uint32_t(GameSettings.MoveRightKey) << 8 |
         uint32_t(GameSettings.FireKey) << 16;
}

void ResetPlayer() {
  // Sizes are unsigned 16-bit: the differences wrap and are halved with a logical shift.
  PlayerX = Real(uint16_t(319 - PlayerSprite.Width) >> 1);
  PlayerY = Real(uint16_t(199 - PlayerSprite.Height));
  PlayerBullets = nullptr;
}

void ResetFormation() {
  Enemies = nullptr;
  EnemyBullets = nullptr;
  EnemyDirX = 1;
  EnemyDirY = 1;
}
