// The keyboard interrupt handler of a level: turns the raw scan code stream into the latest
// movement code, the fire key's held state and the pause toggle, passes every byte but the
// Pause prefix on to the handler found at set-up, opens the help page on F1 and empties the
// BIOS keyboard buffer.
#pragma once

#include <cstdint>

// Installed on vector 09h while a level is played; reads port 60h once.
void KeyboardHandler();
// Everything the handler does with the byte it read (tests feed bytes here directly).
void HandleKeyboardByte(uint8_t scanCode);
// Whether the byte is one of Esc, F1, and the make and break codes of the movement keys.
bool IsTrackedCode(uint8_t scanCode);
