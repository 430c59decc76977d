// The catch of display_lost.h. Xlib calls its I/O error handler when a connection to the
// server breaks, whichever of the process's connections finds out first (SDL's event loop or
// the window's own puts); the handler may not return, or Xlib ends the process itself. It runs
// the ending the host's entry gave, which ends the process without touching the display again.
#include "host/display_lost.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

#if defined(ZK_HAVE_X11_PRESENT)
#include <X11/Xlib.h>
#endif

namespace host {

namespace {

std::function<void(const std::string&)> g_end;

#if defined(ZK_HAVE_X11_PRESENT)
int OnIoError(Display* display) {
  const std::string name = display && DisplayString(display) ? DisplayString(display) : "";
  if (g_end) g_end(name);
  std::fprintf(stderr, "the display %s went away\n", name.c_str());
  std::fflush(stderr);
  _exit(129);
}
#endif

}  // namespace

void OnDisplayLost(std::function<void(const std::string&)> end) { g_end = std::move(end); }

void CatchLostDisplay() {
#if defined(ZK_HAVE_X11_PRESENT)
  XSetIOErrorHandler(OnIoError);
#endif
}

}  // namespace host
