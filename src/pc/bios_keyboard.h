// The BIOS keyboard: the handler on vector 09h that keeps the shift and lock states and
// stores (character, scan code) words in the 16-word ring buffer of the BIOS data area, and
// the INT 16h services on top of that buffer.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

void BiosKeyboardHandler();  // vector 09h at power-on
bool BiosKeyAvailable();     // a word waits in the buffer (an interrupt point)
uint16_t BiosReadKey();      // takes the next word, letting time pass until there is one
bool BiosStoreKey(uint16_t word);  // false when the buffer is full (the key is dropped)
void KeyboardInterrupt(Registers& regs);  // INT 16h
void ResetBiosKeyboard();

// Bits of the shift flags byte at 0040:0017.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
                  kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;

}  // namespace pc
