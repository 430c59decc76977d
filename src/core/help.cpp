// The help page. It is drawn straight onto the visible screen over a clean background and
// waits by polling the keyboard port, since it runs inside the keyboard interrupt where no
// other interrupt is delivered.
#include "core/help.h"

#include "core/state.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"

namespace {

// Centred within columns 0 to 318 in unsigned 16-bit arithmetic: a line wider than the
// screen wraps to a position where nothing of it is drawn.
void DrawCentredLine(const std::string& text, uint16_t y) {
  const uint16_t width = uint16_t(text.size() * FontSize);
  DrawText(uint16_t(uint16_t(319 - width) >> 1), y, text, VisibleScreen);
}

}  // namespace

void ShowHelp() {
  CopyFrame(BackgroundImage, VisibleScreen);
  const uint16_t f = FontSize;
  DrawCentredLine(UpperCase("Zarvo Krenith v2.0"), 0);
  DrawCentredLine("BY " + UpperCase("Tovan Quellbrina") + "(" + UpperCase(AuthorAddress) + ")", f);
  DrawCentredLine("- HELP -", uint16_t(3 * f));
  DrawCentredLine("ESC:QUIT", uint16_t(5 * f));
  DrawCentredLine(UpperCase(KeyName(MoveLeftKey)) + ":MOVE LEFT", uint16_t(6 * f));
  DrawCentredLine(UpperCase(KeyName(MoveRightKey)) + ":MOVE RIGHT", uint16_t(7 * f));
  DrawCentredLine(UpperCase(KeyName(FireKey)) + ":SHOOT", uint16_t(8 * f));
  WaitKeyPress();
}
