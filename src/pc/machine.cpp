// The machine as a whole: conventional memory with the byte and word accesses of a real-mode
// program, the port map that routes each I/O port to its device, the BIOS services by
// interrupt number, and the power-on reset of every device.
#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/keyboard_controller.h"
#include "pc/pc.h"
#include "pc/timer.h"
#include "pc/video.h"

#include <cstring>

namespace pc {

uint8_t g_memory[kMemorySize];

static uint32_t Address(uint16_t seg, uint16_t ofs) { return Linear(seg, ofs) & (kMemorySize - 1); }

uint8_t PeekByte(uint16_t seg, uint16_t ofs) { return g_memory[Address(seg, ofs)]; }

void PokeByte(uint16_t seg, uint16_t ofs, uint8_t value) {
  uint32_t at = Address(seg, ofs);
  g_memory[at] = value;
  if ((at >= kVgaBase && at < kVgaBase + 64000) ||
      (at >= kTextBase && at < kTextBase + 2 * kTextColumns * kTextRows))
    NoteScreenWrite();
}

uint16_t PeekWord(uint16_t seg, uint16_t ofs) {
  return uint16_t(PeekByte(seg, ofs) | PeekByte(seg, uint16_t(ofs + 1)) << 8);
}

void PokeWord(uint16_t seg, uint16_t ofs, uint16_t value) {
  PokeByte(seg, ofs, uint8_t(value));
  PokeByte(seg, uint16_t(ofs + 1), uint8_t(value >> 8));
}

uint8_t InPort(uint16_t port) {
  switch (port) {
    case 0x20: case 0x21: return PicInPort(port);
    case 0x40: case 0x41: case 0x42: case 0x43: return TimerInPort(port);
    case 0x60: case 0x64: return KbcInPort(port);
    case 0x3C7: case 0x3C8: case 0x3C9: return VideoInPort(port);
    default: return 0xFF;  // nothing answers
  }
}

void OutPort(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x20: case 0x21: PicOutPort(port, value); break;
    case 0x40: case 0x41: case 0x42: case 0x43: TimerOutPort(port, value); break;
    case 0x60: case 0x64: KbcOutPort(port, value); break;
    case 0x3C7: case 0x3C8: case 0x3C9: VideoOutPort(port, value); break;
    default: break;
  }
}

// INT 15h: only the wait (86h), CX:DX microseconds; carry clear for success.
static void SystemInterrupt(Registers& regs) {
  if ((regs.ax >> 8) == 0x86) {
    const uint32_t micros = uint32_t(regs.cx) << 16 | regs.dx;
    Delay(int64_t(micros) * 1000);
    regs.carry = false;
  } else {
    regs.carry = true;  // function not supported
  }
}

void Interrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case 0x10: VideoInterrupt(regs); break;
    case 0x15: SystemInterrupt(regs); break;
    case 0x16: KeyboardInterrupt(regs); break;
    default: regs.carry = true; break;
  }
}

void ResetMachine() {
  std::memset(g_memory, 0, sizeof g_memory);
  PokeWord(kBiosSegment, 0x13, 640);  // kilobytes of conventional memory
  ResetClock();
  ResetInterrupts();
  ResetTimer();
  ResetKeyboardController();
  ResetKeyboard();
  ResetBiosKeyboard();
  ResetVideo();
  ResetDosFiles();  // a fresh machine has no files open
}

// Every device state is constant-initialised; this puts them into their power-on state
// before the program starts.
static const bool g_poweredOn = (ResetMachine(), true);

}  // namespace pc
