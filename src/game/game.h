// The game's main flow: set-up once, then the title menu and games in turn for as long as the
// program runs. A game walks zklevel.1, zklevel.2, ... with three lives and ends on Esc, on
// the last life lost or when the next level file does not exist.
#pragma once

#include <cstdint>

constexpr uint16_t StartLives = 3;

// The program itself, run by the runtime's RunProgram; it ends only through FatalExit or a
// run-time error.
void ZkGameMain();
// Advances to the next level file: shows "LEVEL n" for a second, or "CONGRATULATIONS!" and
// PlayState 4 when there is no such file; any other failure to open it ends the program.
void NextLevel();
// One game from level 1 with StartLives lives, the pictures loaded; returns to the menu.
void PlayGame();
