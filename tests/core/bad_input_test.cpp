// What a level does with the inputs nothing checks: pictures of odd sizes, settings from a
// zkrent.cfg or a form that make no sense, and level files whose numbers are far out. Each
// case is played for a few seconds with the ship moving both ways and firing, then left with
// Esc; it must end the way its row says: normally, or with the runtime's error for a heap
// overflow (203) or a number beyond the 32-bit range (207), and never read or write outside a
// block (the sanitizer build checks that).
#include <functional>
#include <string>
#include <vector>

#include "core/gameloop.h"
#include "core/level.h"
#include "core/tick.h"
#include "core_fixture.h"
#include "machine/exit.h"

using namespace core_test;

namespace {

void PlayProgram() { PlayLevel(); }

class BadInputTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    InitGame();
    ExitProc = nullptr;
    ForgetGameState();
    SavedKeyboardVector = pc::GetVector(0x09);
    SavedTickVector = pc::GetVector(0x1C);
    ResetPlayer();
  }
  // Right for a second and a half, then left, firing all the time; Esc after four seconds.
  // Returns the run's exit code.
  int PlayAFewSeconds() {
    KeyHost host;
    host.Key(100 * kMs, kUsageRight, true);
    host.Key(100 * kMs, kUsageLeftCtrl, true);
    host.Key(1500 * kMs, kUsageRight, false);
    host.Key(1500 * kMs, kUsageLeft, true);
    host.Key(3000 * kMs, kUsageLeft, false);
    host.Tap(4000 * kMs, kUsageEscape);
    Attach(host);
    try {
      return Run(PlayProgram);
    } catch (const HostTimedOut&) {
      ADD_FAILURE() << "the level did not end";
      return -1;
    }
  }
};

struct Case {
  const char* Name;
  std::function<void()> Set;
  int Code;                     // 0: the level ended; else the run-time error
  uint8_t State = PlayQuit;     // how the level ended: left with Esc, unless it ended first
};

class OddInput : public BadInputTest, public ::testing::WithParamInterface<Case> {};

TEST_P(OddInput, PlaysOrEndsWithTheRuntimesError) {
  AddEnemy(100, 20);
  AddEnemy(150, 20);
  GetParam().Set();
  ResetPlayer();
  const int code = PlayAFewSeconds();
  EXPECT_EQ(code, GetParam().Code);
  if (GetParam().Code != 0) {
    EXPECT_TRUE(ErrorAddr.Set);
  } else {
    EXPECT_EQ(PlayState, GetParam().State);
  }
}

Sprite& Resized(Sprite& sprite, std::vector<uint8_t>& storage, uint16_t w, uint16_t h) {
  sprite = SolidSprite(storage, w, h, 77);
  return sprite;
}

const Case kCases[] = {
    {"Defaults", [] {}, 0},
    // Pictures of any size the reader gives.
    {"ShipWiderThanTheScreen", [] { Resized(PlayerSprite, Store().Player, 400, 10); }, 0},
    {"ShipOfOnePixel", [] { Resized(PlayerSprite, Store().Player, 1, 1); }, 0},
    {"ShipAsLargeAsTheScreen", [] { Resized(PlayerSprite, Store().Player, 320, 200); }, 0},
    {"ShotsAScreenWide", [] { Resized(PlayerBulletSprite, Store().PlayerBullet, 320, 1); }, 0},
    // It touches the ship at once: both enemies go, and the level is cleared.
    {"EnemyAsLargeAsTheScreen", [] { Resized(EnemySprite, Store().Enemy, 320, 200); }, 0,
     PlayCleared},
    {"ExplosionWithoutAWholeFrame", [] { Resized(ExplosionSprite, Store().Explosion, 16, 8); },
     0},
    {"ExplosionOfOnePixel", [] { Resized(ExplosionSprite, Store().Explosion, 1, 1); }, 0},
    // Settings nothing checks.
    {"ShipStepBeyond32Bits", [] { PlayerOffset = 1e30; }, 207},
    {"NegativeShipStep", [] { PlayerOffset = -3; }, 0},
    {"ShotsLeaveAtOnce", [] { BulletOffset = 1e30; }, 0},
    {"ShotsFlyDownBeyond32Bits", [] { BulletOffset = -1e30; }, 207},
    {"ExplosionsThatNeverEnd", [] { FrameDelay = 0; }, 0},
    {"ExplosionsRunningBackwards", [] { FrameDelay = -1; }, 0},
    {"ExplosionsOverAtOnce", [] { FrameDelay = 1e30; }, 0},
    {"EveryKeyTheSame", [] { MoveLeftKey = MoveRightKey = FireKey = 0x4D; }, 0},
    {"KeysThatNeverCome", [] { MoveLeftKey = 0xFF, MoveRightKey = 0x00, FireKey = 0x80; }, 0},
    {"StillShotsFiredEveryTickFillTheHeap",
     [] {
       BulletOffset = 0;
       RandomShoot = 0;
       for (int i = 0; i < 40; ++i) AddEnemy(Real(i * 7), 10);
     },
     203},
    // Level files with far-out numbers.
    {"EnemyBeyond32Bits", [] { AddEnemy(1e12, 20); }, 207},
    {"EnemyFarAboveTheScreen", [] { AddEnemy(10, -1e9); }, 0},
    {"FormationStepBeyond32Bits", [] { EnemyXOffset = 1e30; }, 207},
    // The formation sweeps over the ship and the shots take every life; the game is over
    // once it has moved on and the last explosion has played.
    {"EnemiesFiringEveryTick",
     [] {
       RandomShoot = 0;
       EnemyXOffset = 0.8;
     },
     0, PlayGameOver},
};

uint16_t g_levelNumber = 0;
void LoadProgram() { LoadLevel(g_levelNumber, true); }

// Every record becomes a node of the heap: a file with more enemies than the heap can hold
// ends the program with its heap overflow, in either program, before anything is played.
TEST_F(BadInputTest, LevelFileWithMoreEnemiesThanTheHeapHoldsIsRunTimeError203) {
  std::vector<EnemyAt> many(kHeapBudget / sizeof(GameObject) + 1, EnemyAt{10, 10});
  WriteFile("zklevel.3", LevelBytes(800, 0.8, 0.005, many));
  g_levelNumber = 3;
  EXPECT_EQ(Run(LoadProgram), 203);
  EXPECT_TRUE(ErrorAddr.Set);
}

INSTANTIATE_TEST_SUITE_P(Cases, OddInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.Name);
                         });

}  // namespace
