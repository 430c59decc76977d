// The window's two drawing paths behind one interface: a renderer that scales a streaming
// texture (on the GPU, with vsync), and, where the GPU would be emulated on the CPU (no GPU,
// Xvfb), scaling straight into the window surface. The window host keeps the events and the
// frame; the renderer keeps all the state of its own way of putting the frame on the screen.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "host/scaling.h"
#include "host/screen.h"

namespace host {

// A frame to show: 0x00RRGGBB pixels, 320x200 or 640x400, and per row what changed since the
// last frame shown.
struct WindowFrame {
  const uint32_t* Pixels;
  int Width, Height;
  const RowSpan* Dirty;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Shows `frame` at 4:3 (or with square pixels) in the window the `mode` way; `whole` when
  // the window needs all of it drawn again (new, resized, exposed).
  virtual void Draw(const WindowFrame& frame, ScaleMode mode, Aspect shape, bool whole) = 0;
};

// When `software`: on an X display our own put of the window's pixels (x11_present.h), else
// the window surface when it is 32-bit XRGB; else, or failing those, a texture renderer.
// Throws HostError when the window can have neither.
std::unique_ptr<RenderBackend> OpenRenderer(SDL_Window* window, bool software);

}  // namespace host
