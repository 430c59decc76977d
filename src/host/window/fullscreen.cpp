// The fullscreen switch of fullscreen.h. Whether a window manager runs is asked the way
// window managers announce themselves (_NET_SUPPORTING_WM_CHECK on the root window), through
// the X library SDL has loaded already, so the host links no X library of its own.
#include "host/window/fullscreen.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace host {
namespace {

// Any doubt counts as a manager being there: another video driver, no loaded X library or a
// missing symbol all give true, so Set then leaves the switch to SDL.
bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
  // RTLD_NOLOAD yields a handle only if the library is already in the process, but still takes a
  // reference, which the dlclose below gives back.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
  auto free = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  bool found = true;
  if (intern && get && free) {
    Display* d = wm.info.x11.display;
    // True means only if it exists: the result is 0 when no client has ever named this atom, and
    // the property read is then skipped.
    Atom check = intern(d, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, with a count of 0, so the count decides.
    found = check != 0 &&
            get(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                &count, &after, &data) == Success &&
            count > 0;
    if (data) free(data);
  }
  dlclose(x11);
  return found;
#else
  (void)window;
  return true;
#endif
}

}  // namespace

void FullscreenSwitch::Set(SDL_Window* window, bool on) {
  // A second "on" would otherwise overwrite saved_ with the covering size.
  if (on == on_) return;
  if (on) {
    if (HasWindowManager(window)) {
      // Remembered so that switching off undoes the same method, even if a manager has come or
      // gone since.
      byHand_ = false;
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      byHand_ = true;
      SDL_GetWindowPosition(window, &saved_.x, &saved_.y);
      SDL_GetWindowSize(window, &saved_.w, &saved_.h);
      SDL_Rect d{0, 0, 0, 0};
      // The origin matters with several displays: one to the right of a 1920-wide display starts
      // at x = 1920, not 0.
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &d);
      SDL_SetWindowBordered(window, SDL_FALSE);
      SDL_SetWindowPosition(window, d.x, d.y);
      SDL_SetWindowSize(window, d.w, d.h);
    }
  } else if (byHand_) {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, saved_.w, saved_.h);
    SDL_SetWindowPosition(window, saved_.x, saved_.y);
  } else {
    SDL_SetWindowFullscreen(window, 0);
  }
  on_ = on;
}

}  // namespace host
