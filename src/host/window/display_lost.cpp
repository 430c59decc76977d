// The catch of display_lost.h on X. Xlib calls its I/O error handler when a connection to the
// server breaks, whichever of the process's connections finds out first (SDL's event loop or
// the window's own puts); the handler may not return, or Xlib ends the process itself. It runs
// the ending the host's entry gave, which ends the process without touching the display again.
#include "host/display_lost.h"

#if defined(ZK_HAVE_X11_PRESENT)
#include <X11/Xlib.h>
#endif

namespace host {

#if defined(ZK_HAVE_X11_PRESENT)
namespace {
int OnIoError(Display* display) {
  EndForLostDisplay(display && DisplayString(display) ? DisplayString(display) : "");
}
}  // namespace
#endif

void CatchLostDisplay() {
#if defined(ZK_HAVE_X11_PRESENT)
  XSetIOErrorHandler(OnIoError);
#endif
}

}  // namespace host
