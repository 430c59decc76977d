// Channel 0 of the interval timer and the BIOS tick count. Tick n after the rate was set
// falls due at n * divisor / 1193180 seconds from that moment, computed from the epoch each
// time so that no rounding accumulates over a long run.
#include "pc/timer.h"

#include "pc/bios_data.h"
#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/pc.h"

namespace pc {

TimerState g_timer;

static int64_t TickTime(int64_t n) {
  const int64_t counts = n * int64_t(g_timer.Divisor);
  return g_timer.Epoch + counts / kTimerClockHz * 1000000000 +
         counts % kTimerClockHz * 1000000000 / kTimerClockHz;
}

int64_t TimerNextDue() { return TickTime(g_timer.NextTick); }

void TimerAdvance(int64_t now) {
  while (TickTime(g_timer.NextTick) <= now) {
    RequestTick(TickTime(g_timer.NextTick));
    ++g_timer.NextTick;
  }
}

uint32_t TimerDivisor() { return g_timer.Divisor; }

static void Program(uint16_t divisor) {
  g_timer.Divisor = divisor == 0 ? 65536 : divisor;
  g_timer.Epoch = Now();
  g_timer.NextTick = 1;
}

// Whole seconds and the rest apart: nanoseconds times the clock rate would leave 64 bits
// after about 2.15 hours, and machine time may run for days.
static uint16_t CurrentCount() {
  const int64_t ns = Now() - g_timer.Epoch;
  const int64_t counts = ns / 1000000000 * kTimerClockHz + ns % 1000000000 * kTimerClockHz / 1000000000;
  return uint16_t(g_timer.Divisor - counts % g_timer.Divisor);
}

void TimerOutPort(uint16_t port, uint8_t value) {
  if (port == 0x43) {
    if ((value >> 6) != 0) return;  // only channel 0 drives anything here
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {
      g_timer.Latched = CurrentCount();
      g_timer.ReadHighNext = false;
      return;
    }
    g_timer.AccessMode = access;
    g_timer.HighNext = access == 2;
    return;
  }
  if (port != 0x40) return;
  switch (g_timer.AccessMode) {
    case 1: Program(value); break;
    case 2: Program(uint16_t(value << 8)); break;
    default:
      if (!g_timer.HighNext) {
        g_timer.LowByte = value;
        g_timer.HighNext = true;
      } else {
        g_timer.HighNext = false;
        Program(uint16_t(g_timer.LowByte | value << 8));
      }
  }
}

uint8_t TimerInPort(uint16_t port) {
  if (port != 0x40) return 0;
  if (!g_timer.ReadHighNext) {
    g_timer.ReadHighNext = true;
    return uint8_t(g_timer.Latched);
  }
  g_timer.ReadHighNext = false;
  return uint8_t(g_timer.Latched >> 8);
}

void BiosTimerHandler() {
  uint32_t ticks = uint32_t(PeekWord(kBiosSegment, kTickCount)) |
                   uint32_t(PeekWord(kBiosSegment, kTickCount + 2)) << 16;
  if (++ticks >= kTicksPerDay) {
    ticks = 0;
    PokeByte(kBiosSegment, kMidnightFlag, 1);
  }
  PokeWord(kBiosSegment, kTickCount, uint16_t(ticks));
  PokeWord(kBiosSegment, kTickCount + 2, uint16_t(ticks >> 16));
  GetVector(0x1C)();
  OutPort(0x20, 0x20);
}

static void SetTickCountFromTimeOfDay() {
  const uint32_t ticks = uint32_t(uint64_t(g_clock.StartHundredths) * kTicksPerDay / 8640000);
  PokeWord(kBiosSegment, kTickCount, uint16_t(ticks));
  PokeWord(kBiosSegment, kTickCount + 2, uint16_t(ticks >> 16));
}

void SetStartTimeOfDay(uint32_t hundredths) {
  g_clock.StartHundredths = hundredths % 8640000;
  SetTickCountFromTimeOfDay();
}

void ResetTimer() {
  g_timer = TimerState{};
  g_timer.Epoch = Now();
  SetTickCountFromTimeOfDay();
}

}  // namespace pc
