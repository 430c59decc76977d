// Pause when the window is away: while it has lost the focus or is minimised, the window host
// does not come back from its wait, so the machine's time stands still and the program (and a
// recording of it) goes on exactly where it was. A window that never had the focus runs on:
// with no window manager to give it one, or started behind another window, it would else
// never start.
#pragma once

#include <cstdint>

namespace host {

class FocusPause {
 public:
  bool Enabled = true;  // false with --no-focus-pause
  // An SDL window event (SDL_WINDOWEVENT_*) at wall time `wall`.
  void OnWindowEvent(int event, int64_t wall);
  bool Paused() const { return Enabled && (lost_ || minimised_); }
  // The wall time spent away since it was last asked, once the window is back; 0 meanwhile.
  int64_t TakeAway() {
    int64_t a = away_;
    away_ = 0;
    return a;
  }

 private:
  void Update(int64_t wall);
  bool hadFocus_ = false, lost_ = false, minimised_ = false, paused_ = false;
  int64_t since_ = 0, away_ = 0;
};

}  // namespace host
