// The game core as a new process of either program finds it: every variable zeroed (nil
// lists, false flags, zero numbers and settings), the core's counterpart of FreshMachine. A
// test that runs a program many times in one process puts this back before each run, since a
// run that ended with a run-time error inside the tick leaves the tick's state as it was at
// that moment (TickBusy still set, say), which a real process never sees again; the scenes and
// fixtures that start a level build on it.
// Header-only and without GoogleTest, so the fuzz targets and benchmarks can include it too.
#pragma once

#include "core/lists.h"
#include "core/state.h"

namespace machinetest {

inline void FreshGameCore() {
  PlayerBullets = Enemies = EnemyBullets = Explosions = nullptr;  // the heap goes with them
  ListCursor = nullptr;
  PlayerX = PlayerY = 0;
  EnemyDirX = EnemyDirY = 0;
  Lives = 0;
  LevelNumber = 0;
  PlayState = 0;
  LastKey = 0;
  FireHeld = PausePrefixOdd = Paused = TickBusy = false;
  MenuChoice = 0;
  GameSettings = GameSettingsRecord{};
  LevelSettings = LevelSettingsRecord{};
}

}  // namespace machinetest
