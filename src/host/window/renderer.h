// The window's drawing paths behind one interface (render_backend.h): a renderer that scales
// a streaming texture (on the GPU, with vsync), and, where the GPU would be emulated on the
// CPU (no GPU, Xvfb), the own X put or scaling straight into the window surface.
#pragma once

#include <SDL.h>

#include <memory>

#include "host/window/render_backend.h"

namespace host {

// When `software`: on an X display our own put of the window's pixels (x11_present.h), else
// the window surface when it is 32-bit XRGB; else, or failing those, a texture renderer.
// Throws HostError when the window can have neither.
std::unique_ptr<RenderBackend> OpenRenderer(SDL_Window* window, bool software);

}  // namespace host
