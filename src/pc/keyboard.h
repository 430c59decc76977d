// The keyboard itself: host keys (USB HID usage ids) become scan code set 1 bytes by their
// physical position, and the keyboard repeats the last key held at its own typematic delay
// and rate. Repeats from the host are ignored; only this keyboard's repeats count.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/pc.h"

namespace pc {

struct KeyboardState {
  std::bitset<256> Held;
  uint8_t DelayCode = 1;     // 500 ms
  uint8_t RateCode = 0x0B;   // 10.9 per second
  bool Repeating = false;
  uint16_t RepeatUsage = 0;
  int16_t RepeatCharacter = kBiosTable;  // a repeat types what its press typed
  int64_t RepeatStart = 0;   // when the key went down
  int64_t RepeatDelay = 0;   // nanoseconds before the first repeat
  int64_t RepeatCount = 0;   // repeats sent so far
  uint8_t RepeatPeriodUnits = 8;  // period in 1/240 s
};
extern KeyboardState g_keyboard;

// The bytes a key sends when it goes down or up; nothing for a usage this keyboard lacks.
// Pause sends its six bytes on the way down and an empty sequence on the way up.
std::optional<std::vector<uint8_t>> ScanBytes(uint16_t usage, bool down);

void KeyboardHostKey(const KeyEvent& event);  // a key reaches the keyboard
int64_t KeyboardNextRepeat();                 // machine time of the next repeat, or kForever
void KeyboardAdvance(int64_t now);            // sends the repeats that have fallen due
// INT 16h AX=0305h: delay code 0-3 (250-1000 ms), rate code 0-31 (30 down to 2 per second).
void SetTypematic(uint8_t delayCode, uint8_t rateCode);
void ResetKeyboard();

}  // namespace pc
