// The X server's own repeat of a held key, off while the window has the keyboard: the emulated
// keyboard makes its own repeats, and the server's would wake the window many times a second
// for presses it drops. Only the focused window gets keys, so no other program sees the
// difference; the server puts the repeat back by itself should the window's connection end.
#pragma once

struct _XDisplay;

namespace host {

class X11KeyRepeat {
 public:
  explicit X11KeyRepeat(_XDisplay* display);
  ~X11KeyRepeat();
  X11KeyRepeat(const X11KeyRepeat&) = delete;
  X11KeyRepeat& operator=(const X11KeyRepeat&) = delete;
  // The window got or lost the keyboard's focus.
  void Focus(bool has);

 private:
  _XDisplay* display_;
  bool wasOn_ = false;  // the player's repeat was on: ours to switch, and to give back
  bool off_ = false;
};

}  // namespace host
