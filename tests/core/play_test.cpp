// Whole levels played on the emulated machine with timed keys: quitting, pausing, the help
// page freezing the game, the level cleared only once the ship has left the screen, game over
// only after the last explosion, the fire key held across levels and the ship's speed and
// edges. Also the frame the loop draws and its status line.
#include <algorithm>
#include <cstring>

#include "core/gameloop.h"
#include "core/help.h"
#include "core/tick.h"
#include "core_fixture.h"
#include "machine/hardware.h"

using namespace core_test;

namespace {

int ticks = 0;
pc::InterruptHandler originalTick = nullptr;
void CountingTick() {
  ++ticks;
  if (originalTick) originalTick();
}

// A host that can also keep a copy of video memory once machine time reaches a moment.
class SnapshotHost : public KeyHost {
 public:
  void SnapshotAt(int64_t time) { snapshotTime_ = time; }
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    if (snapshotTime_ >= 0 && now >= snapshotTime_ && snapshot.empty())
      snapshot.assign(pc::VgaMemory(), pc::VgaMemory() + FrameSize);
    return KeyHost::Wait(now, until);
  }
  uint8_t Pixel(int x, int y) const { return snapshot.at(size_t(y) * 320 + size_t(x)); }
  std::vector<uint8_t> snapshot;

 private:
  int64_t snapshotTime_ = -1;
};

class PlayTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    InitGame();  // vectors saved, timer at 127 Hz, fastest key repeat
    ExitProc = nullptr;
    ForgetGameState();
    SavedKeyboardVector = pc::GetVector(0x09);
    originalTick = pc::GetVector(0x1C);
    SavedTickVector = CountingTick;
    ticks = 0;
    ResetPlayer();
  }
  void Play(KeyHost& host) {
    Attach(host);
    try {
      PlayLevel();
    } catch (const HostTimedOut&) {
      ADD_FAILURE() << "the level did not end";
    }
  }
};

constexpr uint16_t kStatusY = 200 - 8;
constexpr uint8_t GlyphColour(char c) {
  return uint8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c >= '0' && c <= '9' ? c - '0' + 27 : 0);
}

TEST_F(PlayTest, StatusLineTexts) {
  Lives = 3;
  LevelNumber = 2;
  EXPECT_EQ(StatusText(), "LIFES:3 LEVEL:2");
  LevelNumber = 12;
  EXPECT_EQ(StatusText(), "LIFES:3 LEVEL:12");
  Paused = true;
  EXPECT_EQ(StatusText(), "PAUSED");
}

TEST_F(PlayTest, FrameIsDrawnBackToFront) {
  PlayerX = 0;
  PlayerY = 188;  // the ship covers the start of the status line
  AddEnemy(100, 50);
  CreateExplosion(108, 50);  // explosions cover enemies
  CreateObject(200, 50, EnemyBullets);
  CreateObject(210, 50, PlayerBullets);
  DrawGameFrame();
  auto at = [](int x, int y) { return ScreenBuffer[y * 320 + x]; };
  EXPECT_EQ(at(0, kStatusY), kPlayerColour);
  EXPECT_EQ(at(24, kStatusY), GlyphColour('E')) << "LIFES: from x = 0, one cell a character";
  EXPECT_EQ(at(100, 50), kEnemyColour);
  EXPECT_EQ(at(108, 50), kExplosionColour);
  EXPECT_EQ(at(200, 50), kEnemyBulletColour);
  EXPECT_EQ(at(210, 50), kPlayerBulletColour);
  EXPECT_EQ(at(300, 10), kBackgroundColour);
}

TEST_F(PlayTest, EscEndsTheLevelAtTheNextTick) {
  AddEnemy(10, 10);
  KeyHost host;
  host.Tap(100 * kMs, kUsageEscape);
  Play(host);
  EXPECT_EQ(PlayState, PlayQuit);
  EXPECT_LT(pc::Now(), 120 * kMs);
  EXPECT_EQ(pc::GetVector(0x09), SavedKeyboardVector);
  EXPECT_EQ(pc::GetVector(0x1C), SavedTickVector);
  EXPECT_EQ(Count(Enemies), 1);
}

TEST_F(PlayTest, EscWhilePausedTakesEffectAfterUnpausing) {
  AddEnemy(10, 10);
  EnemyXOffset = 0.5;
  SnapshotHost host;
  host.Tap(100 * kMs, kUsagePause);
  host.Tap(300 * kMs, kUsageEscape);
  host.Tap(600 * kMs, kUsagePause);
  host.SnapshotAt(450 * kMs);
  Play(host);
  EXPECT_EQ(PlayState, PlayQuit);
  EXPECT_GE(pc::Now(), 600 * kMs);
  EXPECT_LT(pc::Now(), 620 * kMs);
  EXPECT_FALSE(Paused);
  // The formation moved only before the pause: about 13 ticks of half a pixel.
  EXPECT_NEAR(Enemies->X, 10 + 0.5 * 13, 1.0);
  ASSERT_FALSE(host.snapshot.empty());
  EXPECT_EQ(host.Pixel(0, kStatusY), GlyphColour('P')) << "PAUSED replaces the status text";
}

