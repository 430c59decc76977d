// The icon of icon.h: the 16 x 16 design doubled to 32 x 32, so it stays sharp where the
// desktop shows it small or large.
#include "host/window/icon.h"

#include <SDL.h>

namespace host {

void SetWindowIcon(SDL_Window* window, const uint32_t* design) {
  if (!design) return;
  static uint32_t pixels[32 * 32];
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) pixels[y * 32 + x] = design[(y / 2) * 16 + x / 2];
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace host
