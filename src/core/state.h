// The game core's shared state: the settings record of zkrent.cfg, the per-level settings of
// a level file's header, the end code of the level being played and every variable that the
// main flow, the frame loop and the two interrupt handlers share. Also the one-time set-up
// InitGame and the small resets that level loading uses.
#pragma once

#include <cstdint>

#include "core/lists.h"
#include "formats/level_file.h"
#include "formats/settings_file.h"
#include "machine/runtime.h"

// ---- settings records -----------------------------------------------------------------
// GameSettingsRecord (zkrent.cfg, GameSettingsSize bytes) and LevelSettingsRecord (a level
// file's header, LevelSettingsSize bytes) are the file formats' own records.

// The file forms, byte for byte, through the formats' codecs; a value beyond the six-byte
// form ends the program with run-time error 205 as it is encoded.
void EncodeGameSettings(const GameSettingsRecord& settings, uint8_t bytes[GameSettingsSize]);
GameSettingsRecord DecodeGameSettings(const uint8_t bytes[GameSettingsSize]);
void EncodeLevelSettings(const LevelSettingsRecord& settings, uint8_t bytes[LevelSettingsSize]);
LevelSettingsRecord DecodeLevelSettings(const uint8_t bytes[LevelSettingsSize]);

// The defaults InitGame sets, taken from their six-byte forms so that memory holds exactly
// what a file would give (0.1 and 0.005 are not exact in either form).
GameSettingsRecord DefaultGameSettings();
LevelSettingsRecord DefaultLevelSettings();

extern GameSettingsRecord GameSettings;
extern LevelSettingsRecord LevelSettings;

// The settings fields go by their own names everywhere in the game code.
inline uint8_t& MoveLeftKey = GameSettings.MoveLeftKey;
inline uint8_t& MoveRightKey = GameSettings.MoveRightKey;
inline uint8_t& FireKey = GameSettings.FireKey;
inline Real& PlayerOffset = GameSettings.PlayerOffset;
inline Real& BulletOffset = GameSettings.BulletOffset;
inline Real& FrameDelay = GameSettings.FrameDelay;
inline uint16_t& RandomShoot = LevelSettings.RandomShoot;
inline Real& EnemyXOffset = LevelSettings.EnemyXOffset;
inline Real& EnemyYOffset = LevelSettings.EnemyYOffset;

// ---- end code of the level being played -----------------------------------------------
constexpr uint8_t PlayRunning = 0;
constexpr uint8_t PlayCleared = 1;
constexpr uint8_t PlayQuit = 2;
constexpr uint8_t PlayGameOver = 3;
constexpr uint8_t PlayAllDone = 4;

// ---- shared variables (all start zeroed) ------------------------------------------------
// The vectors and the exit procedure found at set-up (SavedKeyboardVector, SavedTickVector,
// SavedExitProc) live with the exit handling, which puts them back; see machine/exit.h.

extern Real PlayerX, PlayerY;     // top-left corner of the ship
extern int8_t EnemyDirX, EnemyDirY;  // +1 or -1
extern uint16_t Lives;
extern uint16_t LevelNumber;
extern uint8_t PlayState;
extern uint8_t LastKey;  // last tracked scan code (Esc, F1, movement keys' make and break)
extern bool FireHeld;
extern bool PausePrefixOdd;
extern bool Paused;
extern bool TickBusy;
extern GameObject* ListCursor;  // node a tick step is visiting
extern int8_t MenuChoice;       // title menu: 0 play, 1 credits, 2 quit

// ---- operations -----------------------------------------------------------------------
// Saves the vectors, installs the exit handler, seeds the random numbers, sets the defaults,
// reads zkrent.cfg, raises the timer to 127 Hz and sets the fastest key repeat.
void InitGame();
// Reads zkrent.cfg over GameSettings; returns the open result (0 = read). A short file is
// run-time error 100.
uint16_t LoadSettings();
// The move left, move right and fire keys as the program compares them now, one make code a
// byte from the lowest, for a host that presses them for a pad or a button.
uint32_t PlayKeysNow();
void ResetPlayer();     // ship to its start position, no ship's shots
void ResetFormation();  // no enemies or enemy shots, formation moving right and down

// A real as a screen coordinate: truncated toward zero (a value beyond 32 bits is run-time
// error 207), the low 16 bits taken as a signed coordinate.
inline int16_t ScreenCoord(Real value) { return int16_t(uint16_t(uint32_t(Trunc(value)))); }
