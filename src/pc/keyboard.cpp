// Scan code set 1 by key position on a US keyboard, the grey keys with their E0h prefix, and
// the keyboard's typematic repeat. Repeat times are counted from the key's press so that a
// long hold does not drift; the delay and rate come from the standard typematic tables.
#include "pc/keyboard.h"

#include "pc/clock.h"
#include "pc/keyboard_controller.h"

namespace pc {

KeyboardState g_keyboard;

namespace {

constexpr uint16_t kGrey = 0x100;  // the key sends E0h before its code
constexpr uint16_t kPauseUsage = 0x48;
constexpr uint16_t kPrintScreenUsage = 0x46;

// Usage id to make code (| kGrey for the E0h keys); 0 for none.
uint16_t MakeCode(uint16_t usage) {
  static const uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (usage >= 0x04 && usage <= 0x1D) return kLetters[usage - 0x04];
  if (usage >= 0x1E && usage <= 0x27) return uint16_t(0x02 + (usage - 0x1E));  // 1..9, 0
  if (usage >= 0x3A && usage <= 0x43) return uint16_t(0x3B + (usage - 0x3A));  // F1..F10
  switch (usage) {
    case 0x28: return 0x1C;  // Return
    case 0x29: return 0x01;  // Escape
    case 0x2A: return 0x0E;  // Backspace
    case 0x2B: return 0x0F;  // Tab
    case 0x2C: return 0x39;  // Space
    case 0x2D: return 0x0C;  // -
    case 0x2E: return 0x0D;  // =
    case 0x2F: return 0x1A;  // [
    case 0x30: return 0x1B;  // ]
    case 0x31: return 0x2B;  // backslash
    case 0x32: return 0x2B;  // the key left of Return on other layouts
    case 0x33: return 0x27;  // ;
    case 0x34: return 0x28;  // '
    case 0x35: return 0x29;  // grave accent
    case 0x36: return 0x33;  // ,
    case 0x37: return 0x34;  // .
    case 0x38: return 0x35;  // /
    case 0x39: return 0x3A;  // Caps Lock
    case 0x44: return 0x57;  // F11
    case 0x45: return 0x58;  // F12
    case 0x47: return 0x46;  // Scroll Lock
    case 0x49: return kGrey | 0x52;  // Insert
    case 0x4A: return kGrey | 0x47;  // Home
    case 0x4B: return kGrey | 0x49;  // Page Up
    case 0x4C: return kGrey | 0x53;  // Delete
    case 0x4D: return kGrey | 0x4F;  // End
    case 0x4E: return kGrey | 0x51;  // Page Down
    case 0x4F: return kGrey | 0x4D;  // Right
    case 0x50: return kGrey | 0x4B;  // Left
    case 0x51: return kGrey | 0x50;  // Down
    case 0x52: return kGrey | 0x48;  // Up
    case 0x53: return 0x45;          // Num Lock
    case 0x54: return kGrey | 0x35;  // keypad /
    case 0x55: return 0x37;          // keypad *
    case 0x56: return 0x4A;          // keypad -
    case 0x57: return 0x4E;          // keypad +
    case 0x58: return kGrey | 0x1C;  // keypad Enter
    case 0x59: return 0x4F;          // keypad 1
    case 0x5A: return 0x50;
    case 0x5B: return 0x51;
    case 0x5C: return 0x4B;
    case 0x5D: return 0x4C;
    case 0x5E: return 0x4D;
    case 0x5F: return 0x47;
    case 0x60: return 0x48;
    case 0x61: return 0x49;          // keypad 9
    case 0x62: return 0x52;          // keypad 0
    case 0x63: return 0x53;          // keypad .
    case 0x64: return 0x56;          // the extra key left of Z on other layouts
    case 0x65: return kGrey | 0x5D;  // Application
    case 0xE0: return 0x1D;          // Left Ctrl
    case 0xE1: return 0x2A;          // Left Shift
    case 0xE2: return 0x38;          // Left Alt
    case 0xE3: return kGrey | 0x5B;  // Left GUI
    case 0xE4: return kGrey | 0x1D;  // Right Ctrl
    case 0xE5: return 0x36;          // Right Shift
    case 0xE6: return kGrey | 0x38;  // Right Alt
    case 0xE7: return kGrey | 0x5C;  // Right GUI
    default: return 0;
  }
}

// The character of a press goes with its last byte, the make code the BIOS translates.
void Send(const std::vector<uint8_t>& bytes, int64_t time, int16_t character = kBiosTable) {
  for (size_t i = 0; i < bytes.size(); i++)
    KbcReceive(bytes[i], time, i + 1 == bytes.size() ? character : kBiosTable);
}

int64_t RepeatTime(int64_t n) {
  // Repeat n (from 0) falls due at delay + n periods after the press; a period is a whole
  // number of 1/240 s, so the sum is exact in nanoseconds up to rounding of the last step.
  return g_keyboard.RepeatStart + g_keyboard.RepeatDelay +
         n * g_keyboard.RepeatPeriodUnits * 1000000000 / 240;
}

// Nanoseconds before the first repeat for a delay code.
int64_t TypematicDelay(uint8_t delayCode) { return int64_t((delayCode & 3) + 1) * 250000000; }

uint8_t PeriodUnits(uint8_t rateCode) {
  const uint8_t a = rateCode & 7, b = (rateCode >> 3) & 3;
  return uint8_t((8 + a) << b);
}

// The keyboard's own buffer is small: while its bytes pile up unread, repeats stop being
// made, but presses and releases are always kept so that no key sticks.
constexpr size_t kRepeatRoom = 16;

}  // namespace

std::optional<std::vector<uint8_t>> ScanBytes(uint16_t usage, bool down) {
  if (usage == kPauseUsage) {
    if (!down) return std::vector<uint8_t>{};
    return std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  }
  if (usage == kPrintScreenUsage) {
    if (down) return std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x37};
    return std::vector<uint8_t>{0xE0, 0xB7, 0xE0, 0xAA};
  }
  const uint16_t code = MakeCode(usage);
  if (code == 0) return std::nullopt;
  const uint8_t byte = uint8_t((code & 0x7F) | (down ? 0 : 0x80));
  if (code & kGrey) return std::vector<uint8_t>{0xE0, byte};
  return std::vector<uint8_t>{byte};
}

