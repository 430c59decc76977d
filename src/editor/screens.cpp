// The editing field and the help page, drawn with the bitmap font. Everything the font
// cannot show is upper-cased first; positions are multiples of the glyph size or centred on
// the screen in unsigned 16-bit arithmetic, as the layout was always computed.
#include "editor/screens.h"

#include <cstdint>

#include "core/lists.h"
#include "core/state.h"
#include "editor/edit_state.h"
#include "machine/console.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

namespace {

// A position beyond the 32-bit range can only come from a level file not written by the
// editor; it is shown at the nearest 32-bit value instead of ending the program.
int32_t ShownCoordinate(Real value) {
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return Trunc(value);
}

// The enemies as the game draws them, except that one beyond the 32-bit range, which lies far
// off the screen anyway, is left out of the picture instead of ending the program.
void DrawEnemies() {
  auto inRange = [](Real v) { return v > -2147483649.0 && v < 2147483648.0; };
  for (GameObject* node = Enemies; node != nullptr; node = node->Next) {
    if (!inRange(node->X) || !inRange(node->Y)) continue;
    DrawSprite(ScreenCoord(node->X), ScreenCoord(node->Y), EnemySprite.Width, EnemySprite.Height,
               EnemySprite.Pixels, ScreenBuffer);
  }
}

// Centred as if on a screen 319 (or 320) pixels wide: the x wraps like a 16-bit word.
uint16_t CentredX(uint16_t width, uint16_t length) {
  return uint16_t(width - length * FontSize) >> 1;
}

// A marker pixel is a plain store, so a corner outside the frame is simply left out.
void MarkerPixel(int64_t x, int64_t y, uint8_t colour) {
  if (x < 0 || x >= FrameWidth || y < 0 || y >= FrameHeight) return;
  PutPixel(uint16_t(x), uint16_t(y), colour, ScreenBuffer);
}

void DrawSelectionMarker(uint8_t colour) {
  const int64_t x = ShownCoordinate(SelectedEnemy->X);
  const int64_t y = ShownCoordinate(SelectedEnemy->Y);
  const int64_t w = EnemySprite.Width, h = EnemySprite.Height;
  // top left
  MarkerPixel(x, y, colour);
  MarkerPixel(x + 1, y, colour);
  MarkerPixel(x, y + 1, colour);
  // top right
  MarkerPixel(x + w - 1, y, colour);
  MarkerPixel(x + w - 2, y, colour);
  MarkerPixel(x + w - 1, y + 1, colour);
  // bottom left
  MarkerPixel(x, y + h - 1, colour);
  MarkerPixel(x, y + h - 2, colour);
  MarkerPixel(x + 1, y + h - 1, colour);
  // bottom right
  MarkerPixel(x + w - 1, y + h - 1, colour);
  MarkerPixel(x + w - 2, y + h - 1, colour);
  MarkerPixel(x + w - 1, y + h - 2, colour);
}

void HelpRow(uint16_t x, uint16_t row, const std::string& text) {
  DrawText(x, uint16_t(row * FontSize), text, VisibleScreen);
}

}  // namespace

std::string PositionText() {
  return "X:" + IntToText(ShownCoordinate(SelectedEnemy->X)) + " Y:" +
         IntToText(ShownCoordinate(SelectedEnemy->Y));
}

std::string LevelText() {
  return "LEVEL:" + (LevelNumber == 0 ? std::string("(UNTITLED)") : IntToText(LevelNumber));
}

void DrawEditorScreen() {
  // One colour per picture for the whole marker, so it flickers from frame to frame.
  DrawEditorField(uint8_t(Random(256)));
}

void DrawEditorField(uint8_t colour) {
  const std::string level = LevelText();
  const uint16_t bottom = uint16_t(FrameHeight - FontSize);
  DrawText(0, bottom, PositionText(), ScreenBuffer);
  DrawText(CentredX(319, uint16_t(level.size())), bottom, level, ScreenBuffer);
  if (LevelModified) DrawText(uint16_t(319 - 8 * FontSize), bottom, "MODIFIED", ScreenBuffer);
  DrawEnemies();
  DrawSelectionMarker(colour);
}

void ShowEditorHelp() {
  CopyFrame(BackgroundImage, VisibleScreen);
  HelpRow(CentredX(320, 40), 0,
          UpperCase("Level Editor v1.0") + " FOR " + UpperCase("Zarvo Krenith v2.0"));
  HelpRow(0, 1, "BY " + UpperCase("Tovan Quellbrina") + " (" + UpperCase("tq@krenith.example") +
                    ")");
  // Placed as if it had 11 characters, one and a half glyphs left of the centre: the page
  // has always looked like this.
  HelpRow(CentredX(319, 11), 3, "- HELP -");
  HelpRow(0, 5, "(EDTING MODE)");
  HelpRow(0, 6, " ESC:QUIT EDITOR   ENTER:PLAY");
  HelpRow(0, 7, "   +:SELECT NEXT       -:SELECT PREVIOUS");
  HelpRow(0, 8, " INS:CREATE NEW      DEL:ERASE SELECTED");
  HelpRow(0, 9, "PGUP:MOVE TO TOP    PGDN:MOVE TO BOTTOM  ");
  HelpRow(0, 10, "HOME:MOVE TO LEFT    END:MOVE TO RIGHT");
  HelpRow(0, 11, "  F1:HELP SCREEN      F2:NEW LEVEL");
  HelpRow(0, 12, "  F3:GAME SETTINGS    F4:LEVEL SETTINGS");
  HelpRow(0, 13, "  F5:OPEN LEVEL       F6:SAVE LEVEL");
  HelpRow(CentredX(319, 37), 15, "USE THE ARROW KEYS TO MOVE THE CURSOR");
  HelpRow(0, 17, "(PLAYING MODE)");
  HelpRow(0, 18, "ESC:QUIT GAME");
  // The keys in force now, so a key changed with F3 shows at once.
  HelpRow(0, 19, UpperCase(KeyName(MoveLeftKey)) + ":MOVE LEFT");
  HelpRow(0, 20, UpperCase(KeyName(MoveRightKey)) + ":MOVE RIGHT");
  HelpRow(0, 21, UpperCase(KeyName(FireKey)) + ":SHOOT");
  // Only the first code of a key is taken; a function key's scan code stays queued and
  // matches nothing when the editor reads it as a first code.
  ReadKey();
}
