// Frames and sprites: the drawing layer of both programs. Everything is composed in 320x200
// frames of palette indices, off screen in ScreenBuffer, then copied to video memory in one
// move. The operations keep no state and never fail; DrawSprite clips to all four edges.
#pragma once

#include <cstdint>

// A frame is 200 rows of 320 bytes, one palette index per pixel, row after row.
constexpr uint16_t FrameSize = 64000;
constexpr uint16_t FrameWidth = 320;
constexpr uint16_t FrameHeight = 200;

// Video memory in mode 13h (A000:0000).
extern uint8_t* const VisibleScreen;
// The off-screen frame; the programs allocate it with GetMem(FrameSize), FreeAllImages frees it.
extern uint8_t* ScreenBuffer;

// A picture: Width x Height palette indices, row after row, colour 0 transparent. Strips of
// square cells (font, explosion, arrow) keep cell k at Pixels + k * Width * Width.
struct Sprite {
  uint16_t Width = 0, Height = 0;
  uint8_t* Pixels = nullptr;
};

// BIOS set mode (INT 10h, AX = mode): 13h graphics, 3 text. Clears the screen and loads the
// default colours into the DAC.
void SetVideoMode(uint16_t mode);
// One DAC entry through ports 3C8h/3C9h; components are 6-bit.
void SetDacColour(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
void FillFrame(uint8_t colour, uint8_t* frame);
// Draws nothing outside 0..319 x 0..199.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* frame);
// Copying to VisibleScreen finishes a picture: the machine's frame point follows the copy.
void CopyFrame(const uint8_t* source, uint8_t* destination);
// Clipped blit of a width x height block with its top-left corner at (x, y); zeros skipped.
void DrawSprite(int16_t x, int16_t y, uint16_t width, uint16_t height, const uint8_t* pixels,
                uint8_t* frame);
