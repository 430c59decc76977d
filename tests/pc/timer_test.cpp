// The interval timer through its ports: the divisor sets the tick rate from the moment it is
// programmed, 0 means 65536, and the BIOS tick count follows the ticks.
#include "pc/timer.h"

#include "fake_host.h"
#include "pc/clock.h"

namespace {

using namespace pctest;

int g_ticks;
void CountTick() { ++g_ticks; }

uint32_t BiosTicks() { return pc::PeekWord(0x40, 0x6C) | uint32_t(pc::PeekWord(0x40, 0x6E)) << 16; }

class TimerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_ticks = 0;
    pc::SetVector(0x1C, CountTick);
  }
  void Program(uint8_t low, uint8_t high) {
    pc::OutPort(0x43, 0x36);
    pc::OutPort(0x40, low);
    pc::OutPort(0x40, high);
  }
};

TEST_F(TimerTest, DivisorSetsTheRate) {
  struct Case {
    uint8_t Low, High;
    uint32_t Divisor;
    int64_t Seconds;
    int Ticks;
  };
  const Case cases[] = {
      {0xB3, 0x24, 9395, 1, 127},     // 1193180 / 9395 = 127.0 Hz
      {0x00, 0x00, 65536, 10, 182},   // the standard 18.2 Hz
      {0x9C, 0x2E, 11932, 1, 99},     // 99.998 Hz: the hundredth tick is just after 1 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Divisor);
    SetUp();
    Program(c.Low, c.High);
    EXPECT_EQ(pc::TimerDivisor(), c.Divisor);
    pc::Delay(c.Seconds * 1000 * kMs);
    EXPECT_EQ(g_ticks, c.Ticks);
    EXPECT_EQ(BiosTicks(), uint32_t(c.Ticks));
  }
}

TEST_F(TimerTest, RateCountsFromTheMomentItIsProgrammed) {
  pc::Delay(3 * kMs);
  Program(0xB3, 0x24);
  EXPECT_EQ(pc::TimerNextDue(), 3 * kMs + 7873916);
  pc::Delay(1000 * kMs);  // ticks at 3 ms + n / 127.0002 s
  EXPECT_EQ(g_ticks, 127);
  Program(0x00, 0x00);  // back to the standard rate at 1003 ms
  EXPECT_EQ(pc::TimerNextDue(), 1003 * kMs + 54925493);
}

TEST_F(TimerTest, TimeOfDaySetsTheTickCountAndRunsOn) {
  pc::SetStartTimeOfDay(12 * 360000);  // noon
  pc::ResetMachine();
  EXPECT_EQ(BiosTicks(), 0x1800B0u / 2);
  EXPECT_EQ(pc::TimeOfDayHundredths(), 12u * 360000);
  pc::Delay(1500 * kMs);
  EXPECT_EQ(pc::TimeOfDayHundredths(), 12u * 360000 + 150);
  pc::SetStartTimeOfDay(0);
}

}  // namespace

namespace {

// The count read back through a latch (command 00h on port 43h), for any machine time since
// the timer was programmed: hours and days of play must not overflow its arithmetic.
TEST_F(TimerTest, LatchedCountAfterHoursAndDays) {
  struct Case {
    const char* Name;
    int64_t Elapsed;
  } cases[] = {
      {"a millisecond", 1 * kMs},
      {"three hours", int64_t(3) * 3600 * 1000 * kMs},
      {"thirty days and a little", int64_t(30) * 86400 * 1000 * kMs + 123456789},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Program(0x00, 0x00);  // divisor 65536
    pc::g_clock.Now += c.Elapsed;
    pc::OutPort(0x43, 0x00);
    const uint16_t low = pc::InPort(0x40);
    const uint16_t count = uint16_t(low | pc::InPort(0x40) << 8);
    // Counts of the 1193180 Hz clock since programming, worked out in 128-bit arithmetic.
    const unsigned __int128 counts = (unsigned __int128)c.Elapsed * 1193180 / 1000000000;
    EXPECT_EQ(count, uint16_t(65536 - uint32_t(counts % 65536)));
  }
}

}  // namespace
