// Keyboard and timer hardware services: the timer's tick rate, the keyboard's repeat rate,
// the BIOS wait, raw scan codes from port 60h, the BIOS keyboard buffer, key names and the
// file-open test. They keep no state of their own.
#pragma once

#include <cstdint>
#include <string>

#include "machine/runtime.h"

// Tick rate in Hz that set-up programs.
constexpr int32_t TimerRate = 127;
constexpr int32_t TimerClock = 1193180;

// Command channel*64+36h to port 43h, then the divisor low and high to 40h+channel.
void ProgramTimerChannel(uint8_t channel, uint16_t divisor);
void SetTimerRate(int32_t rate);
void ResetTimerRate();  // divisor 0, the standard 18.2 Hz
void SetTypematicRate(uint8_t delayCode, uint8_t rateCode);
void BiosWait(uint16_t milliseconds);
// Binds and opens an existing file read-write; returns the I/O result (0, 2, 5, ...) and
// clears it, so a failure here never ends the program. On failure the file is not open.
uint16_t OpenForReading(File& f, const std::string& name);
void FlushBiosKeyboard();
uint8_t ReadKeyboardPort();
// Waits for a release, then for a fresh press; returns the press's make code.
uint8_t WaitKeyPress();
// The key's name; empty for codes without one (release codes among them).
std::string KeyName(uint8_t scanCode);
