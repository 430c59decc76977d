// The title menu over its starfield. Each pass redraws the whole frame (stars, menu picture,
// arrow frame, title line), shows it and waits 50 ms, so the stars and the arrow move at the
// pace of that wait. The arithmetic is 16-bit unsigned where the screen positions are
// worked out, as the game always did; DrawSprite clips whatever comes out.
#include "game/menu.h"

#include <string>

#include "core/state.h"
#include "machine/console.h"
#include "machine/fatal.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"

Star* StarTable = nullptr;
// The menu's own pictures, loaded when it opens and freed when Enter leaves it. Kept here
// rather than on the stack: a way out through Esc or a failed load leaves them to the end
// of the program, which must still be able to find them.
Sprite MenuSprite, ArrowSprite;

const char* const GameTitle = "Zarvo Krenith v2.0";
const char* const GameAuthor = "Tovan Quellbrina";
const char* const QuitMessage = "Zarvo Krenith v2.0 (22 Feb. 1999)";

namespace {

constexpr uint8_t GreyRampFirst = 236;  // entries 236..255 become a ramp, 255 black
constexpr Real StarStep = 5.0;
constexpr Real FarDepth = 300.0;

}  // namespace

std::string TitleLine() { return UpperCase(GameTitle) + " BY " + UpperCase(GameAuthor); }

void InitStars() {
  for (uint8_t i = 0; i < 20; ++i) SetDacColour(255 - i, 3 * i, 3 * i, 3 * i);
  // The draws go X, its sign, Y, its sign, star after star; the depths 1..300 spread the
  // field evenly from the first frame on.
  for (uint16_t i = 1; i <= StarCount; ++i) {
    Star& star = StarTable[i - 1];
    star.X = int16_t(Random(80));
    if (Random(2) == 1) star.X = int16_t(-star.X);
    star.Y = int16_t(Random(50));
    if (Random(2) == 1) star.Y = int16_t(-star.Y);
    star.Z = Real(i);
  }
}

uint8_t StarColour(Real z) {
  // At exactly 300, right after a restart, 236 + 20 wraps to colour 0: the star is drawn in
  // the colour the frame was cleared with, so it does not show for that one frame. Kept.
  return uint8_t(GreyRampFirst + Trunc(z) / 15);
}

void MoveAndDrawStars() {
  for (uint16_t i = 0; i < StarCount; ++i) {
    Star& star = StarTable[i];
    star.Z = star.Z - StarStep;
    if (star.Z <= 0.0) star.Z = FarDepth;  // restarts far away, same direction
    uint8_t colour = StarColour(star.Z);
    // X * 256 and Y * 256 fit in 16 bits; the division is real, the sums keep 16 bits.
    int16_t xs = int16_t(star.X * 256);
    int16_t ys = int16_t(star.Y * 256);
    uint16_t sx = uint16_t(Trunc(Real(xs) / star.Z) + 160);
    uint16_t sy = uint16_t(Trunc(Real(ys) / star.Z) + 100);
    if (sx < 320 && sy < 200) PutPixel(sx, sy, colour, ScreenBuffer);
  }
}

void FreeMenuImages() {
  if (MenuSprite.Pixels)
    FreeMem(MenuSprite.Pixels, uint16_t(MenuSprite.Width * MenuSprite.Height));
  if (ArrowSprite.Pixels)
    FreeMem(ArrowSprite.Pixels, uint16_t(ArrowSprite.Width * ArrowSprite.Height));
  if (StarTable) FreeMem(StarTable, StarTableSize);
  MenuSprite = Sprite{};
  ArrowSprite = Sprite{};
  StarTable = nullptr;
}

void RunTitleMenu() {
  Sprite& menu = MenuSprite;
  Sprite& arrow = ArrowSprite;
  LoadPcxImage("menu.pcx", menu.Width, menu.Height, PaletteBuffer, menu.Pixels);
  LoadPcxImage("arrow.pcx", arrow.Width, arrow.Height, PaletteBuffer, arrow.Pixels);
  ApplyPalette();  // the arrow was read last: its palette is the one applied
  StarTable = static_cast<Star*>(GetMem(StarTableSize));
  InitStars();

  const uint16_t aw = arrow.Width;
  // An arrow picture lower than it is wide holds no whole square frame: it is shown whole,
  // as a single frame, instead of reading frames beyond its pixels.
  uint16_t frames = uint16_t(arrow.Height / aw);
  uint16_t frameHeight = aw;
  if (frames == 0) {
    frames = 1;
    frameHeight = arrow.Height;
  }
  const std::string title = TitleLine();

  for (;;) {
    for (uint16_t frame = 0; frame < frames; ++frame) {
      if (KeyPressed()) {  // one key per pass, in the order typed
        char key = ReadKey();
        if (key == 27) {
          FatalExit(QuitMessage, 0);
        } else if (key == 13) {
          FreeMenuImages();
          return;
        } else if (key == 0) {
          char code = ReadKey();  // an extended key: read it whole
          if (code == 0x48 && MenuChoice > 0) --MenuChoice;
          if (code == 0x50 && MenuChoice < 2) ++MenuChoice;
        }
      }
      FillFrame(0, ScreenBuffer);
      MoveAndDrawStars();
      int16_t mx = int16_t(uint16_t(319 - menu.Width) >> 1);
      int16_t my = int16_t(uint16_t(199 - menu.Height) >> 1);
      DrawSprite(mx, my, menu.Width, menu.Height, menu.Pixels, ScreenBuffer);
      // Entry 1 is centred; entries 0 and 2 are a third of the picture higher and lower.
      int16_t ax = int16_t(uint16_t(uint16_t(uint16_t(319 - menu.Width) >> 1) - aw - 2));
      int16_t ay = int16_t(uint16_t(uint16_t(uint16_t(199 - aw) >> 1) +
                                    uint16_t(uint16_t(MenuChoice - 1) * (menu.Height / 3))));
      DrawSprite(ax, ay, aw, frameHeight, arrow.Pixels + uint16_t(frame * aw * aw),
                 ScreenBuffer);
      DrawText(uint16_t(uint16_t(319 - 38 * FontSize) >> 1), uint16_t(199 - FontSize), title,
               ScreenBuffer);
      CopyFrame(ScreenBuffer, VisibleScreen);
      BiosWait(50);
    }
  }
}
