// The programmable interval timer, channel 0 (ports 43h and 40h), and the BIOS timer
// interrupt 08h that counts the ticks since midnight and calls the user tick vector 1Ch.
#pragma once

#include <cstdint>

namespace pc {

constexpr int64_t kTimerClockHz = 1193180;

struct TimerState {
  uint32_t Divisor = 65536;  // 0 programmed means 65536
  int64_t Epoch = 0;         // machine time the current rate was programmed at
  int64_t NextTick = 1;      // number of the next tick counted from the epoch
  uint8_t AccessMode = 3;    // 1 low byte, 2 high byte, 3 low then high
  bool HighNext = false;     // the next data byte is the high byte
  uint8_t LowByte = 0;
  uint16_t Latched = 0;      // counter value latched for reading
  bool ReadHighNext = false;
};
extern TimerState g_timer;

int64_t TimerNextDue();           // machine time of the next tick
void TimerAdvance(int64_t now);   // raises the tick request when one has fallen due
uint32_t TimerDivisor();
uint8_t TimerInPort(uint16_t port);
void TimerOutPort(uint16_t port, uint8_t value);
void BiosTimerHandler();  // vector 08h
void ResetTimer();

}  // namespace pc
