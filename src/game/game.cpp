// The game's main flow and its level progression. Everything a game loads is freed when the
// game ends and loaded again for the next one: only the settings survive from game to game.
#include "game/game.h"

#include <string>

#include "core/gameloop.h"
#include "core/level.h"
#include "core/state.h"
#include "game/credits.h"
#include "game/menu.h"
#include "machine/fatal.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"

void NextLevel() {
  PlayState = PlayRunning;
  ++LevelNumber;
  uint8_t result = LoadLevel(LevelNumber, true);
  if (result == 0) {
    // The banner goes straight to the visible screen for one second; no key is awaited.
    std::string banner = "LEVEL " + IntToText(LevelNumber);
    CopyFrame(BackgroundImage, VisibleScreen);
    DrawText(uint16_t(uint16_t(319 - banner.size() * FontSize) >> 1),
             uint16_t(uint16_t(199 - FontSize) >> 1), banner, VisibleScreen);
    BiosWait(1000);
  } else if (result == 2) {
    // Kept as it always was: a movement key still held as the last level ends repeats, and
    // its first repeat answers this key wait, so the banner flashes by.
    ShowMessage("CONGRATULATIONS!");
    PlayState = PlayAllDone;
    LevelNumber = 0;
  } else {
    FatalExit("Can't load level " + IntToText(LevelNumber) + "!", 1);
  }
}

void PlayGame() {
  FillFrame(0, VisibleScreen);
  LoadBackground();
  LoadGameSprites();
  ApplyPalette();
  LevelNumber = 0;
  Lives = StartLives;
  do {
    NextLevel();
    if (PlayState != PlayAllDone) PlayLevel();
    // As with "CONGRATULATIONS!": a movement key still held answers it with its repeat. The
    // fire key released meanwhile (here, during a banner or at the menu) is not seen, since
    // the game's own keyboard handler is not in place: it stays held into the next level.
    if (PlayState == PlayGameOver) ShowMessage("GAME OVER");
  } while (PlayState < PlayQuit || PlayState > PlayAllDone);
}

void ZkGameMain() {
  InitGame();
  SetVideoMode(0x13);
  for (;;) {
    ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));
    PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
    LoadFont();
    MenuChoice = 0;
    do {
      RunTitleMenu();
      if (MenuChoice == 1) ShowCredits();
      if (MenuChoice == 2) FatalExit(QuitMessage, 0);
    } while (MenuChoice != 0);  // after the credits the menu opens on their entry again
    PlayGame();
    FreeAllImages();
  }
}
