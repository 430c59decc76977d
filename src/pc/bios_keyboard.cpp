// The BIOS keyboard handler and buffer. It understands the E0h prefix of the grey keys and
// skips the Pause sequence; characters follow a US keyboard unless the player's keyboard
// driver gave the key's character with its make code (the typing block only: letters, digits,
// punctuation, Space). Num Lock is off at power-on, so the keypad gives cursor keys until Num
// Lock is pressed.
#include "pc/bios_keyboard.h"

#include "pc/bios_data.h"
#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/keyboard_controller.h"

namespace pc {

namespace {

// Characters by make code 00h-39h, unshifted and shifted; 0 for keys without one.
constexpr char kNormal[] =
    "\0\x1b"
    "1234567890-=\x08\x09"
    "qwertyuiop[]\x0d\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\x08\0"
    "QWERTYUIOP{}\x0d\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";
static_assert(sizeof(kNormal) == 0x3A + 1 && sizeof(kShifted) == 0x3A + 1);

// Keypad 47h-53h with Num Lock on (or Shift with Num Lock off); 0 for - and +, which keep
// their characters either way.
constexpr char kKeypadDigits[] = "789-456+1230.";

struct BiosKeyboardState {
  bool Prefix = false;  // the last byte was E0h
  int PauseSkip = 0;    // bytes of the Pause sequence still to skip
};
BiosKeyboardState g_state;

uint8_t Flags() { return PeekByte(kBiosSegment, kShiftFlags); }
void SetFlags(uint8_t f) { PokeByte(kBiosSegment, kShiftFlags, f); }
uint8_t Flags2() { return PeekByte(kBiosSegment, kShiftFlags2); }
void SetFlags2(uint8_t f) { PokeByte(kBiosSegment, kShiftFlags2, f); }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z'); }

// The keys whose character depends on the layout: the rows of letters, digits and
// punctuation, Space and the extra key left of Z. Escape, Backspace, Tab and Enter are not.
bool IsTypingKey(uint8_t code) {
  return (code >= 0x02 && code <= 0x0D) || (code >= 0x10 && code <= 0x1B) ||
         (code >= 0x1E && code <= 0x29) || (code >= 0x2B && code <= 0x35) || code == 0x39 ||
         code == 0x56;
}

// Shift keys change state only; returns true when the code was one of them.
bool ShiftKey(uint8_t code, bool release, bool grey) {
  uint8_t f = Flags(), f2 = Flags2();
  auto setBit = [&](uint8_t& b, uint8_t bit, bool on) { b = on ? (b | bit) : (b & ~bit); };
  auto toggle = [&](uint8_t lockBit, uint8_t heldBit) {
    // A lock toggles once per press, however long its key repeats.
    if (release) {
      f2 &= ~heldBit;
    } else if (!(f2 & heldBit)) {
      f2 |= heldBit;
      f ^= lockBit;
    }
  };
  switch (code) {
    case 0x2A:
      if (grey) return true;  // the fake shifts some keyboards send with grey keys
      setBit(f, kLeftShift, !release);
      break;
    case 0x36:
      if (grey) return true;
      setBit(f, kRightShift, !release);
      break;
    case 0x1D: {
      uint8_t f3 = PeekByte(kBiosSegment, kKeyboardFlags3);
      if (grey) setBit(f3, 0x04, !release); else setBit(f2, 0x01, !release);
      PokeByte(kBiosSegment, kKeyboardFlags3, f3);
      setBit(f, kCtrl, (f2 & 0x01) || (f3 & 0x04));
      break;
    }
    case 0x38: {
      uint8_t f3 = PeekByte(kBiosSegment, kKeyboardFlags3);
      if (grey) setBit(f3, 0x08, !release); else setBit(f2, 0x02, !release);
      PokeByte(kBiosSegment, kKeyboardFlags3, f3);
      setBit(f, kAlt, (f2 & 0x02) || (f3 & 0x08));
      break;
    }
    case 0x3A: toggle(kCapsLock, 0x40); break;
    case 0x45: toggle(kNumLock, 0x20); break;
    case 0x46: toggle(kScrollLock, 0x10); break;
    default: return false;
  }
  SetFlags(f);
  SetFlags2(f2);
  return true;
}

// The buffer word for a make code, or 0 when the combination gives nothing. `character` is
// what the keyboard driver made of the key (pc.h): beside the scan code as it is.
uint16_t KeyWord(uint8_t code, bool grey, int16_t character) {
  const uint8_t f = Flags();
  const bool shift = f & (kLeftShift | kRightShift);
  const bool ctrl = f & kCtrl, alt = f & kAlt;
  auto word = [code](uint8_t ch) { return uint16_t(code << 8 | ch); };

  if (code >= 0x3B && code <= 0x44) {  // F1-F10 and their shifted forms
    const uint8_t n = code - 0x3B;
    if (alt) return uint16_t((0x68 + n) << 8);
    if (ctrl) return uint16_t((0x5E + n) << 8);
    if (shift) return uint16_t((0x54 + n) << 8);
    return uint16_t(code << 8);
  }
  if (code == 0x57 || code == 0x58) {  // F11, F12
    const uint8_t n = code - 0x57;
    if (alt) return uint16_t((0x8B + n) << 8);
    if (ctrl) return uint16_t((0x89 + n) << 8);
    if (shift) return uint16_t((0x87 + n) << 8);
    return uint16_t((0x85 + n) << 8);
  }
  if (grey) {
    if (code == 0x1C) return word(ctrl ? 0x0A : 0x0D);  // keypad Enter
    if (code == 0x35) return word('/');                 // keypad /
    return uint16_t(code << 8);                         // cursor and editing block
  }
  if (code >= 0x47 && code <= 0x53) {
    const char c = kKeypadDigits[code - 0x47];
    if (c == '-' || c == '+') return word(uint8_t(c));
    if (!alt && !ctrl && (bool(f & kNumLock) != shift)) return word(uint8_t(c));
    return uint16_t(code << 8);
  }
  if (IsTypingKey(code) && character != kBiosTable)
    return character == kNoCharacter ? 0 : word(uint8_t(character));
  if (code == 0x56) return word(shift ? '|' : '\\');
  if (code > 0x39) return 0;
  const char plain = kNormal[code];
  if (alt) {
    if (IsLetter(plain)) return uint16_t(code << 8);
    if (code >= 0x02 && code <= 0x0D) return uint16_t((code + 0x76) << 8);  // Alt+1 .. Alt+=
    return 0;
  }
  if (ctrl) {
    if (IsLetter(plain)) return word(uint8_t(plain - 'a' + 1));
    switch (code) {
      case 0x1C: return word(0x0A);
      case 0x0E: return word(0x7F);
      case 0x01: return word(0x1B);
      case 0x1A: return word(0x1B);
      case 0x2B: return word(0x1C);
      case 0x1B: return word(0x1D);
      case 0x39: return word(' ');
      default: return 0;
    }
  }
  char c = shift ? kShifted[code] : plain;
  if (IsLetter(plain) && (f & kCapsLock)) c = shift ? plain : char(plain - 'a' + 'A');
  if (code == 0x0F && shift) return uint16_t(code << 8);  // Shift+Tab
  if (c == 0) return 0;
  return word(uint8_t(c));
}

}  // namespace

bool BiosStoreKey(uint16_t word) {
  const uint16_t start = PeekWord(kBiosSegment, kKeyBufferStart);
  const uint16_t limit = PeekWord(kBiosSegment, kKeyBufferLimit);
  const uint16_t tail = PeekWord(kBiosSegment, kKeyBufferTail);
  uint16_t next = uint16_t(tail + 2);
  if (next >= limit) next = start;
  if (next == PeekWord(kBiosSegment, kKeyBufferHead)) return false;  // full: dropped
  PokeWord(kBiosSegment, tail, word);
  PokeWord(kBiosSegment, kKeyBufferTail, next);
  return true;
}

void BiosKeyboardHandler() {
  const uint8_t byte = KbcTakeLatch();
  const int16_t character = KbcLatchCharacter();
  if (g_state.PauseSkip > 0) {
    --g_state.PauseSkip;
  } else if (byte == 0xE1) {
    g_state.PauseSkip = 2;
  } else if (byte == 0xE0) {
    g_state.Prefix = true;
    OutPort(0x20, 0x20);
    return;
  } else {
    const bool grey = g_state.Prefix;
    const bool release = byte & 0x80;
    const uint8_t code = byte & 0x7F;
    if (!ShiftKey(code, release, grey) && !release) {
      if (code == 0x52 && (grey || !(Flags() & kNumLock))) SetFlags(Flags() ^ kInsert);
      const uint16_t word = KeyWord(code, grey, grey ? kBiosTable : character);
      if (word != 0) BiosStoreKey(word);
    }
  }
  g_state.Prefix = false;
  OutPort(0x20, 0x20);
}

bool BiosKeyAvailable() {
  DeliverPending();
  return PeekWord(kBiosSegment, kKeyBufferHead) != PeekWord(kBiosSegment, kKeyBufferTail);
}

uint16_t BiosReadKey() {
  while (!BiosKeyAvailable()) WaitForEvent();
  const uint16_t head = PeekWord(kBiosSegment, kKeyBufferHead);
  const uint16_t word = PeekWord(kBiosSegment, head);
  uint16_t next = uint16_t(head + 2);
  if (next >= PeekWord(kBiosSegment, kKeyBufferLimit)) next = PeekWord(kBiosSegment, kKeyBufferStart);
  PokeWord(kBiosSegment, kKeyBufferHead, next);
  return word;
}

void KeyboardInterrupt(Registers& regs) {
  switch (regs.ax >> 8) {
    case 0x00:  // read a key, waiting for one
      regs.ax = BiosReadKey();
      break;
    case 0x01:  // test for a key: carry set when none waits (the zero flag of the BIOS)
      regs.carry = !BiosKeyAvailable();
      if (!regs.carry) regs.ax = PeekWord(kBiosSegment, PeekWord(kBiosSegment, kKeyBufferHead));
      break;
    case 0x02:  // shift flags
      regs.ax = uint16_t((regs.ax & 0xFF00) | Flags());
      break;
    case 0x03:  // typematic delay and rate
      if ((regs.ax & 0xFF) == 0x05) SetTypematic(uint8_t(regs.bx >> 8), uint8_t(regs.bx));
      break;
    default:
      break;
  }
}

void ResetBiosKeyboard() {
  g_state = BiosKeyboardState{};
  PokeWord(kBiosSegment, kKeyBufferStart, kKeyBufferFirst);
  PokeWord(kBiosSegment, kKeyBufferLimit, kKeyBufferEnd);
  PokeWord(kBiosSegment, kKeyBufferHead, kKeyBufferFirst);
  PokeWord(kBiosSegment, kKeyBufferTail, kKeyBufferFirst);
  SetFlags(0);
  SetFlags2(0);
  PokeByte(kBiosSegment, kKeyboardFlags3, 0);
}

}  // namespace pc
