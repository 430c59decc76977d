// The timer tick runs the whole simulation, and the ship is its first step. Positions are
// whole pixels for the ship: the edge tests use the full offset, the move only its whole part.
#include "core/tick.h"

#include "core/bullets.h"
#include "core/formation.h"
#include "core/lists.h"
#include "core/state.h"
#include "machine/exit.h"
#include "machine/pcx.h"

void RunTickSteps() {
  MovePlayer();
  MoveFormation();
  AdvanceExplosions();
  MoveEnemyBullets();
  MovePlayerBullets();
}

void TickHandler() {
  if (!TickBusy && !Paused) {
    TickBusy = true;
    RunTickSteps();
    TickBusy = false;
  }
  if (SavedTickVector != nullptr) SavedTickVector();
}

void MovePlayer() {
  // The quit request stays set while Esc is the latest tracked code; a later step of the same
  // tick may still replace it with the level's end.
  if (LastKey == 0x01) PlayState = PlayQuit;

  if (Enemies != nullptr) {
    const Real step = Real(Trunc(PlayerOffset));
    if (LastKey == MoveLeftKey) {
      if (PlayerX - PlayerOffset < 0.0)
        PlayerX = 0.0;
      else
        PlayerX = PlayerX - step;
    }
    if (LastKey == MoveRightKey) {
      const Real rightEdge = Real(uint16_t(319 - PlayerSprite.Width));
      if (PlayerX + PlayerOffset > rightEdge)
        PlayerX = rightEdge;
      else
        PlayerX = PlayerX + step;
    }
    // A new shot once the newest one has climbed above row 99.
    if (FireHeld && !(PlayerBullets != nullptr && PlayerBullets->Y >= 99.0)) {
      const uint16_t spare = uint16_t(PlayerSprite.Width - PlayerBulletSprite.Width);
      CreateObject(PlayerX + Real(spare >> 1), PlayerY - Real(PlayerBulletSprite.Height),
                   PlayerBullets);
    }
  } else if (Lives != 0) {
    // Every enemy is gone: the ship climbs out through the top of the screen.
    PlayerY = PlayerY - 1.0;
  }
}
