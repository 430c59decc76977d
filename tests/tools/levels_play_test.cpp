// The shipped levels played by a simple pilot with the game's own tick: it steps out from
// under shots that come within a quarter of a second of the ship and otherwise stands where
// its shot will meet the lowest enemy, firing all the time. Every level must be cleared, the
// whole run of levels on the three lives of one game, and the late levels must take longer
// than the early ones.
#include <algorithm>
#include <cmath>

#include "art_fixture.h"
#include "core/level.h"
#include "core/state.h"
#include "core/tick.h"

namespace {

using namespace art_test;

class LevelsPlayTest : public ArtTest {};

int Coord(Real v) { return ScreenCoord(v); }

// One tick's decision: LastKey and FireHeld as the keyboard handler would leave them.
void Steer() {
  const int w = PlayerSprite.Width, shipX = Coord(PlayerX), shipTop = Coord(PlayerY);
  const int centre = shipX + w / 2;
  FireHeld = true;
  // Shots that will reach the ship's rows over its width (with a margin) within 36 rows.
  int threat = 0, threats = 0;
  for (GameObject* b = EnemyBullets; b; b = b->Next) {
    int bx = Coord(b->X), by = Coord(b->Y);
    if (by + EnemyBulletSprite.Height >= shipTop - 36 && by < shipTop + PlayerSprite.Height &&
        bx + EnemyBulletSprite.Width > shipX - 4 && bx < shipX + w + 4) {
      threat += bx + EnemyBulletSprite.Width / 2;
      ++threats;
    }
  }
  auto go = [&](int dir) {
    if (dir < 0 && shipX <= 0) dir = 1;
    if (dir > 0 && shipX >= 319 - w) dir = -1;
    LastKey = dir < 0 ? MoveLeftKey : MoveRightKey;
  };
  if (threats) {
    go(threat / threats < centre ? 1 : -1);
    return;
  }
  // The lowest enemy, and where it will be when a shot fired now arrives.
  GameObject* target = nullptr;
  for (GameObject* e = Enemies; e; e = e->Next)
    if (!target || e->Y > target->Y ||
        (e->Y == target->Y && std::abs(e->X - shipX) < std::abs(target->X - shipX)))
      target = e;
  if (!target) return;
  double flight = (shipTop - target->Y - EnemySprite.Height) / BulletOffset;
  double aim = target->X + EnemySprite.Width / 2.0 + EnemyDirX * EnemyXOffset * flight;
  aim = std::clamp(aim, w / 2.0, 319.0 - w / 2.0);
  if (std::abs(aim - centre) <= 2)
    LastKey = uint8_t(MoveRightKey + 0x80);  // stand still
  else
    go(aim < centre ? -1 : 1);
}

struct Outcome {
  bool Cleared;
  int LivesLost;
  double Seconds;
};

Outcome PlayOneLevel(int number) {
  Lives = 3;
  EXPECT_EQ(LoadLevel(uint16_t(number), true), 0);
  PlayState = PlayRunning;
  LastKey = 0x81;
  const int limit = 127 * 600;  // ten minutes of play
  int tick = 0;
  for (; tick < limit; ++tick) {
    Steer();
    RunTickSteps();
    if (PlayState == PlayCleared || (PlayState == PlayGameOver && !Explosions)) break;
  }
  return {PlayState == PlayCleared, 3 - Lives, tick / 127.0};
}

TEST_F(LevelsPlayTest, ASimplePilotClearsEveryLevelWithinOneGamesLives) {
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));  // the tick draws enemy shots
  LoadGameSprites();
  GameSettings = DefaultGameSettings();
  double early = 0, late = 0;
  for (uint32_t run : {1u, 2u, 3u}) {
    int lost = 0;
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE("level " + std::to_string(n) + ", run " + std::to_string(run));
      RandSeed = run * 7919u + uint32_t(n);
      Outcome o = PlayOneLevel(n);
      EXPECT_TRUE(o.Cleared);
      lost += o.LivesLost;
      if (n <= 2) early += o.Seconds;
      if (n >= 6) late += o.Seconds;
      ClearPlayerBullets();
      ClearEnemyLists();
      ClearExplosions();
    }
    EXPECT_LT(lost, 3) << "run " << run << ": all eight levels on the lives of one game";
  }
  EXPECT_GT(late / 3, early / 2 * 1.5) << "the late levels hold out longer";
}

}  // namespace