TEST_F(PlayTest, HelpPageFreezesTheGameAndTheShipStandsStillAfterwards) {
  AddEnemy(10, 10);
  SnapshotHost host;
  host.Key(0, kUsageRight, true);  // held throughout
  host.Tap(200 * kMs, kUsageF1);
  host.Tap(1000 * kMs, kUsageSpace);
  host.Tap(1500 * kMs, kUsageEscape);
  host.SnapshotAt(700 * kMs);
  Play(host);
  EXPECT_EQ(PlayState, PlayQuit);
  // About 25 ticks of movement before F1, none after it although Right is still down.
  EXPECT_NEAR(PlayerX, 149 + 25, 2);
  EXPECT_EQ(LastKey, 0x01);
  // No tick ran while the page was shown (about 0.8 s of 1.5 s).
  EXPECT_LT(ticks, 127 * 8 / 10);

  ASSERT_FALSE(host.snapshot.empty());
  EXPECT_EQ(host.Pixel(87, 0), GlyphColour('Z')) << "title centred";
  EXPECT_EQ(host.Pixel(3, 8), GlyphColour('B')) << "author line";
  EXPECT_EQ(host.Pixel(127, 24), 47) << "\"- HELP -\" starts with the minus glyph";
  EXPECT_EQ(host.Pixel(127, 40), GlyphColour('E'));
  EXPECT_EQ(host.Pixel(103, 48), GlyphColour('L')) << "LEFT:MOVE LEFT";
  EXPECT_EQ(host.Pixel(95, 56), GlyphColour('R')) << "RIGHT:MOVE RIGHT";
  EXPECT_EQ(host.Pixel(119, 64), GlyphColour('C')) << "CTRL:SHOOT";
  EXPECT_EQ(host.Pixel(160, 190), kBackgroundColour) << "the bare background, no ship";
}

TEST_F(PlayTest, ClearedOnlyOnceTheShipIsWhollyAboveTheScreen) {
  AddEnemy(151, 60);  // straight above the ship
  KeyHost host;
  host.Key(0, kUsageLeftCtrl, true);
  Play(host);
  EXPECT_EQ(PlayState, PlayCleared);
  EXPECT_EQ(PlayerY, -17.0) << "the frame after the ship's top edge passed -16";
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(Explosions, nullptr);
  EXPECT_EQ(PlayerBullets, nullptr);
}

TEST_F(PlayTest, LevelWithoutEnemiesEndsOnlyByEsc) {
  KeyHost host;
  host.Tap(3000 * kMs, kUsageEscape);
  Play(host);
  EXPECT_EQ(PlayState, PlayQuit);
  EXPECT_LT(PlayerY, -190.0) << "the ship climbed from the first tick";
}

TEST_F(PlayTest, GameOverOnlyAfterTheLastExplosion) {
  Lives = 1;
  AddEnemy(0, 0);
  CreateObject(150, 180, EnemyBullets);  // hits in the first tick
  CreateObject(160, 160, EnemyBullets);  // hits 20 ticks later
  KeyHost host;
  Play(host);
  EXPECT_EQ(PlayState, PlayGameOver);
  EXPECT_EQ(Lives, 0);
  EXPECT_EQ(Explosions, nullptr);
  EXPECT_GE(ticks, 80) << "the second explosion, started 20 ticks later, also played out";
  EXPECT_EQ(Count(Enemies), 1);
}

TEST_F(PlayTest, FireKeyHeldAcrossLevelsUntilItsReleaseIsSeen) {
  AddEnemy(0, 0);
  KeyHost host;
  host.Key(50 * kMs, kUsageLeftCtrl, true);
  host.Tap(200 * kMs, kUsageEscape);
  host.Key(300 * kMs, kUsageLeftCtrl, false);  // between levels: only the BIOS sees it
  host.Tap(800 * kMs, kUsageEscape);
  Play(host);
  ASSERT_EQ(PlayState, PlayQuit);
  EXPECT_TRUE(FireHeld);
  BiosWait(400);
  ClearPlayerBullets();
  ResetPlayer();
  Play(host);
  EXPECT_EQ(PlayState, PlayQuit);
  EXPECT_TRUE(FireHeld);
  EXPECT_GE(Count(PlayerBullets), 1) << "the ship fired in the second level";
}

TEST_F(PlayTest, ShipSpeedAndEdges) {
  struct Case {
    Real offset;
    uint16_t usage;
    int holdMs;
    Real lowX, highX;
  } cases[] = {
      {1.0, kUsageRight, 2000, 299, 299},  // 127 pixels a second, stopped on the edge
      {1.0, kUsageLeft, 500, 84, 87},      // about 63 ticks
      {2.5, kUsageLeft, 2000, 0, 0},
      {2.5, kUsageRight, 250, 149 + 2 * 31, 149 + 2 * 33},
      {0.5, kUsageRight, 1000, 149, 149},  // a whole-number step of 0
  };
  for (const Case& c : cases) {
    pc::ResetMachine();
    InitGame();
    ExitProc = nullptr;
    SavedKeyboardVector = pc::GetVector(0x09);
    SavedTickVector = pc::GetVector(0x1C);
    ClearEnemyLists();
    AddEnemy(0, 0);
    PlayerOffset = c.offset;
    ResetPlayer();
    KeyHost host;
    host.Key(0, c.usage, true);
    host.Key(c.holdMs * kMs, c.usage, false);
    host.Tap((c.holdMs + 100) * kMs, kUsageEscape);
    Play(host);
    EXPECT_GE(PlayerX, c.lowX) << c.offset << " for " << c.holdMs << " ms";
    EXPECT_LE(PlayerX, c.highX) << c.offset << " for " << c.holdMs << " ms";
  }
}

}  // namespace