void KeyboardHostKey(const KeyEvent& event) {
  if (event.usage >= 256) return;
  const auto bytes = ScanBytes(event.usage, event.down);
  if (!bytes) return;
  if (event.down == g_keyboard.Held[event.usage]) return;  // the host's own repeat
  g_keyboard.Held[event.usage] = event.down;
  Send(*bytes, event.time, event.down ? event.character : kBiosTable);
  if (event.down) {
    if (event.usage == kPauseUsage) return;  // Pause does not repeat
    g_keyboard.Repeating = true;
    g_keyboard.RepeatUsage = event.usage;
    g_keyboard.RepeatCharacter = event.character;
    g_keyboard.RepeatStart = event.time;
    g_keyboard.RepeatDelay = TypematicDelay(g_keyboard.DelayCode);
    g_keyboard.RepeatPeriodUnits = PeriodUnits(g_keyboard.RateCode);
    g_keyboard.RepeatCount = 0;
  } else if (g_keyboard.Repeating && g_keyboard.RepeatUsage == event.usage) {
    g_keyboard.Repeating = false;
  }
}

int64_t KeyboardNextRepeat() {
  return g_keyboard.Repeating ? RepeatTime(g_keyboard.RepeatCount) : kForever;
}

void KeyboardAdvance(int64_t now) {
  while (g_keyboard.Repeating && RepeatTime(g_keyboard.RepeatCount) <= now) {
    const int64_t due = RepeatTime(g_keyboard.RepeatCount);
    ++g_keyboard.RepeatCount;
    if (KbcWaitingCount() < kRepeatRoom)
      Send(*ScanBytes(g_keyboard.RepeatUsage, true), due, g_keyboard.RepeatCharacter);
  }
}

void SetTypematic(uint8_t delayCode, uint8_t rateCode) {
  g_keyboard.DelayCode = delayCode & 3;
  g_keyboard.RateCode = rateCode & 31;
}

void ResetKeyboard() { g_keyboard = KeyboardState{}; }

}  // namespace pc
