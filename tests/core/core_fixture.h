// Shared pieces of the game core tests: on top of the machine fixture (a fresh machine and
// heap, a temporary working folder, the key host), a fresh game state per test, small sprites
// built in memory, level files, and helpers to set up a scene directly.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "../support/game_scene.h"
#include "../support/machine_fixture.h"
#include "core/lists.h"
#include "core/state.h"
#include "machine/exit.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

namespace core_test {

// The tests name the shared pieces (key host, fresh machine, in-memory sprites) as their own.
using namespace machinetest;
using namespace scene;

// Every game-core variable back to its start value, with enemies that practically never fire
// and a formation that stands still unless a test asks.
inline void ForgetGameState() {
  FreshGameState();
  RandomShoot = 65535;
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
