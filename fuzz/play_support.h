// Playing a level inside a fuzz target: small sprites held outside the emulated heap, and a
// few hundred ticks of the game's simulation with the frame drawn between them, the ship
// moving both ways and firing. Whatever the level or the settings hold, this ends normally
// or with one of the arithmetic or heap errors of the runtime.
#pragma once

#include <vector>

#include "core/gameloop.h"
#include "core/lists.h"
#include "core/state.h"
#include "core/tick.h"
#include "fuzz_support.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "tests/support/game_scene.h"

namespace fuzz {

using scene::MakeSprites;

// A fresh game state with the same seed for every input, so a finding replays the same.
inline void ForgetState() {
  scene::FreshGameState();
  RandSeed = 12345;
}

// The ship goes right, then left, firing all the while.
inline void PlayTicks(int ticks) {
  FireHeld = true;
  for (int t = 0; t < ticks && PlayState == PlayRunning; ++t) {
    LastKey = (t / 64) % 2 ? MoveLeftKey : MoveRightKey;
    RunTickSteps();
    if (t % 4 == 0) DrawGameFrame();
  }
}

// Codes a played level may end with: none, heap overflow (a flood of shots), a real beyond
// the six-byte range, a position beyond the 32-bit range.
inline bool PlayEndAllowed(int code, bool runTimeError) {
  if (code == 0) return !runTimeError;
  return runTimeError && (code == 203 || code == 205 || code == 207);
}

// Plays the loaded level with `program`, checks that it ended as a level may, and that
// emptying the lists then gives the heap back to `heapBefore`: whatever happened in play, no
// node is lost.
inline void PlayAndGiveBack(void (*program)(), uint32_t heapBefore) {
  Outcome played = Run(program);
  ZK_FUZZ_CHECK(PlayEndAllowed(played.Code, played.RunTimeError));
  ClearPlayerBullets();
  ClearEnemyLists();
  ClearExplosions();
  ZK_FUZZ_CHECK(MemAvail() == heapBefore);
}

}  // namespace fuzz
