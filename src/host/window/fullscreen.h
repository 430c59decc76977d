// Fullscreen on and off (Alt+Enter, --fullscreen, host.cfg). With a window manager SDL asks
// it for a fullscreen window. Without one nobody grants that: the window would keep its size
// while SDL drew for the screen's, a cropped corner. There the window is moved and sized to
// cover its display instead, and put back where it was. On the full screen the pointer is
// hidden while it is over the picture; SDL's hidden pointer is the window's own, so it shows
// again on another screen.
#pragma once

#include <SDL.h>

#include <optional>

namespace host {

// Whether a window manager runs on the window's X display (true elsewhere: Wayland, other
// systems, where one always does).
bool HasWindowManager(SDL_Window* window);

// The states the window manager holds the window in (_NET_WM_STATE on X11), whoever set them:
// the player may maximise the window or make it fullscreen with the window manager's own
// buttons and keys. Nothing where they cannot be read (no X11, no window manager).
struct ManagerState {
  bool Maximised = false, Fullscreen = false;
};
std::optional<ManagerState> ReadManagerState(SDL_Window* window);

class FullscreenSwitch {
 public:
  void Set(SDL_Window* window, bool on);
  bool On() const { return on_; }

 private:
  bool on_ = false, byHand_ = false;
  SDL_Rect saved_{0, 0, 0, 0};
};

}  // namespace host
