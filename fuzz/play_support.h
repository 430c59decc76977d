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
#include "machine/frames.h"
#include "machine/pcx.h"

namespace fuzz {

inline void MakeSprites() {
  static std::vector<uint8_t> background, screen, font, enemy, enemyBullet, player, playerBullet,
      explosion;
  auto solid = [](std::vector<uint8_t>& storage, uint16_t w, uint16_t h, uint8_t colour) {
    storage.assign(size_t(w) * h, colour);
    return Sprite{w, h, storage.data()};
  };
  background.assign(FrameSize, 100);
  screen.assign(FrameSize, 0);
  BackgroundImage = background.data();
  ScreenBuffer = screen.data();
  PlayerSprite = solid(player, 20, 16, 62);
  PlayerBulletSprite = solid(playerBullet, 2, 4, 63);
  EnemySprite = solid(enemy, 16, 16, 60);
  EnemyBulletSprite = solid(enemyBullet, 2, 4, 61);
  ExplosionSprite = solid(explosion, 16, 96, 64);
  FontSprite = solid(font, 8, 8 * 48, 1);
}

inline void ForgetState() {
  PlayerBullets = Enemies = EnemyBullets = Explosions = nullptr;
  ListCursor = nullptr;
  PlayerX = PlayerY = 0;
  EnemyDirX = EnemyDirY = 1;
  Lives = 3;
  LevelNumber = 1;
  PlayState = PlayRunning;
  LastKey = 0x81;
  FireHeld = PausePrefixOdd = Paused = TickBusy = false;
  GameSettings = DefaultGameSettings();
  LevelSettings = DefaultLevelSettings();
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

}  // namespace fuzz
