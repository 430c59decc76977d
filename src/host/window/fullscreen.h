// Fullscreen on and off (Alt+Enter, --fullscreen, host.cfg). With a window manager SDL asks
// it for a fullscreen window. Without one nobody grants that: the window would keep its size
// while SDL drew for the screen's, a cropped corner. There the window is moved and sized to
// cover its display instead, and put back where it was.
#pragma once

#include <SDL.h>

namespace host {

class FullscreenSwitch {
 public:
  void Set(SDL_Window* window, bool on);
  bool On() const { return on_; }

 private:
  bool on_ = false, byHand_ = false;
  SDL_Rect saved_{0, 0, 0, 0};
};

}  // namespace host
