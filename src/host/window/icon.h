// The window's icon: the program's own small picture (the design of its desktop icons, which
// the program carries as data), so the window needs no file to show it.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace host {

// `design`: 16 x 16 pixels 0xAARRGGBB; null leaves the window as the desktop shows it.
void SetWindowIcon(SDL_Window* window, const uint32_t* design);

}  // namespace host
