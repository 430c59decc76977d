// Keyboard and timer hardware services, straight over the ports, the BIOS data area and the
// BIOS calls. Nothing here keeps state; FlushBiosKeyboard also runs inside the keyboard
// interrupt, where a key the BIOS stores between its two accesses is simply flushed too.
#include "machine/hardware.h"

#include "pc/pc.h"

namespace {
constexpr uint8_t kTimerDataPorts[3] = {0x40, 0x41, 0x42};
constexpr uint16_t kTimerCommandPort = 0x43;
constexpr uint16_t kKeyboardPort = 0x60;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kKeyboardHead = 0x001A, kKeyboardTail = 0x001C;

// Names by scan code 00h..58h; codes without a name and everything above are empty.
const char* const kKeyNames[0x59] = {
    "",          "Esc",        "1",         "2",     "3",         "4",         "5",
    "6",         "7",          "8",         "9",     "0",         "-",         "=",
    "Backspace", "Tab",        "Q",         "W",     "E",         "R",         "T",
    "Y",         "U",          "I",         "O",     "P",         "[",         "]",
    "Enter",     "Ctrl",       "A",         "S",     "D",         "F",         "G",
    "H",         "J",          "K",         "L",     ";",         "'",         "`",
    "Left Shift", "\\",        "Z",         "X",     "C",         "V",         "B",
    "N",         "M",          ",",         ".",     "/",         "Right Shift", "*",
    "Alt",       "Space",      "Caps Lock", "F1",    "F2",        "F3",        "F4",
    "F5",        "F6",         "F7",        "F8",    "F9",        "F10",       "Num Lock",
    "",          "7",          "Up",        "9",     "",          "Left",      "5",
    "Right",     "+",          "1",         "Down",  "3",         "0",         "Del",
    "",          "",           "",          "F11",   "F12",
};
}  // namespace

void ProgramTimerChannel(uint8_t channel, uint16_t divisor) {
  pc::OutPort(kTimerCommandPort, uint8_t(channel * 64 + 0x36));
  pc::OutPort(kTimerDataPorts[channel], uint8_t(divisor & 0xFF));
  pc::OutPort(kTimerDataPorts[channel], uint8_t(divisor >> 8));
}

// Only the tick vector 1Ch is the program's: the BIOS keeps counting the time of day on every
// tick, so that clock runs about seven times fast at 127 Hz. Kept as the original had it.
// Only the tick vector 1Ch is the program's: the BIOS keeps counting the time of day on every
// tick, so that clock runs about seven times fast at 127 Hz. Kept as the original had it.
void SetTimerRate(int32_t rate) { ProgramTimerChannel(0, uint16_t(TimerClock / rate)); }

void ResetTimerRate() { ProgramTimerChannel(0, 0); }

void SetTypematicRate(uint8_t delayCode, uint8_t rateCode) {
  pc::Registers regs;
  regs.ax = 0x0305;
  regs.bx = uint16_t(delayCode << 8 | rateCode);
  pc::Interrupt(0x16, regs);
}

void BiosWait(uint16_t milliseconds) {
  uint32_t microseconds = uint32_t(milliseconds) * 1000;
  pc::Registers regs;
  regs.ax = 0x8600;
  regs.cx = uint16_t(microseconds >> 16);
  regs.dx = uint16_t(microseconds & 0xFFFF);
  pc::Interrupt(0x15, regs);
}

uint16_t OpenForReading(File& f, const std::string& name) {
  Assign(f, name);
  IoCheckOff unchecked;
  Reset(f);
  return IOResult();
}

void FlushBiosKeyboard() {
  pc::PokeWord(kBiosDataSegment, kKeyboardTail, pc::PeekWord(kBiosDataSegment, kKeyboardHead));
}

uint8_t ReadKeyboardPort() {
  uint8_t value = pc::InPort(kKeyboardPort);
  FlushBiosKeyboard();
  return value;
}

uint8_t WaitKeyPress() {
  // A key still held from before must be let go first, so one press is never taken twice.
  while (pc::InPort(kKeyboardPort) < 0x80) {
  }
  uint8_t code;
  do {
    code = ReadKeyboardPort();
  } while (code >= 0x80);
  pc::OutPort(kKeyboardPort, 0x81);
  return code;
}

std::string KeyName(uint8_t scanCode) {
  if (scanCode >= sizeof kKeyNames / sizeof kKeyNames[0]) return "";
  return kKeyNames[scanCode];
}
