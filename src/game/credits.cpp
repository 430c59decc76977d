// The credits screen, drawn straight onto the visible screen: nothing moves, so no
// off-screen frame is needed. The text uses the BIOS's own character font rather than
// font.pcx, so it can use lower case and every mark.
#include "game/credits.h"

#include <cstring>

#include "game/credits_picture.h"
#include "machine/console.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "pc/pc.h"

const CreditsPictureRecord CreditsPicture = {CreditsWidth, CreditsHeight, CreditsPixels,
                                             CreditsPalette};

// Lines 1..15 stand right of the 118-pixel picture (column 15, at most 25 characters),
// lines 16..20 below it from column 0 (at most 40 characters).
const CreditLine CreditLines[CreditLineCount] = {
    {126, 0, "Zarvo Krenith v2.0"},
    {126, 8, "by Tovan Quellbrina"},
    {126, 16, "An arcade shooter for"},
    {126, 24, "VGA and the keyboard."},
    {126, 40, "Program and design:"},
    {126, 48, "  Tovan Quellbrina"},
    {126, 56, "Pictures and levels:"},
    {126, 64, "  made with our own"},
    {126, 72, "  tools and editor"},
    {126, 88, "Comments,questions and"},
    {126, 96, "suggestions are welcomed!"},
    {126, 112, "Special thanks to:"},
    {126, 120, "everyone who played the"},
    {126, 128, "first waves and said so."},
    {126, 144, "Greetings to all pilots"},
    {0, 152, "who made it past the last wave, and to"},
    {0, 160, "everyone who builds levels of their own."},
    {0, 176, "CONTACT INFORMATION:"},
    {0, 184, "tq@krenith.example (levels welcome)"},
    {0, 192, "Send your levels and scores by mail."},
};

void SetBiosCursor(uint8_t column, uint8_t row) {
  pc::Registers regs;
  regs.ax = 0x0200;
  regs.bx = 0;  // page 0
  regs.dx = uint16_t(row << 8 | column);
  pc::Interrupt(0x10, regs);
}

void WriteBiosChar(char character) {
  pc::Registers regs;
  regs.ax = uint16_t(0x0A00 | uint8_t(character));
  regs.bx = CreditsTextColour;  // page 0 in BH, colour in BL
  regs.cx = 1;
  pc::Interrupt(0x10, regs);
}

void DrawBiosText(uint8_t x, uint8_t y, std::string_view text) {
  // The cursor is set again before every character: function 0Ah does not advance it.
  for (size_t k = 0; k < text.size(); ++k) {
    SetBiosCursor(uint8_t(x / 8 + k), uint8_t(y / 8));
    WriteBiosChar(text[k]);
  }
}

void ShowCredits() {
  std::memcpy(PaletteBuffer, CreditsPicture.Palette, PaletteSize);
  ApplyPalette();
  DrawSprite(0, 0, CreditsPicture.Width, CreditsPicture.Height, CreditsPicture.Pixels,
             VisibleScreen);
  for (const CreditLine& line : CreditLines) DrawBiosText(line.X, line.Y, line.Text);
  // One read: an extended key leaves its second code queued for the menu, which ignores it.
  ReadKey();
  FillFrame(0, VisibleScreen);
}
