// What a new process of either program starts with: every game-core variable zeroed (nil
// lists, false flags, zero numbers and settings). A test that runs a program many times in one
// process puts this back before each run, since a run that ended with a run-time error inside
// the tick leaves the tick's state as it was at that moment (TickBusy still set, say), which a
// real process never sees again.
#pragma once

#include "core/lists.h"
#include "core/state.h"
#include "machine/runtime.h"

namespace soak {

inline void ZeroGameCore() {
  PlayerBullets = Enemies = EnemyBullets = Explosions = nullptr;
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
  RandSeed = 0;
}

}  // namespace soak
