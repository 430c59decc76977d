// Temporary stand-ins so the layers above can link while the devices are written.
#include "pc/pc.h"
#include "pc/video.h"

namespace pc {
uint8_t g_memory[kMemorySize];
static uint8_t dac[768];
static uint8_t font8[256 * 8], font16[256 * 16];
static TextCursor cursor{0, 0, false};
// Nanoseconds, starting at zero and moved only by Delay, so a loop that waits on Now without
// calling Delay never ends.
static int64_t now;
static bool iflag = true;
static InterruptHandler vectors[256];
uint8_t PeekByte(uint16_t s, uint16_t o) { return g_memory[Linear(s, o)]; }
void PokeByte(uint16_t s, uint16_t o, uint8_t v) { g_memory[Linear(s, o)] = v; }
// Low byte first: 34h at o and 12h at o + 1 read as 1234h. The offset is cut back to 16 bits in
// the call, so a word at FFFFh takes its high byte from offset 0 of the same segment.
uint16_t PeekWord(uint16_t s, uint16_t o) { return PeekByte(s, o) | PeekByte(s, o + 1) << 8; }
void PokeWord(uint16_t s, uint16_t o, uint16_t v) { PokeByte(s, o, v); PokeByte(s, o + 1, v >> 8); }
uint8_t InPort(uint16_t) { return 0; }
void OutPort(uint16_t, uint8_t) {}
InterruptHandler GetVector(uint8_t n) { return vectors[n]; }
void SetVector(uint8_t n, InterruptHandler h) { vectors[n] = h; }
void DisableInterrupts() { iflag = false; }
void EnableInterrupts() { iflag = true; }
bool InterruptsEnabled() { return iflag; }
// The registers come back as they went in, so a caller reads its own values as the result.
void Interrupt(uint8_t, Registers&) {}
int64_t Now() { return now; }
void Delay(int64_t ns) { now += ns; }
uint32_t TimeOfDayHundredths() { return 0; }
void FramePoint() {}
void AttachHost(HostLink*) {}
void SetStartTimeOfDay(uint32_t) {}
void ResetMachine() {}
uint8_t VideoMode() { return 3; }
const uint8_t* DacTable() { return dac; }
TextCursor GetTextCursor() { return cursor; }
void ShowTextCursor(bool shown) { cursor.Shown = shown; }
const uint8_t* Font8x8() { return font8; }
const uint8_t* Font8x16() { return font16; }
}  // namespace pc
