// The enemy formation moves as one: a pass moves every enemy by the same step, and a pass in
// which any enemy left the screen turns the formation back on that axis and is run again.
#include "core/formation.h"

#include "core/state.h"
#include "machine/pcx.h"

bool RectsOverlap(int16_t x1, int16_t y1, uint16_t w1, uint16_t h1, int16_t x2, int16_t y2,
                  uint16_t w2, uint16_t h2) {
  // Unsigned 16-bit throughout, as the game always compared: a negative left or top edge is
  // a huge number and overlaps nothing on screen.
  const uint16_t ux1 = uint16_t(x1), uy1 = uint16_t(y1), ux2 = uint16_t(x2), uy2 = uint16_t(y2);
  if (uint16_t(ux1 + w1 - 1) < ux2) return false;
  if (uint16_t(ux2 + w2 - 1) < ux1) return false;
  if (uint16_t(uy1 + h1 - 1) < uy2) return false;
  if (uint16_t(uy2 + h2 - 1) < uy1) return false;
  return true;
}

void LoseLife() {
  if (Lives > 0) Lives = uint16_t(Lives - 1);
  // The ship explodes on every loss, also with no life left; it stays where it is.
  CreateExplosion(PlayerX, PlayerY);
}

void DestroyEnemy(GameObject*& cursor) {
  GameObject* enemy = cursor;
  CreateExplosion(enemy->X, enemy->Y);
  UnlinkObject(cursor, Enemies);
  if (Enemies == nullptr) {
    ClearPlayerBullets();
    ClearEnemyLists();
  }
}

namespace {

// One pass over the formation; returns whether it turned the formation back on any axis.
bool FormationPass() {
  bool hitX = false, hitY = false;
  ListCursor = Enemies;
  while (ListCursor != nullptr) {
    GameObject* enemy = ListCursor;
    enemy->X = enemy->X + Real(EnemyDirX) * EnemyXOffset;
    if (Real(EnemySprite.Width) + enemy->X > 319.0)
      hitX = true;
    else if (enemy->X < 0.0)
      hitX = true;
    enemy->Y = enemy->Y + Real(EnemyDirY) * EnemyYOffset;
    if (Real(EnemySprite.Height) + enemy->Y > 199.0)
      hitY = true;
    else if (enemy->Y < 0.0)
      hitY = true;

    if (Random(RandomShoot) == 0) {
      // Centred under the enemy at a whole pixel; the sum wraps in 32 bits.
      const uint16_t spare = uint16_t(EnemySprite.Width - EnemyBulletSprite.Width);
      const int32_t x = int32_t(uint32_t(Trunc(enemy->X)) + uint32_t(spare >> 1));
      CreateObject(Real(x), enemy->Y + Real(EnemySprite.Height), EnemyBullets);
    }

    if (RectsOverlap(ScreenCoord(enemy->X), ScreenCoord(enemy->Y), EnemySprite.Width,
                     EnemySprite.Height, ScreenCoord(PlayerX), ScreenCoord(PlayerY),
                     PlayerSprite.Width, PlayerSprite.Height)) {
      LoseLife();
      DestroyEnemy(ListCursor);
    } else {
      ListCursor = enemy->Next;
    }
  }
  if (hitX) EnemyDirX = int8_t(-EnemyDirX);
  if (hitY) EnemyDirY = int8_t(-EnemyDirY);
  return hitX || hitY;
}

}  // namespace

void MoveFormation() {
  // A turned pass is run again from where the last one left every enemy. Some placements can
  // never bring every enemy inside (an enemy wider than the screen, enemies beyond opposite
  // edges); the bound keeps such a tick finite and the level playable.
  for (int pass = 0; pass < MaxFormationPasses; ++pass)
    if (!FormationPass()) break;
}
