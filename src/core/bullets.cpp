// Shots and explosions: the last three steps of a tick. The end code of a level is decided
// each time an explosion finishes, so the scene goes on until the last one has played.
#include "core/bullets.h"

#include "core/formation.h"
#include "core/state.h"
#include "machine/frames.h"
#include "machine/pcx.h"

void AdvanceExplosions() {
  ListCursor = Explosions;
  while (ListCursor != nullptr) {
    GameObject* explosion = ListCursor;
    *explosion->FrameCounter = *explosion->FrameCounter + FrameDelay;
    if (ExplosionSprite.Width == 0) RunError(200);  // frames = height div width
    const Real frames = Real(ExplosionSprite.Height / ExplosionSprite.Width);
    if (*explosion->FrameCounter < frames) {
      ListCursor = explosion->Next;
      continue;
    }
    FreeMem(explosion->FrameCounter, sizeof(Real));
    UnlinkObject(ListCursor, Explosions);
    // Only a finished explosion ends a level, so a level without enemies never ends by
    // itself: a quirk kept on purpose, Esc leaves it.
    if (Enemies == nullptr) PlayState = PlayCleared;
    // Game over wins over a cleared level.
    if (Lives == 0) PlayState = PlayGameOver;
  }
}

bool EnemyBulletHitsPlayer() {
  GameObject* bullet = ListCursor;
  if (!RectsOverlap(ScreenCoord(bullet->X), ScreenCoord(bullet->Y), EnemyBulletSprite.Width,
                    EnemyBulletSprite.Height, ScreenCoord(PlayerX), ScreenCoord(PlayerY),
                    PlayerSprite.Width, PlayerSprite.Height))
    return false;
  UnlinkObject(ListCursor, EnemyBullets);
  LoseLife();
  return true;
}

void MoveEnemyBullets() {
  ListCursor = EnemyBullets;
  while (ListCursor != nullptr) {
    GameObject* bullet = ListCursor;
    // Drawn from inside the tick, where it stood before this tick's move; the frame loop's
    // next background copy wipes it unless the copy has already been made.
    DrawSprite(ScreenCoord(bullet->X), ScreenCoord(bullet->Y), EnemyBulletSprite.Width,
               EnemyBulletSprite.Height, EnemyBulletSprite.Pixels, ScreenBuffer);
    bullet->Y = bullet->Y + BulletOffset;
    if (bullet->Y > 199.0)
      UnlinkObject(ListCursor, EnemyBullets);
    else if (!EnemyBulletHitsPlayer())
      ListCursor = bullet->Next;
  }
}

bool PlayerBulletHitsEnemy() {
  GameObject* bullet = ListCursor;
  const int16_t bx = ScreenCoord(bullet->X), by = ScreenCoord(bullet->Y);
  // Only the first enemy in list order that the shot overlaps is destroyed.
  for (GameObject* enemy = Enemies; enemy != nullptr; enemy = enemy->Next) {
    if (RectsOverlap(bx, by, PlayerBulletSprite.Width, PlayerBulletSprite.Height,
                     ScreenCoord(enemy->X), ScreenCoord(enemy->Y), EnemySprite.Width,
                     EnemySprite.Height)) {
      UnlinkObject(ListCursor, PlayerBullets);
      GameObject* target = enemy;
      DestroyEnemy(target);
      return true;
    }
  }
  return false;
}

void MovePlayerBullets() {
  ListCursor = PlayerBullets;
  while (ListCursor != nullptr) {
    GameObject* bullet = ListCursor;
    bullet->Y = bullet->Y - BulletOffset;
    if (Real(PlayerBulletSprite.Height) + bullet->Y < 0.0) {
      UnlinkObject(ListCursor, PlayerBullets);
    } else if (PlayerBulletHitsEnemy()) {
      // The last enemy took every shot with it, the node the cursor moved to included.
      if (Enemies == nullptr) {
        ListCursor = nullptr;
        return;
      }
    } else {
      ListCursor = bullet->Next;
    }
  }
}
