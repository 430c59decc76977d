// A game scene without pictures from files: solid sprites built in memory (kept outside the
// emulated heap) and every game-core variable back to its start value. The core tests and
// the fuzz targets that play a level share it.
// Header-only and without GoogleTest, so the fuzz targets can include it too.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lists.h"
#include "core/state.h"
#include "fresh_core.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

namespace scene {

// Colours of the in-memory sprites.
constexpr uint8_t kBackgroundColour = 100, kEnemyColour = 60, kEnemyBulletColour = 61,
                  kPlayerColour = 62, kPlayerBulletColour = 63, kExplosionColour = 64;

// Pixel storage for the in-memory sprites.
struct Pictures {
  std::vector<uint8_t> Background, Screen, Font, Enemy, EnemyBullet, Player, PlayerBullet,
      Explosion;
};
inline Pictures& Store() {
  static Pictures pictures;
  return pictures;
}

inline Sprite SolidSprite(std::vector<uint8_t>& storage, uint16_t w, uint16_t h, uint8_t colour) {
  storage.assign(size_t(w) * h, colour);
  return Sprite{w, h, storage.data()};
}

// Sizes: ship 20x16 (so it starts at 149,183), ship's shot 2x4, enemy 16x16, enemy shot 2x4,
// explosion strip of 6 frames of 16x16 (frame k in colour kExplosionColour + k), font 8x8.
inline void MakeSprites() {
  Pictures& p = Store();
  p.Background.assign(FrameSize, kBackgroundColour);
  p.Screen.assign(FrameSize, 0);
  BackgroundImage = p.Background.data();
  ScreenBuffer = p.Screen.data();
  PlayerSprite = SolidSprite(p.Player, 20, 16, kPlayerColour);
  PlayerBulletSprite = SolidSprite(p.PlayerBullet, 2, 4, kPlayerBulletColour);
  EnemySprite = SolidSprite(p.Enemy, 16, 16, kEnemyColour);
  EnemyBulletSprite = SolidSprite(p.EnemyBullet, 2, 4, kEnemyBulletColour);
  ExplosionSprite = SolidSprite(p.Explosion, 16, 96, kExplosionColour);
  for (size_t i = 0; i < p.Explosion.size(); ++i)
    p.Explosion[i] = uint8_t(kExplosionColour + i / (16 * 16));
  // Each glyph a solid block in colour glyph + 1.
  p.Font.assign(8 * 8 * 48, 0);
  for (size_t i = 0; i < p.Font.size(); ++i) p.Font[i] = uint8_t(1 + i / 64);
  FontSprite = Sprite{8, 8 * 48, p.Font.data()};
}

// The game's variables as a fresh run starts them: empty lists (emptied without freeing, the
// heap is reset with them), the ship at rest, three lives, level 1 running and the default
// settings. The random seed is left to the caller.
inline void FreshGameState() {
  machinetest::FreshGameCore();
  EnemyDirX = EnemyDirY = 1;
  Lives = 3;
  LevelNumber = 1;
  PlayState = PlayRunning;
  LastKey = 0x81;
  GameSettings = DefaultGameSettings();
  LevelSettings = DefaultLevelSettings();
}

// The heap bytes the object lists hold now: one node per object, and an explosion's frame
// counter beside its node. A long run checks the heap against it at every wait.
inline uint32_t ListBytes() {
  uint32_t bytes = 0;
  for (ObjectList list : {PlayerBullets, Enemies, EnemyBullets})
    for (GameObject* node = list; node != nullptr; node = node->Next) bytes += sizeof(GameObject);
  for (GameObject* node = Explosions; node != nullptr; node = node->Next)
    bytes += sizeof(GameObject) + sizeof(Real);
  return bytes;
}

}  // namespace scene
