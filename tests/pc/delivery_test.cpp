// When interrupts reach their handlers: in due-time order at interrupt points, never nested,
// a timer tick held while interrupts are off, keyboard bytes polled from port 60h with
// interrupts off, the BIOS wait and the frame point.
#include <gmock/gmock.h>

#include <string>

#include "fake_host.h"
#include "pc/timer.h"

namespace {

using namespace pctest;

std::vector<std::string> g_log;
int g_ticks = 0;

void LogTick() {
  ++g_ticks;
  g_log.push_back("T" + std::to_string(pc::Now() / 100000));  // tenths of a millisecond
}
void LogKey() {
  char text[40];
  std::snprintf(text, sizeof text, "K%02X@%lld", pc::InPort(0x60),
                static_cast<long long>(pc::Now() / 100000));
  g_log.push_back(text);
}

void SetDivisor(uint16_t divisor) {
  pc::OutPort(0x43, 0x36);
  pc::OutPort(0x40, uint8_t(divisor));
  pc::OutPort(0x40, uint8_t(divisor >> 8));
}

// Machine time of tick n at 127 Hz.
int64_t TickAt(int64_t n) { return n * 9395 * 1000000000 / 1193180; }

pc::InterruptHandler g_biosKeyboard;
pc::InterruptHandler GetBiosHandlerBack() { return g_biosKeyboard; }

class DeliveryTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_biosKeyboard = pc::GetVector(0x09);
    g_log.clear();
    g_ticks = 0;
    pc::SetVector(0x1C, LogTick);
    pc::SetVector(0x09, LogKey);
    SetDivisor(9395);  // 127 Hz: ticks at 7.874, 15.748, 23.622 ms ...
  }
};

TEST_F(DeliveryTest, TicksAndKeyBytesInTimeOrder) {
  host.Key(10, usage::Left, true);   // two bytes at 10 ms, between ticks 1 and 2
  host.Key(15, usage::A, true);
  pc::Delay(24 * kMs);
  EXPECT_THAT(g_log, ::testing::ElementsAre("T78", "KE0@100", "K4B@100", "K1E@150", "T157",
                                            "T236"));
  EXPECT_EQ(g_log.size(), 6u);
}

TEST_F(DeliveryTest, TickWhileInterruptsAreOffCollapsesToOneDeliveredOnEnable) {
  pc::DisableInterrupts();
  pc::Delay(100 * kMs);  // twelve ticks fall due
  EXPECT_EQ(g_ticks, 0);
  pc::EnableInterrupts();
  EXPECT_EQ(g_ticks, 1);
  EXPECT_EQ(g_log[0], "T1000");  // the tick runs late, as soon as it can
  pc::Delay(10 * kMs);          // the count goes on from the programmed moment
  EXPECT_EQ(g_ticks, 2);
  EXPECT_EQ(g_log[1], "T1023");
}

TEST_F(DeliveryTest, HeldTickAndWaitingBytesRunInDueOrderOnEnable) {
  host.Key(10, usage::A, true);
  host.Key(TickAt(3) / kMs, usage::B, false);  // nothing: B is not down
  host.Events.push_back({TickAt(4), usage::B, true});  // at the same moment as tick 4
  pc::DisableInterrupts();
  pc::Delay(20 * kMs);
  pc::EnableInterrupts();  // the tick held since 7.9 ms, then the byte from 10 ms
  pc::Delay(TickAt(4) - pc::Now());
  EXPECT_THAT(g_log, ::testing::ElementsAre("T200", "K1E@200", "T236", "T314", "K30@314"));
}

TEST_F(DeliveryTest, NoNestingInsideAHandler) {
  // A handler that waits: ticks falling due meanwhile wait for it to return.
  static int depth, deepest;
  depth = deepest = 0;
  pc::SetVector(0x09, [] {
    ++depth;
    deepest = std::max(deepest, depth);
    pc::InPort(0x60);
    pc::Registers r;
    r.ax = 0x8600;
    r.dx = 50000;  // 50 ms
    pc::Interrupt(0x15, r);
    --depth;
  });
  pc::SetVector(0x1C, [] {
    ++g_ticks;
    ++depth;
    deepest = std::max(deepest, depth);
    --depth;
  });
  host.Key(1, usage::A, true);
  pc::Delay(2 * kMs);  // the handler runs from 1 ms to 51 ms
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(g_ticks, 1);  // six ticks fell due inside it: one was held and ran after it
  EXPECT_EQ(pc::Now(), 51 * kMs);
}

