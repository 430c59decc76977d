// The window's icon: the player's ship under a falling shot, drawn here as a small pixel
// picture of our own, so the window needs no file to show it.
#pragma once

struct SDL_Window;

namespace host {

void SetWindowIcon(SDL_Window* window);

}  // namespace host
