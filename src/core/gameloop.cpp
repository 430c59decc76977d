// The frame loop of a level. It draws each frame without calling into the machine until the
// copy to the visible screen, which is the frame point where ticks and keys are delivered:
// so no tick step ever falls inside a drawing pass, and a frame never shows a half-moved
// scene or follows a node that a tick has freed.
#include "core/gameloop.h"

#include "core/keyboard_handler.h"
#include "core/lists.h"
#include "core/state.h"
#include "core/tick.h"
#include "machine/console.h"
#include "machine/exit.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/pcx.h"

std::string StatusText() {
  if (Paused) return "PAUSED";
  // "LIFES:" is the game's own spelling and stays.
  return "LIFES:" + IntToText(Lives) + " LEVEL:" + IntToText(LevelNumber);
}

void DrawGameFrame() {
  CopyFrame(BackgroundImage, ScreenBuffer);
  DrawText(0, uint16_t(200 - FontSize), StatusText(), ScreenBuffer);
  DrawSprite(ScreenCoord(PlayerX), ScreenCoord(PlayerY), PlayerSprite.Width, PlayerSprite.Height,
             PlayerSprite.Pixels, ScreenBuffer);
  DrawObjectList(PlayerBullets, PlayerBulletSprite);
  DrawObjectList(Enemies, EnemySprite);
  DrawObjectList(EnemyBullets, EnemyBulletSprite);
  DrawExplosions();
}

void PlayLevel() {
  PlayState = PlayRunning;
  LastKey = 0x81;  // Esc's release code: no movement, no quit pending
  SetIntVec(0x1C, TickHandler);
  SetIntVec(0x09, KeyboardHandler);
  for (;;) {
    DrawGameFrame();
    CopyFrame(ScreenBuffer, VisibleScreen);
    if (PlayState == PlayCleared && PlayerY < -Real(PlayerSprite.Height)) break;
    if (PlayState == PlayGameOver && Explosions == nullptr) break;
    if (PlayState == PlayQuit) break;
  }
  SetIntVec(0x1C, SavedTickVector);
  SetIntVec(0x09, SavedKeyboardVector);
}