// With interrupts off, every read of port 60h that finds its byte already read moves the
// next waiting byte in; the handler never sees those bytes.
TEST_F(DeliveryTest, PollingPort60WithInterruptsOffWalksThroughWaitingBytes) {
  host.Key(5, usage::A, true);
  host.Key(6, usage::Left, true);
  host.Key(50, usage::A, false);
  pc::DisableInterrupts();
  pc::Delay(10 * kMs);
  std::vector<uint8_t> read;
  for (int i = 0; i < 4; ++i) read.push_back(pc::InPort(0x60));
  EXPECT_THAT(read, ::testing::ElementsAre(0x1E, 0xE0, 0x4B, 0x4B));
  // Nothing waits: each read lets time pass to the next tick or input.
  EXPECT_EQ(pc::Now(), TickAt(2));
  while (pc::InPort(0x60) != 0x9E) {
  }
  EXPECT_EQ(pc::Now(), 50 * kMs);
  EXPECT_EQ(pc::InPort(0x60), 0x9E);  // the port holds its byte
  pc::EnableInterrupts();
  ASSERT_EQ(g_log.size(), 1u);  // one tick, no key bytes
  EXPECT_EQ(g_log[0][0], 'T');
}

TEST_F(DeliveryTest, PollingInsideTheKeyboardHandlerWaitsForReleaseThenPress) {
  // The help overlay's way of waiting for a key: from inside the keyboard interrupt, first
  // a release, then a press, reading port 60h directly. No tick runs meanwhile.
  static uint8_t pressed;
  pressed = 0;
  pc::SetVector(0x09, [] {
    if (pc::InPort(0x60) != 0x3B) return;
    while (pc::InPort(0x60) < 0x80) {
    }
    uint8_t b;
    while ((b = pc::InPort(0x60)) >= 0x80) {
    }
    pressed = b;
    pc::OutPort(0x60, 0x81);  // the keyboard ignores it
  });
  host.Key(100, usage::F1, true);
  host.Key(400, usage::F1, false);
  host.Key(900, usage::Right, true);  // E0 is a release-looking byte, then 4D
  pc::Delay(99 * kMs);
  const int ticksBefore = g_ticks;
  pc::Delay(2 * kMs);
  EXPECT_EQ(pressed, 0x4D);
  EXPECT_EQ(pc::Now(), 900 * kMs);
  EXPECT_EQ(g_ticks, ticksBefore + 1);  // the held tick, delivered after the handler
}

TEST_F(DeliveryTest, BiosWaitPassesItsTimeWithInterruptsDelivered) {
  pc::Registers r;
  r.ax = 0x8600;
  r.cx = 0x000F;
  r.dx = 0x4240;  // 1 000 000 microseconds
  pc::Interrupt(0x15, r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(pc::Now(), 1000 * kMs);
  EXPECT_EQ(g_ticks, 127);
}

// Where a host is told the program's own code next runs: exactly the first handler of the
// program's, or the BIOS wait's end, whichever comes first. Only the BIOS's handlers run
// before it, so a live host may sleep that far.
std::vector<int64_t> g_programRuns;
void ProgramTick() { g_programRuns.push_back(pc::Now()); }
void ProgramKey() {
  pc::InPort(0x60);
  g_programRuns.push_back(pc::Now());
}
void ProgramTimer() {
  g_programRuns.push_back(pc::Now());
  pc::OutPort(0x20, 0x20);
}
class ResumeHost : public FakeHost {
 public:
  struct Seen {
    int64_t Now, Resumes;
  };
  std::vector<Seen> Waits;
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    Waits.push_back({now, pc::ProgramResumes()});
    return FakeHost::Wait(now, until);
  }
};

