// The key repeat switch of x11_repeat.h, through the server's keyboard extension.
#include "host/window/x11_repeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace host {

X11KeyRepeat::X11KeyRepeat(_XDisplay* display) : display_(display) {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display_, &opcode, &event, &error, &major, &minor)) return;
  XKeyboardState state;
  XGetKeyboardControl(display_, &state);
  wasOn_ = state.global_auto_repeat == AutoRepeatModeOn;
  if (!wasOn_) return;
  // Should the connection end while the repeat is off (a crash), the server turns it on.
  unsigned int flags = XkbPCF_AutoResetControlsMask;
  XkbSetPerClientControls(display_, XkbPCF_AutoResetControlsMask, &flags);
  unsigned int controls = XkbRepeatKeysMask, values = XkbRepeatKeysMask;
  XkbSetAutoResetControls(display_, XkbRepeatKeysMask, &controls, &values);
}

X11KeyRepeat::~X11KeyRepeat() { Focus(false); }

void X11KeyRepeat::Focus(bool has) {
  if (!wasOn_ || has == off_) return;
  XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, has ? 0 : XkbRepeatKeysMask);
  XFlush(display_);
  off_ = has;
}

}  // namespace host
