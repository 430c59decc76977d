// The rules of play, one tick step at a time and whole ticks: the ship between the edges and
// its shots, the formation turning at the screen edges and firing, hits on both sides,
// explosions deciding the end code, and the order of the five steps within a tick.
#include "core/bullets.h"
#include "core/formation.h"
#include "core/tick.h"
#include "core_fixture.h"

using namespace core_test;

namespace {

class RulesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ResetPlayer();  // ship 20x16 at 149,183
  }
};

// ---- rectangles -------------------------------------------------------------------------

TEST_F(RulesTest, RectsOverlapComparesUnsigned16Bit) {
  struct Case {
    int16_t x1, y1;
    uint16_t w1, h1;
    int16_t x2, y2;
    uint16_t w2, h2;
    bool overlap;
  } cases[] = {
      {0, 0, 10, 10, 10, 0, 5, 5, false},    // touching at the right
      {0, 0, 10, 10, 0, 10, 5, 5, false},    // touching below
      {10, 0, 5, 5, 0, 0, 10, 10, false},    // touching at the left
      {0, 0, 10, 10, 9, 9, 5, 5, true},      // sharing pixel (9, 9)
      {5, 5, 1, 1, 0, 0, 10, 10, true},      // inside
      {0, -3, 8, 8, 0, 0, 16, 16, false},    // negative top: a huge number
      {-3, 0, 8, 8, 0, 0, 16, 16, false},    // negative left
      {-3, -3, 8, 8, -5, -5, 8, 8, false},   // both negative: the sums wrap past 0
      {-10, -10, 4, 4, -9, -9, 4, 4, true},  // both negative without a wrap
  };
  for (const Case& c : cases)
    EXPECT_EQ(RectsOverlap(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.overlap)
        << c.x1 << "," << c.y1 << " " << c.w1 << "x" << c.h1 << " vs " << c.x2 << "," << c.y2;
}

// ---- the ship --------------------------------------------------------------------------

TEST_F(RulesTest, ShipMovesInWholePixelsAndStopsOnTheEdges) {
  struct Case {
    Real offset, startX;
    bool right;
    Real endX;
  } cases[] = {
      {1.0, 149, false, 148}, {1.0, 0, false, 0},   {1.0, 298, true, 299}, {1.0, 299, true, 299},
      {2.5, 2, false, 0},     {2.5, 3, false, 1},   {2.5, 296, true, 298}, {2.5, 297, true, 299},
      {0.5, 149, false, 149}, {0.5, 0, false, 0},   {0.5, 299, true, 299},
  };
  AddEnemy(0, 0);
  for (const Case& c : cases) {
    PlayerOffset = c.offset;
    PlayerX = c.startX;
    LastKey = c.right ? MoveRightKey : MoveLeftKey;
    MovePlayer();
    EXPECT_EQ(PlayerX, c.endX) << c.offset << " from " << c.startX << (c.right ? " right" : " left");
  }
}

TEST_F(RulesTest, SameKeyForBothDirectionsAppliesBothMoves) {
  AddEnemy(0, 0);
  MoveRightKey = MoveLeftKey;
  LastKey = MoveLeftKey;
  PlayerOffset = 2.5;
  PlayerX = 1;
  MovePlayer();
  EXPECT_EQ(PlayerX, 2.0);  // left stops on the edge at 0, then right moves 2
}

TEST_F(RulesTest, EscSetsQuitAndTheTickGoesOn) {
  AddEnemy(0, 0);
  LastKey = 0x01;
  FireHeld = true;
  MovePlayer();
  EXPECT_EQ(PlayState, PlayQuit);
  EXPECT_EQ(Count(PlayerBullets), 1);
}

TEST_F(RulesTest, NextShotOnlyOnceTheNewestIsAboveRow99) {
  AddEnemy(0, 0);
  FireHeld = true;
  MovePlayer();
  ASSERT_EQ(Count(PlayerBullets), 1);
  EXPECT_EQ(PlayerBullets->X, 158.0);  // 149 + (20 - 2) shr 1
  EXPECT_EQ(PlayerBullets->Y, 179.0);  // bottom edge on the ship's top edge
  int ticks = 1;
  while (Count(PlayerBullets) == 1 && ticks < 200) {
    MovePlayerBullets();
    MovePlayer();
    ++ticks;
  }
  // The first shot climbs from 179 one pixel a tick and is at 98 when the second is made.
  EXPECT_EQ(ticks, 82);
  EXPECT_EQ(PlayerBullets->Next->Y, 98.0);

  PlayerBulletSprite.Width = 5;  // odd spare width: the spare pixel lies right of the shot
  FireHeld = true;
  ClearPlayerBullets();
  MovePlayer();
  EXPECT_EQ(PlayerBullets->X, 156.0);
}

TEST_F(RulesTest, WithoutEnemiesTheShipClimbsAndIgnoresKeys) {
  LastKey = MoveLeftKey;
  FireHeld = true;
  MovePlayer();
  EXPECT_EQ(PlayerX, 149.0);
  EXPECT_EQ(PlayerY, 182.0);
  EXPECT_EQ(PlayerBullets, nullptr);

  Lives = 0;  // with no life left it stays where it is
  MovePlayer();
  EXPECT_EQ(PlayerY, 182.0);
}

// ---- the formation ---------------------------------------------------------------------

TEST_F(RulesTest, FormationTurnsAtTheEdgeKeepingXAndTakingTwoVerticalSteps) {
  EnemyXOffset = 0.8;
  EnemyYOffset = 0.5;
  GameObject* right = AddEnemy(303, 50);  // 303 + 16 = 319: just inside
  GameObject* other = AddEnemy(100, 20);
  MoveFormation();
  EXPECT_EQ(EnemyDirX, -1);
  EXPECT_EQ(EnemyDirY, 1);
  EXPECT_NEAR(right->X, 303.0, 1e-9);
  EXPECT_NEAR(other->X, 100.0, 1e-9);
  EXPECT_EQ(right->Y, 51.0);
  EXPECT_EQ(other->Y, 21.0);
}

TEST_F(RulesTest, EdgesThemselvesAreInside) {
  EnemyXOffset = 0.5;
  EnemyYOffset = 0.5;
  AddEnemy(302.5, 182.5);  // moves to 303 + 16 = 319.0 and 183 + 16 = 199.0
  MoveFormation();
  EXPECT_EQ(EnemyDirX, 1);
  EXPECT_EQ(EnemyDirY, 1);
  EXPECT_EQ(Enemies->X, 303.0);

  EnemyDirX = EnemyDirY = -1;
  Enemies->X = 0.5;
  Enemies->Y = 0.5;
  MoveFormation();  // to 0.0, 0.0: inside
  EXPECT_EQ(EnemyDirX, -1);
  EXPECT_EQ(EnemyDirY, -1);
}

// Passes counted by the shots: with RandomShoot 1 every enemy fires on every pass.
TEST_F(RulesTest, PassesRepeatUntilEveryEnemyIsInside) {
  struct Case {
    const char* name;
    Real x, y, xOffset, yOffset;
    int passes;
    int8_t dirX, dirY;
  } cases[] = {
      {"inside", 100, 100, 1, 1, 1, 1, 1},
      {"corner", 303, 183, 1, 1, 2, -1, -1},
      {"side, then bottom", 302.5, 182.5, 1, 0.5, 3, -1, -1},
  };
  RandomShoot = 1;
  for (const Case& c : cases) {
    ClearEnemyLists();
    EnemyDirX = EnemyDirY = 1;
    EnemyXOffset = c.xOffset;
    EnemyYOffset = c.yOffset;
    AddEnemy(c.x, c.y);
    MoveFormation();
    EXPECT_EQ(Count(EnemyBullets), c.passes) << c.name;
    EXPECT_EQ(EnemyDirX, c.dirX) << c.name;
    EXPECT_EQ(EnemyDirY, c.dirY) << c.name;
    EXPECT_EQ(ListCursor, nullptr) << c.name;
  }
}

TEST_F(RulesTest, FormationAcrossTheWholeWidthCanNeedAFourthPass) {
  RandomShoot = 1;
  EnemyXOffset = 0.75;
  EnemyYOffset = 0.5;
  GameObject* left = AddEnemy(0.5, 100);
  GameObject* right = AddEnemy(303, 182.5);
  // Right edge, then the bottom, then the left edge on the way back, then all inside.
  MoveFormation();
  EXPECT_EQ(Count(EnemyBullets), 2 * 4);
  EXPECT_EQ(EnemyDirX, 1);
  EXPECT_EQ(EnemyDirY, -1);
  EXPECT_EQ(left->X, 0.5);
  EXPECT_EQ(right->X, 303.0);
  EXPECT_EQ(right->Y, 182.5);
}

TEST_F(RulesTest, PlacementsThatCanNeverBeInsideStillEndTheTick) {
  RandomShoot = 1;
  EnemyXOffset = 1;
  AddEnemy(-10, 50);  // beyond both side edges at once
  AddEnemy(310, 60);
  MoveFormation();
  EXPECT_EQ(Count(EnemyBullets), 2 * MaxFormationPasses);
  RunTickSteps();  // and the level goes on playing
  EXPECT_EQ(Count(Enemies), 2);

  ClearEnemyLists();
  EnemyXOffset = 0;  // outside while the step on that axis is 0
  AddEnemy(-5, 50);
  MoveFormation();
  EXPECT_EQ(Count(EnemyBullets), MaxFormationPasses);
}

TEST_F(RulesTest, RandomShootZeroOrOneMakesEveryEnemyFire) {
  for (uint16_t chance : {0, 1}) {
    ClearEnemyLists();
    RandomShoot = chance;
    AddEnemy(10.7, 20.25);
    AddEnemy(50, 20);
    AddEnemy(90, 20);
    MoveFormation();
    ASSERT_EQ(Count(EnemyBullets), 3) << chance;
    // The oldest enemy is visited last, so its shot leads the list.
    EXPECT_EQ(EnemyBullets->X, 17.0);   // trunc 10.7 + (16 - 2) shr 1
    EXPECT_EQ(EnemyBullets->Y, 36.25);  // the enemy's bottom edge, not truncated
  }
}

TEST_F(RulesTest, LastEnemyTouchingTheShipClearsEveryShot) {
  AddEnemy(150, 175);  // overlaps the ship at 149,183
  CreateObject(10, 10, PlayerBullets);
  CreateObject(20, 20, EnemyBullets);
  MoveFormation();
  EXPECT_EQ(Lives, 2);
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(Count(Explosions), 2);  // the ship's and the enemy's
  EXPECT_EQ(PlayerBullets, nullptr);
  EXPECT_EQ(EnemyBullets, nullptr);
  MovePlayer();
  EXPECT_EQ(PlayerY, 182.0);  // climbs from the next tick
}

TEST_F(RulesTest, EnemyTouchingTheShipWithNoLifeLeft) {
  AddEnemy(0, 0);
  AddEnemy(150, 175);
  Lives = 0;
  MoveFormation();
  EXPECT_EQ(Lives, 0);
  EXPECT_EQ(Count(Enemies), 1);
  EXPECT_EQ(Count(Explosions), 2);
}

// ---- shots -----------------------------------------------------------------------------

TEST_F(RulesTest, EnemyShotStaysUntilItIsBelowRow199) {
  CreateObject(0, 198, EnemyBullets);
  MoveEnemyBullets();
  ASSERT_EQ(Count(EnemyBullets), 1);
  EXPECT_EQ(EnemyBullets->Y, 199.0);
  MoveEnemyBullets();
  EXPECT_EQ(EnemyBullets, nullptr);
}

TEST_F(RulesTest, EnemyShotIsDrawnWhereItWasBeforeTheMove) {
  CreateObject(40, 30, EnemyBullets);
  MoveEnemyBullets();
  EXPECT_EQ(ScreenBuffer[30 * 320 + 40], kEnemyBulletColour);
  EXPECT_EQ(ScreenBuffer[34 * 320 + 40], 0);
}

TEST_F(RulesTest, EnemyShotHittingTheShipCostsOneLife) {
  CreateObject(150, 178, EnemyBullets);  // moves to 179: rows 179..182, just above the ship
  CreateObject(160, 179, EnemyBullets);  // moves to 180: its last row is the ship's first
  MoveEnemyBullets();
  EXPECT_EQ(Lives, 2);
  ASSERT_EQ(Count(EnemyBullets), 1);
  EXPECT_EQ(EnemyBullets->X, 150.0);
  ASSERT_EQ(Count(Explosions), 1);
  EXPECT_EQ(Explosions->X, 149.0);
  EXPECT_EQ(Explosions->Y, 183.0);
}

TEST_F(RulesTest, ShipShotLeavesTheTopAndCannotHitWhileAboveRow0) {
  AddEnemy(50, 0);
  CreateObject(200, -2.5, PlayerBullets);  // -3.5 + 4 >= 0: stays
  MovePlayerBullets();
  EXPECT_EQ(Count(PlayerBullets), 1);
  MovePlayerBullets();  // -4.5 + 4 < 0: dropped
  EXPECT_EQ(PlayerBullets, nullptr);

  CreateObject(55, -0.5, PlayerBullets);  // -1.5: truncated -1, a huge unsigned row
  MovePlayerBullets();
  EXPECT_EQ(Count(Enemies), 1);
  ClearPlayerBullets();
  CreateObject(55, 1.0, PlayerBullets);  // 0.0: hits
  MovePlayerBullets();
  EXPECT_EQ(Enemies, nullptr);
}

// A shot taller than it is wide, at the edges of a 16 x 16 enemy at (50, 50): the width
// decides the sides and the height the top and bottom, pixel for pixel.
TEST_F(RulesTest, ShipShotHitsByItsOwnWidthAndHeightUpToTheEdges) {
  PlayerBulletSprite.Height = 6;
  struct Case {
    const char* name;
    int x, y;  // where the shot is after its move
    bool hit;
  } cases[] = {
      {"right column just left of the enemy", 48, 57, false},
      {"right column on the enemy's left column", 49, 57, true},
      {"left column on the enemy's right column", 65, 57, true},
      {"left column just right of the enemy", 66, 57, false},
      {"bottom row just above the enemy", 57, 44, false},
      {"bottom row on the enemy's top row", 57, 45, true},
      {"top row on the enemy's bottom row", 57, 65, true},
      {"top row just below the enemy", 57, 66, false},
  };
  for (const Case& c : cases) {
    ClearObjectLists();
    AddEnemy(50, 50);
    CreateObject(c.x, c.y + BulletOffset, PlayerBullets);
    MovePlayerBullets();
    EXPECT_EQ(Enemies == nullptr, c.hit) << c.name;
    EXPECT_EQ(PlayerBullets == nullptr, c.hit) << c.name;
  }
}

TEST_F(RulesTest, ShotOverlappingTwoEnemiesDestroysTheOneNearerTheHead) {
  GameObject* older = AddEnemy(50, 50);
  AddEnemy(52, 50);  // the head
  AddEnemy(200, 50);
  CreateObject(55, 57, PlayerBullets);
  MovePlayerBullets();
  EXPECT_EQ(Count(Enemies), 2);
  EXPECT_EQ(Enemies->Next, older);
  EXPECT_EQ(PlayerBullets, nullptr);
  ASSERT_EQ(Count(Explosions), 1);
  EXPECT_EQ(Explosions->X, 52.0);
  EXPECT_EQ(*Explosions->FrameCounter, 0.0);
}

TEST_F(RulesTest, LastEnemyShotDownClearsEveryShotAndTheLevelIsCleared) {
  AddEnemy(50, 50);
  CreateObject(200, 150, PlayerBullets);
  CreateObject(250, 150, PlayerBullets);
  CreateObject(55, 57, PlayerBullets);  // the head hits; two more follow it in the list
  CreateObject(10, 10, EnemyBullets);
  CreateObject(20, 10, EnemyBullets);
  MovePlayerBullets();
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(PlayerBullets, nullptr);
  EXPECT_EQ(EnemyBullets, nullptr);
  EXPECT_EQ(ListCursor, nullptr);
  ASSERT_EQ(Count(Explosions), 1);

  FrameDelay = 1.0;  // 6 frames: finished in the sixth advance
  for (int i = 0; i < 5; ++i) AdvanceExplosions();
  EXPECT_EQ(PlayState, PlayRunning);
  EXPECT_EQ(*Explosions->FrameCounter, 5.0);
  AdvanceExplosions();
  EXPECT_EQ(Explosions, nullptr);
  EXPECT_EQ(PlayState, PlayCleared);
}

// ---- explosions and the end code -------------------------------------------------------

TEST_F(RulesTest, FinishedExplosionDecidesTheEndCode) {
  struct Case {
    const char* name;
    bool enemiesLeft;
    uint16_t lives;
    uint8_t before, after;
  } cases[] = {
      {"enemies and lives left", true, 2, PlayRunning, PlayRunning},
      {"no enemy left", false, 2, PlayRunning, PlayCleared},
      {"no life left", true, 0, PlayRunning, PlayGameOver},
      {"neither left: game over wins", false, 0, PlayRunning, PlayGameOver},
      {"quit replaced by cleared", false, 1, PlayQuit, PlayCleared},
      {"quit kept while enemies and lives left", true, 1, PlayQuit, PlayQuit},
  };
  FrameDelay = 1.0;
  for (const Case& c : cases) {
    ClearEnemyLists();
    if (c.enemiesLeft) AddEnemy(0, 0);
    Lives = c.lives;
    PlayState = c.before;
    CreateExplosion(0, 0);
    *Explosions->FrameCounter = 5.0;
    uint32_t before = MemAvail();
    AdvanceExplosions();
    EXPECT_EQ(Explosions, nullptr) << c.name;
    EXPECT_GT(MemAvail(), before) << c.name << ": node and counter freed";
    EXPECT_EQ(PlayState, c.after) << c.name;
  }
}

TEST_F(RulesTest, DefaultFrameDelayPlaysSixFramesInAboutSixtyTicks) {
  CreateExplosion(0, 0);
  int ticks = 0;
  while (Explosions != nullptr && ticks < 1000) {
    AdvanceExplosions();
    ++ticks;
  }
  EXPECT_NEAR(ticks, 60, 1);
}

// ---- the tick --------------------------------------------------------------------------

TEST_F(RulesTest, StepsRunInOrderWithinOneTick) {
  AddEnemy(10, 10);
  AddEnemy(135, 175);  // touches the ship in step 2; its own shot falls beside the ship
  RandomShoot = 1;
  FireHeld = true;
  ExplosionSprite.Height = 160;  // 10 frames, so nothing finishes
  RunTickSteps();
  // Step 1's shot is moved by step 5 in the same tick.
  ASSERT_EQ(Count(PlayerBullets), 1);
  EXPECT_EQ(PlayerBullets->Y, 178.0);
  // Step 2's explosions are advanced by step 3 in the same tick.
  ASSERT_EQ(Count(Explosions), 2);
  EXPECT_NEAR(*Explosions->FrameCounter, FrameDelay, 1e-12);
  // Step 2's shots are moved by step 4 in the same tick.
  ASSERT_EQ(Count(EnemyBullets), 2);
  EXPECT_EQ(EnemyBullets->X, 17.0);
  EXPECT_EQ(EnemyBullets->Y, 10.0 + 16 + 1);
  EXPECT_EQ(Lives, 2);
}

TEST_F(RulesTest, ShotFromStepFiveIsFirstAdvancedNextTick) {
  AddEnemy(149, 100);
  AddEnemy(0, 0);
  CreateObject(158, 115, PlayerBullets);
  RunTickSteps();
  ASSERT_EQ(Count(Explosions), 1);
  EXPECT_EQ(*Explosions->FrameCounter, 0.0);
}

int chained = 0;
void CountingTick() { ++chained; }

TEST_F(RulesTest, TickSkipsTheStepsWhilePausedOrBusyButAlwaysChains) {
  AddEnemy(0, 0);
  SavedTickVector = CountingTick;
  LastKey = MoveLeftKey;
  chained = 0;
  Paused = true;
  TickHandler();
  EXPECT_EQ(PlayerX, 149.0);
  Paused = false;
  TickBusy = true;
  TickHandler();
  EXPECT_EQ(PlayerX, 149.0);
  TickBusy = false;
  TickHandler();
  EXPECT_EQ(PlayerX, 148.0);
  EXPECT_FALSE(TickBusy);
  EXPECT_EQ(chained, 3);
}

TEST_F(RulesTest, EnemyBeyond32BitsIsRunTimeError207) {
  AddEnemy(1e12, 10);
  EXPECT_EQ(Run([] { MoveFormation(); }), 207);
}

}  // namespace
