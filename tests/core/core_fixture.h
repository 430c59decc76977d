// Shared pieces of the game core tests: on top of the machine fixture (a fresh machine and
// heap, a temporary working folder, the key host), a fresh game state per test, small sprites
// built in memory, level files, and helpers to set up a scene directly.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "../support/machine_fixture.h"
#include "core/lists.h"
#include "core/state.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

namespace core_test {

// The tests name the shared machine pieces (key host, fresh machine) as their own.
using namespace machinetest;

// Colours of the in-memory sprites.
constexpr uint8_t kBackgroundColour = 100, kEnemyColour = 60, kEnemyBulletColour = 61,
                  kPlayerColour = 62, kPlayerBulletColour = 63, kExplosionColour = 64;

// Pixel storage for the in-memory sprites, kept outside the emulated heap.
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

// Every game-core variable back to its start value, the lists emptied without freeing (the
// heap is reset with them).
inline void ForgetGameState() {
  PlayerBullets = Enemies = EnemyBullets = Explosions = nullptr;
  ListCursor = nullptr;
  PlayerX = PlayerY = 0;
  EnemyDirX = EnemyDirY = 1;
  Lives = 3;
  LevelNumber = 1;
  PlayState = 0;
  LastKey = 0x81;
  FireHeld = PausePrefixOdd = Paused = TickBusy = false;
  GameSettings = DefaultGameSettings();
  LevelSettings = DefaultLevelSettings();
  RandomShoot = 65535;  // enemies practically never fire unless a test asks
  EnemyXOffset = 0;
  EnemyYOffset = 0;
  SavedKeyboardVector = nullptr;
  SavedTickVector = nullptr;
}

inline GameObject* AddEnemy(Real x, Real y) {
  CreateObject(x, y, Enemies);
  return Enemies;
}

inline int Count(ObjectList list) {
  int n = 0;
  for (GameObject* node = list; node != nullptr; node = node->Next) ++n;
  return n;
}

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void AppendReal(std::vector<uint8_t>& bytes, Real value) {
  Real48 r = EncodeReal48(value);
  bytes.insert(bytes.end(), r.Bytes, r.Bytes + 6);
}

struct EnemyAt {
  Real X, Y;
};
// A level file: the header, then one record per enemy.
inline std::vector<uint8_t> LevelBytes(uint16_t randomShoot, Real xOffset, Real yOffset,
                                       const std::vector<EnemyAt>& enemies) {
  LevelSettingsRecord settings{randomShoot, xOffset, yOffset};
  std::vector<uint8_t> bytes(LevelSettingsSize);
  EncodeLevelSettings(settings, bytes.data());
  for (const EnemyAt& e : enemies) {
    AppendReal(bytes, e.X);
    AppendReal(bytes, e.Y);
  }
  return bytes;
}

// A fresh machine, heap and game state with in-memory sprites, no host, and a temporary
// working folder for fixture files.
class CoreTest : public MachineTest {
 protected:
  CoreTest() : MachineTest("zk_core") {}
  void SetUp() override {
    MachineTest::SetUp();
    MakeSprites();
    ForgetGameState();
    RandSeed = 12345;
  }
  void TearDown() override {
    ForgetGameState();
    MachineTest::TearDown();
  }
  // Runs `program` as a main block and returns its exit code (a run-time error's code).
  static int Run(void (*program)()) { return RunProgram(program); }
};

}  // namespace core_test
