// The focus pause of focus_pause.h: the window events that send the window away and back.
#include "host/window/focus_pause.h"

#include <SDL.h>

namespace host {

void FocusPause::OnWindowEvent(int event, int64_t wall) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: hadFocus_ = true, lost_ = false; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: lost_ = hadFocus_; break;
    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
    default: return;
  }
  Update(wall);
}

void FocusPause::Update(int64_t wall) {
  bool paused = Paused();
  if (paused && !paused_) since_ = wall;
  if (!paused && paused_) away_ += wall - since_;
  paused_ = paused;
}

}  // namespace host
