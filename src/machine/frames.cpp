// Frames and sprites. Each operation is one tight loop with its clipping decided before the
// loop; nothing here keeps state, so the tick may draw while the main flow draws.
#include "machine/frames.h"

#include <cstring>

#include "pc/pc.h"
#include "pc/video.h"

uint8_t* const VisibleScreen = &pc::g_memory[pc::kVgaBase];
uint8_t* ScreenBuffer = nullptr;

// Drawing straight into video memory is a write the machine cannot see: it is told, so the
// hosts know the picture may have changed without comparing it.
static void Drawing(const uint8_t* frame) {
  if (frame == VisibleScreen) pc::NoteScreenWrite();
}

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

void FillFrame(uint8_t colour, uint8_t* frame) {
  Drawing(frame);
  std::memset(frame, colour, FrameSize);
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* frame) {
  // The editor's marker and other callers may stray off the frame: never write outside it.
  if (x >= FrameWidth || y >= FrameHeight) return;
  Drawing(frame);
  frame[y * FrameWidth + x] = colour;
}

void CopyFrame(const uint8_t* source, uint8_t* destination) {
  Drawing(destination);
  if (source != destination) std::memmove(destination, source, FrameSize);
  if (destination == VisibleScreen) pc::FramePoint();
}

void DrawSprite(int16_t x, int16_t y, uint16_t width, uint16_t height, const uint8_t* pixels,
                uint8_t* frame) {
  Drawing(frame);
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

  // Eight pixels at a time: a byte mask of the non-zero source bytes merges them into the
  // frame in one store; the last few pixels of a row go one by one.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  const uint32_t wide = cols & ~7u;
  for (uint32_t r = 0; r < rows; ++r) {
    uint32_t c = 0;
    for (; c < wide; c += 8) {
      uint64_t s, d;
      std::memcpy(&s, src + c, 8);
      std::memcpy(&d, dst + c, 8);
      const uint64_t nonZero = (((s & kLow7) + kLow7) | s) & kHigh;
      const uint64_t mask = (nonZero >> 7) * 0xFF;
      d = (d & ~mask) | (s & mask);
      std::memcpy(dst + c, &d, 8);
    }
    for (; c < cols; ++c)
      if (src[c] != 0) dst[c] = src[c];
    dst += FrameWidth;
    src += cols + skip;
  }
}
