// The keyboard interrupt handler. It keeps no queue: the tick sees only the latest tracked
// code, whether the fire key is down, and the pause toggle. Every byte but the Pause prefix
// E1h goes on to the handler found at set-up, so the BIOS keeps its shift state.
#include "core/keyboard_handler.h"

#include "core/help.h"
#include "core/state.h"
#include "machine/exit.h"
#include "machine/hardware.h"
#include "pc/pc.h"

bool IsTrackedCode(uint8_t scanCode) {
  // Esc and F1 by their press codes only; the movement keys by press and release.
  return scanCode == 0x01 || scanCode == 0x3B || scanCode == MoveLeftKey ||
         scanCode == uint8_t(MoveLeftKey + 0x80) || scanCode == MoveRightKey ||
         scanCode == uint8_t(MoveRightKey + 0x80);
}

void HandleKeyboardByte(uint8_t scanCode) {
  if (scanCode == 0xE1) {
    // Pause sends E1h twice per press: every second one flips the pause.
    PausePrefixOdd = !PausePrefixOdd;
    if (!PausePrefixOdd) Paused = !Paused;
    pc::OutPort(0x20, 0x20);  // acknowledged here, since no other handler sees this byte
    return;
  }
  if (scanCode == FireKey) FireHeld = true;
  // The release code is taken in 16 bits, so a fire key of 80h or more is never released.
  if (uint16_t(scanCode) == uint16_t(FireKey) + 0x80) FireHeld = false;
  // Only the latest tracked code counts: releasing one movement key while the other is held
  // stops the ship until the held key repeats (kept on purpose).
  if (IsTrackedCode(scanCode)) LastKey = scanCode;
  if (SavedKeyboardVector != nullptr) SavedKeyboardVector();
  if (scanCode == 0x3B) ShowHelp();
  FlushBiosKeyboard();
}

void KeyboardHandler() { HandleKeyboardByte(pc::InPort(0x60)); }
