// Keyboard and timer hardware services, checked on the machine's devices: the timer's divisor,
// the BIOS wait's length, the keyboard buffer, key names, fresh key presses and file opens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "fixture.h"
#include "machine/console.h"
#include "machine/hardware.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/timer.h"

namespace {
using machine_test::KeyHost;
using machine_test::kMs;
using machine_test::MachineTest;

int g_ticks = 0;
void CountTick() { ++g_ticks; }

// Ticks of vector 1Ch during one second of machine time.
int TicksInASecond() {
  g_ticks = 0;
  pc::SetVector(0x1C, CountTick);
  pc::Delay(1000 * kMs);
  return g_ticks;
}

TEST_F(MachineTest, TimerRateAndReset) {
  SetTimerRate(TimerRate);
  EXPECT_EQ(pc::TimerDivisor(), 0x24B3u);  // B3h then 24h after the command 36h
  EXPECT_EQ(pc::g_timer.AccessMode, 3) << "low byte then high byte";
  EXPECT_FALSE(pc::g_timer.HighNext) << "both data bytes were written";
  EXPECT_EQ(TicksInASecond(), 127);
  ResetTimerRate();
  EXPECT_EQ(pc::TimerDivisor(), 65536u);
  EXPECT_EQ(TicksInASecond(), 18);
}

TEST_F(MachineTest, BiosWaitLastsItsMilliseconds) {
  for (uint16_t ms : {1000, 50, 65535, 0}) {
    int64_t start = pc::Now();
    BiosWait(ms);
    EXPECT_EQ(pc::Now() - start, int64_t(ms) * kMs) << ms;
  }
}

TEST_F(MachineTest, TypematicRateReachesTheKeyboard) {
  SetTypematicRate(0, 0);
  EXPECT_EQ(pc::g_keyboard.DelayCode, 0);
  EXPECT_EQ(pc::g_keyboard.RateCode, 0);
  SetTypematicRate(3, 31);
  EXPECT_EQ(pc::g_keyboard.DelayCode, 3);
  EXPECT_EQ(pc::g_keyboard.RateCode, 31);
}

TEST_F(MachineTest, FlushBiosKeyboardEmptiesTheBuffer) {
  pc::PokeWord(0x40, 0x1A, 0x24);
  pc::PokeWord(0x40, 0x1C, 0x2A);
  FlushBiosKeyboard();
  EXPECT_EQ(pc::PeekWord(0x40, 0x1C), 0x24);
  EXPECT_EQ(pc::PeekWord(0x40, 0x1A), 0x24);
}

TEST(KeyName, NamesByScanCode) {
  const std::pair<uint8_t, const char*> names[] = {
      {0x4B, "Left"},      {0x4D, "Right"},       {0x1D, "Ctrl"},      {0x01, "Esc"},
      {0x0E, "Backspace"}, {0x1C, "Enter"},       {0x29, "`"},         {0x2B, "\\"},
      {0x2A, "Left Shift"}, {0x36, "Right Shift"}, {0x39, "Space"},    {0x3A, "Caps Lock"},
      {0x44, "F10"},       {0x45, "Num Lock"},    {0x47, "7"},         {0x48, "Up"},
      {0x4C, "5"},         {0x4E, "+"},           {0x50, "Down"},      {0x52, "0"},
      {0x53, "Del"},       {0x57, "F11"},         {0x58, "F12"},       {0x28, "'"},
      {0x4A, ""},          {0x46, ""},            {0x54, ""},          {0x56, ""},
      {0x00, ""},          {0x59, ""},            {0x81, ""},          {0xCB, ""},
      {0xFF, ""},
  };
  for (auto [code, name] : names) EXPECT_EQ(KeyName(code), name) << int(code);
  int named = 0;
  for (int code = 0; code < 256; ++code) named += !KeyName(uint8_t(code)).empty();
  EXPECT_EQ(named, 83);
}

TEST_F(MachineTest, WaitKeyPressNeedsAReleaseBeforeAPress) {
  KeyHost host;
  host.Key(1 * kMs, machine_test::kUsageLeftCtrl, true);
  host.Key(200 * kMs, machine_test::kUsageLeftCtrl, false);
  host.Key(300 * kMs, machine_test::kUsageZ, true);
  host.Key(340 * kMs, machine_test::kUsageZ, false);
  Attach(host);
  pc::Delay(10 * kMs);  // Ctrl is down and still held when the wait begins
  EXPECT_EQ(WaitKeyPress(), 0x2C);
  EXPECT_GE(pc::Now(), 300 * kMs);
  EXPECT_FALSE(KeyPressed()) << "the press leaves no character in the BIOS buffer";
}

TEST_F(MachineTest, WaitKeyPressWithInterruptsDisabled) {
  // As inside the keyboard interrupt: the bytes stay in the controller and the port reads
  // alone move them on.
  KeyHost host;
  host.Tap(5 * kMs, machine_test::kUsageEscape);
  host.Tap(150 * kMs, machine_test::kUsageA);
  host.Tap(300 * kMs, machine_test::kUsageZ);
  Attach(host);
  pc::Delay(100 * kMs);  // the last byte the keyboard sent is a release
  pc::DisableInterrupts();
  EXPECT_EQ(WaitKeyPress(), 0x1E);
  EXPECT_EQ(WaitKeyPress(), 0x2C);
  pc::EnableInterrupts();
}

TEST_F(MachineTest, OpenForReadingResults) {
  File f;
  EXPECT_EQ(OpenForReading(f, "missing.dat"), 2);
  EXPECT_EQ(pc::DosOpenFileCount(), 0);
  EXPECT_EQ(IOResult(), 0) << "the error is taken, not left pending";

  std::ofstream("data.dat") << "0123456789";
  EXPECT_EQ(OpenForReading(f, "data.dat"), 0);
  EXPECT_EQ(pc::DosOpenFileCount(), 1);
  EXPECT_EQ(FilePos(f), 0);
  EXPECT_EQ(FileSize(f), 10);
  Close(f);

  std::ofstream("locked.dat") << "x";
  chmod("locked.dat", 0444);
  EXPECT_EQ(OpenForReading(f, "locked.dat"), 5);
  EXPECT_EQ(pc::DosOpenFileCount(), 0);
}

}  // namespace
