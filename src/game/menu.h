// The title menu: the menu picture centred over a starfield flying towards the viewer, an
// animated arrow on the selected entry and the title line at the bottom. RunTitleMenu
// returns on Enter with the entry in MenuChoice; Esc ends the program.
#pragma once

#include <cstdint>

#include <string>

#include "machine/frames.h"
#include "machine/runtime.h"

// One star: a fixed direction from the screen centre and a depth that shrinks every frame.
struct Star {
  int16_t X;  // -79 .. 79
  int16_t Y;  // -49 .. 49
  Real Z;     // 300 far .. just above 0 near
};
constexpr uint16_t StarCount = 300;
constexpr uint32_t StarTableSize = StarCount * sizeof(Star);

// Heap block of StarCount stars while the menu is open, nullptr otherwise.
extern Star* StarTable;
// menu.pcx and arrow.pcx while the menu is open.
extern Sprite MenuSprite, ArrowSprite;

// The title line under the menu, upper-cased for the bitmap font (38 characters).
extern const char* const GameTitle;   // "Zarvo Krenith v2.0"
extern const char* const GameAuthor;  // "Tovan Quellbrina"
extern const char* const QuitMessage; // the line left on the console when the game ends
std::string TitleLine();

void RunTitleMenu();
// Frees the menu picture, the arrow and the star table; safe to repeat.
void FreeMenuImages();
// The grey ramp on DAC entries 236..255 and a fresh table of stars at depths 1 .. 300.
void InitStars();
// Advances every star by one step and plots it into ScreenBuffer.
void MoveAndDrawStars();
// Colour of a star at a depth: brighter every 15 units nearer; wraps to 0 at depth 300.
uint8_t StarColour(Real z);