TEST_F(DeliveryTest, ProgramResumesAtItsFirstHandlerOrTheBiosWaitsEnd) {
  struct Case {
    const char* Name;
    pc::InterruptHandler Timer, Tick, Keyboard;  // nullptr: the power-on handler
  } cases[] = {
      {"the BIOS's handlers only", nullptr, nullptr, nullptr},
      {"the program's tick handler", nullptr, ProgramTick, nullptr},
      {"the program's timer interrupt", ProgramTimer, nullptr, nullptr},
      {"the program's keyboard handler, a key repeating", nullptr, nullptr, ProgramKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    ResumeHost waits;
    pc::AttachHost(&waits);
    if (c.Timer) pc::SetVector(0x08, c.Timer);
    pc::SetVector(0x1C, c.Tick);
    pc::SetVector(0x09, c.Keyboard ? c.Keyboard : g_biosKeyboard);
    waits.Key(0, usage::A, true);  // held all along: it repeats from 250 ms
    pc::Delay(1 * kMs);
    g_programRuns.clear();
    waits.Waits.clear();
    pc::Registers r;
    r.ax = 0x8600;
    r.cx = 0x0009;
    r.dx = 0x27C0;  // 600 000 microseconds
    pc::Interrupt(0x15, r);
    const int64_t end = 601 * kMs;
    ASSERT_EQ(pc::Now(), end);
    EXPECT_EQ(g_programRuns.empty(), !c.Timer && !c.Tick && !c.Keyboard);
    for (const ResumeHost::Seen& w : waits.Waits) {
      int64_t first = end;
      for (int64_t t : g_programRuns)
        if (t > w.Now) {
          first = std::min(first, t);
          break;
        }
      ASSERT_EQ(w.Resumes, first) << "in the wait from " << w.Now;
    }
    // Outside a BIOS wait the program runs after whatever comes (the second frame point
    // waits: the first finds the wait's interrupts delivered).
    pc::FramePoint();
    waits.Waits.clear();
    pc::FramePoint();
    ASSERT_FALSE(waits.Waits.empty());
    EXPECT_EQ(waits.Waits[0].Resumes, waits.Waits[0].Now);
    pc::AttachHost(&host);
  }
}

TEST_F(DeliveryTest, FramePointWaitsForTheNextTickOnlyWhenNothingWasDelivered) {
  pc::FramePoint();  // nothing delivered yet: waits for tick 1
  EXPECT_EQ(pc::Now(), TickAt(1));
  EXPECT_EQ(host.Presents, 1);
  pc::FramePoint();  // and again for tick 2
  EXPECT_EQ(g_ticks, 2);
  host.Key(17, usage::A, true);
  pc::Delay(18 * kMs - pc::Now());  // a key was delivered meanwhile
  const int64_t before = pc::Now();
  pc::FramePoint();
  EXPECT_EQ(pc::Now(), before);
  pc::FramePoint();
  EXPECT_EQ(pc::Now(), TickAt(3));
  pc::DisableInterrupts();
  pc::FramePoint();  // nothing could end a wait: the frame is only shown
  EXPECT_EQ(pc::Now(), TickAt(3));
  EXPECT_EQ(host.Presents, 5);
}

TEST_F(DeliveryTest, PortHoldsTheSelfTestByteAtPowerOn) {
  // A program that waits for a release and then a press needs only the press.
  pc::SetVector(0x09, GetBiosHandlerBack());
  host.Key(30, usage::A, true);
  EXPECT_EQ(pc::InPort(0x60), 0xAA);  // already read at power-on: time passes to tick 1
  EXPECT_EQ(pc::Now(), TickAt(1));
  uint8_t b;
  while ((b = pc::InPort(0x60)) >= 0x80) {
  }
  EXPECT_EQ(b, 0x1E);
  EXPECT_EQ(pc::Now(), 30 * kMs);
}

TEST(NoHost, WaitsReturnAtOnceAndTimeStillPasses) {
  pc::ResetMachine();
  pc::AttachHost(nullptr);
  pc::Registers r;
  r.ax = 0x8600;
  r.dx = 50000;
  pc::Interrupt(0x15, r);
  EXPECT_EQ(pc::Now(), 50 * kMs);
  EXPECT_EQ(pc::PeekWord(0x40, 0x6C), 0);  // 18.2 Hz: the first tick is at 54.9 ms
  pc::FramePoint();
  EXPECT_EQ(pc::PeekWord(0x40, 0x6C), 1);
}

}  // namespace
