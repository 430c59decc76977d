// The frame loop of a level: installs the tick and keyboard handlers, draws whole frames from
// the shared state until the end code says the level is over, then puts the set-up vectors
// back. The loop only reads the shared state; the tick alone changes it.
#pragma once

#include <string>

// Plays the loaded level; on return PlayState is 1, 2 or 3.
void PlayLevel();
// One frame into ScreenBuffer: background, status line, ship, ship's shots, enemies, enemies'
// shots, explosions (back to front). Makes no call into the machine, so no tick falls inside.
void DrawGameFrame();
// "PAUSED", or "LIFES:" lives " LEVEL:" level.
std::string StatusText();
