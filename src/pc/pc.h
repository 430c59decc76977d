// The emulated PC as the programs see it: conventional memory (BIOS data area, VGA memory,
// text screen), I/O ports, interrupt vectors and the interrupt flag, the BIOS services by
// register, machine time, and the link to whatever host puts the machine on a screen.
// Everything above this layer talks to the machine only through this header and the
// device headers it names; nothing here knows whether a window or a script is attached.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// ---- memory ---------------------------------------------------------------------------
// One megabyte of conventional memory, linear addresses. The BIOS data area lives at
// 0x400 (segment 0040h), VGA graphics memory at 0xA0000, the colour text screen at 0xB8000.
constexpr uint32_t kMemorySize = 0x100000;
extern uint8_t g_memory[kMemorySize];
constexpr uint32_t Linear(uint16_t seg, uint16_t ofs) { return (uint32_t(seg) << 4) + ofs; }
constexpr uint32_t kVgaBase = 0xA0000;
constexpr uint32_t kTextBase = 0xB8000;
inline uint8_t* VgaMemory() { return &g_memory[kVgaBase]; }
uint8_t PeekByte(uint16_t seg, uint16_t ofs);
void PokeByte(uint16_t seg, uint16_t ofs, uint8_t value);
uint16_t PeekWord(uint16_t seg, uint16_t ofs);
void PokeWord(uint16_t seg, uint16_t ofs, uint16_t value);

// ---- ports ----------------------------------------------------------------------------
// Reading a port is an interrupt point. Reading 60h with nothing new lets machine time pass
// to the next tick or input (see docs/platform.md).
uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

// ---- interrupts -----------------------------------------------------------------------
// A vector is a plain function; "calling the previous handler" is a call through the saved
// vector. Vector 09h starts as the BIOS keyboard handler, 1Ch as an empty handler.
using InterruptHandler = void (*)();
InterruptHandler GetVector(uint8_t number);
void SetVector(uint8_t number, InterruptHandler handler);
void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI
bool InterruptsEnabled();

// BIOS services called by register, as INT 10h, 15h and 16h would be.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool carry = false;
};
void Interrupt(uint8_t number, Registers& regs);

// ---- machine time ---------------------------------------------------------------------
// Nanoseconds since the machine was started. Advances only while the program waits.
int64_t Now();
// Let `nanoseconds` of machine time pass with interrupts delivered (the BIOS wait uses it).
void Delay(int64_t nanoseconds);
// Time of day the machine reports, in hundredths of a second since midnight.
uint32_t TimeOfDayHundredths();
// The earliest machine time at which the program's own code may run again if no input
// comes: in a BIOS wait, its end, or sooner the next tick or key repeat when the program
// handles those itself; Now() outside a BIOS wait. Until then only the BIOS's own handlers
// run (the tick count), which change nothing a player sees or a file keeps, so a live host
// may let the machine fall behind the wall clock that far and catch up when it wakes.
int64_t ProgramResumes();

// The frame point: the program has copied a finished frame to VGA memory. The host may show
// it; when no interrupt was delivered since the previous frame point, the machine waits for
// the next tick or input, so a loop that redraws continuously costs little.
void FramePoint();

// ---- host link ------------------------------------------------------------------------
// The character a press gives, as the player's keyboard driver makes it: a code page 437
// byte (0-255), or one of these two.
constexpr int16_t kBiosTable = -1;    // the BIOS's own US table decides, as without a driver
constexpr int16_t kNoCharacter = -2;  // the layout gives nothing the machine can show: dropped

// A physical key by its USB HID usage id (the same numbers SDL uses for its scan codes).
struct KeyEvent {
  int64_t time = 0;  // machine time at which the key reaches the keyboard
  uint16_t usage = 0;
  bool down = false;
  // For a press of a key of the typing block: the character the player's layout gives with
  // the Shift and AltGr state of the moment. The scan codes stay those of the key's position.
  int16_t character = kBiosTable;
};

class HostLink {
 public:
  virtual ~HostLink() = default;
  // Machine time is about to pass from `now` to `until`. Returns the first input that
  // reaches the keyboard at a machine time in [now, until], or nothing. The window host
  // sleeps meanwhile; the headless host carries out its script up to `until`. A host may
  // throw to end the run (script ended, window closed).
  virtual std::optional<KeyEvent> Wait(int64_t now, int64_t until) = 0;
  // The program reached a frame point; the host may show the screen.
  virtual void Present() = 0;
};

void AttachHost(HostLink* host);  // nullptr: no input ever arrives, waits return at once
HostLink* AttachedHost();
// Time of day at machine time 0, in hundredths since midnight (set by the host, e.g. `clock`).
void SetStartTimeOfDay(uint32_t hundredths);
// Puts every device back to its power-on state (tests run many machines in one process).
void ResetMachine();

// Thrown through the program by a host's Wait when the window is closed in a program whose
// close means "quit": the runtime treats it as a halt with code 0, so the exit procedures run.
struct CloseRequested {};

}  // namespace pc
