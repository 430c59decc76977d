// The window surface put on an X display by the host itself: the same scaling as the SDL
// window surface, but each picture sent with one shared-memory put and a flush, with no
// round trip to the X server after it, so a presented frame costs no wake-up of its own.
#pragma once

#include <SDL.h>

#include <memory>

#include "host/window/render_backend.h"

namespace host {

// A renderer for `window` when it is on an X display with the shared-memory extension, a
// 24-bit XRGB visual and a server on this machine; null otherwise (Wayland, other drivers,
// a remote display), and the caller takes SDL's window surface instead.
std::unique_ptr<RenderBackend> OpenX11Present(SDL_Window* window);

}  // namespace host
