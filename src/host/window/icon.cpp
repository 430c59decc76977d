// The icon of icon.h: a 16x16 picture, one letter a pixel, doubled to 32x32 so it stays
// sharp where the desktop shows it small or large.
#include "host/window/icon.h"

#include <SDL.h>

#include <cstdint>

namespace host {
namespace {

// '.' clear, and the ship's colours.
const char* const kIcon[16] = {
    "................",
    ".......YY.......",
    ".......YY.......",
    "................",
    ".......CC.......",
    "......CWWC......",
    "......CWWC......",
    ".....CCBBCC.....",
    ".....CWBBWC.....",
    "..R.CCWWWWCC.R..",
    "..RCCWWWWWWCCR..",
    ".RCCWWWCCWWWCCR.",
    ".RCWWWCCCCWWWCR.",
    ".RRCCCC..CCCCRR.",
    "..O..OO..OO..O..",
    "......O..O......",
};

uint32_t Colour(char c) {
  switch (c) {
    case 'Y': return 0xFFFFFF55;  // the shot
    case 'C': return 0xFF2F6FD8;  // hull edge
    case 'W': return 0xFFD8E8FF;  // hull
    case 'B': return 0xFF10184C;  // cockpit
    case 'R': return 0xFFD83030;  // wing tips
    case 'O': return 0xFFFFA020;  // exhaust
    default: return 0;
  }
}

}  // namespace

void SetWindowIcon(SDL_Window* window) {
  static uint32_t pixels[32 * 32];
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) pixels[y * 32 + x] = Colour(kIcon[y / 2][x / 2]);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace host
