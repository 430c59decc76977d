// Frames and sprites. Each operation is one tight loop with its clipping decided before the
// loop; nothing here keeps state, so the tick may draw while the main flow draws.
#include "machine/frames.h"

#include <cstring>

#include "pc/pc.h"

uint8_t* const VisibleScreen = &pc::g_memory[pc::kVgaBase];
uint8_t* ScreenBuffer = nullptr;

void SetVideoMode(uint16_t mode) {
  pc::Registers regs;
  regs.ax = mode;
  pc::Interrupt(0x10, regs);
}

void SetDacColour(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  pc::OutPort(0x3C8, index);
  pc::OutPort(0x3C9, r);
  pc::OutPort(0x3C9, g);
  pc::OutPort(0x3C9, b);
}

void FillFrame(uint8_t colour, uint8_t* frame) { std::memset(frame, colour, FrameSize); }

void PutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* frame) {
  // The editor's marker and other callers may stray off the frame: never write outside it.
  if (x >= FrameWidth || y >= FrameHeight) return;
  frame[y * FrameWidth + x] = colour;
}

void CopyFrame(const uint8_t* source, uint8_t* destination) {
  if (source != destination) std::memmove(destination, source, FrameSize);
  if (destination == VisibleScreen) pc::FramePoint();
}

void DrawSprite(int16_t x, int16_t y, uint16_t width, uint16_t height, const uint8_t* pixels,
                uint8_t* frame) {
  uint32_t rows = height, cols = width, skip = 0;
  const uint8_t* src = pixels;
  int32_t top = y, left = x;

  if (top < 0) {  // rows hidden above the frame
    uint32_t hidden = uint32_t(-top);
    if (height <= hidden) return;
    rows = height - hidden;
    src += hidden * width;
    top = 0;
  }
  if (top >= FrameHeight) return;
  if (rows > uint32_t(FrameHeight - top)) rows = FrameHeight - top;
  uint8_t* dst = frame + top * FrameWidth;

  if (left < 0) {  // columns hidden left of the frame
    uint32_t hidden = uint32_t(-left);
    if (width <= hidden) return;
    cols = width - hidden;
    skip = hidden;
    src += hidden;
    left = 0;
  }
  if (left >= FrameWidth) return;
  if (cols >= uint32_t(FrameWidth - left)) {
    skip += cols - (FrameWidth - left);
    cols = FrameWidth - left;
  }
  dst += left;

  const uint32_t dstStep = FrameWidth - cols;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      uint8_t v = *src++;
      if (v != 0) *dst = v;
      ++dst;
    }
    dst += dstStep;
    src += skip;
  }
}
