// What a way of putting the window's frame on the screen does, one interface for all of them:
// the texture renderer and the window surface (renderer.cpp) and the own X put
// (x11_present.cpp). The window front end keeps the events and the frame; a backend keeps all
// the state of its own way of showing it.
#pragma once

#include <cstdint>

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

}  // namespace host
