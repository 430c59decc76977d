// The fullscreen switch of fullscreen.h. Whether a window manager runs is asked the way
// window managers announce themselves (_NET_SUPPORTING_WM_CHECK on the root window), through
// the X library SDL has loaded already, so the host links no X library of its own; so are the
// states the window manager holds the window in (_NET_WM_STATE on the window).
#include "host/window/fullscreen.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <vector>

namespace host {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The few X library calls asked for here, from the library SDL has loaded; false when the
// window is not on X11 or the library is not there.
struct XCalls {
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  void* Library = nullptr;
  Display* Dpy = nullptr;
  ::Window Win = 0;
  InternAtom Intern = nullptr;
  GetProperty Get = nullptr;
  Free Release = nullptr;

  explicit XCalls(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
    if (!(Library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))) return;
    Dpy = wm.info.x11.display;
    Win = wm.info.x11.window;
    Intern = reinterpret_cast<InternAtom>(dlsym(Library, "XInternAtom"));
    Get = reinterpret_cast<GetProperty>(dlsym(Library, "XGetWindowProperty"));
    Release = reinterpret_cast<Free>(dlsym(Library, "XFree"));
  }
  ~XCalls() {
    if (Library) dlclose(Library);
  }
  XCalls(const XCalls&) = delete;
  XCalls& operator=(const XCalls&) = delete;
  bool Usable() const { return Library && Intern && Get && Release; }

  // Up to `most` 32-bit items of the property `name` of `on`; false when it is not there.
  bool Property(::Window on, const char* name, long most, std::vector<unsigned long>& items) {
    items.clear();
    Atom atom = Intern(Dpy, name, True);
    if (atom == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = Get(Dpy, on, atom, 0, most, False, AnyPropertyType, &type, &format, &count, &after,
                  &data) == Success &&
              type != 0;
    if (ok && data && format == 32) {
      const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
      items.assign(values, values + count);
    }
    if (data) Release(data);
    return ok;
  }
};
#endif

}  // namespace

bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  XCalls x(window);
  if (!x.Usable()) return true;
  std::vector<unsigned long> items;
  return x.Property(DefaultRootWindow(x.Dpy), "_NET_SUPPORTING_WM_CHECK", 1, items) &&
         !items.empty();
#else
  (void)window;
  return true;
#endif
}

std::optional<ManagerState> ReadManagerState(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  XCalls x(window);
  if (!x.Usable()) return std::nullopt;
  std::vector<unsigned long> root, states;
  if (!x.Property(DefaultRootWindow(x.Dpy), "_NET_SUPPORTING_WM_CHECK", 1, root) || root.empty())
    return std::nullopt;
  ManagerState state;
  x.Property(x.Win, "_NET_WM_STATE", 64, states);
  Atom full = x.Intern(x.Dpy, "_NET_WM_STATE_FULLSCREEN", True);
  Atom wide = x.Intern(x.Dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
  Atom tall = x.Intern(x.Dpy, "_NET_WM_STATE_MAXIMIZED_VERT", True);
  bool across = false, down = false;
  for (unsigned long s : states) {
    if (s == 0) continue;
    state.Fullscreen |= s == full;
    across |= s == wide;
    down |= s == tall;
  }
  // Maximised one way only (a window manager's "maximise vertically") keeps a size of the
  // player's choosing the other way: it is a normal window.
  state.Maximised = across && down;
  return state;
#else
  (void)window;
  return std::nullopt;
#endif
}

void FullscreenSwitch::Set(SDL_Window* window, bool on) {
  if (on == on_) return;
  if (on) {
    if (HasWindowManager(window)) {
      byHand_ = false;
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      byHand_ = true;
      SDL_GetWindowPosition(window, &saved_.x, &saved_.y);
      SDL_GetWindowSize(window, &saved_.w, &saved_.h);
      SDL_Rect d{0, 0, 0, 0};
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
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  on_ = on;
}

}  // namespace host
