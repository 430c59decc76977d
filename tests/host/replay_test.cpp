// Recording is exact: keys handed on as they come (the window's way, stamped by StampInput)
// are recorded, and the headless replay of the recording drives the machine through the very
// same waits with the very same keys, also for keys that arrive on a tick, together, or while
// the program computes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <vector>

#include "host/script/headless.h"
#include "host/host_error.h"
#include "host/live_input.h"
#include "host/script/recorder.h"
#include "host/script/script.h"
#include "host/script/script_player.h"
#include "host_test_util.h"
#include "pc/pc.h"

namespace {

struct Call {
  int64_t Now, Until;
  bool Key;
  pc::KeyEvent Event;
  bool operator==(const Call& o) const {
    return Now == o.Now && Until == o.Until && Key == o.Key &&
           (!Key || (Event.time == o.Event.time && Event.usage == o.Event.usage &&
                     Event.down == o.Event.down));
  }
};

void Log(std::vector<Call>& log, int64_t now, int64_t until, const std::optional<pc::KeyEvent>& e) {
  log.push_back({now, until, bool(e), e ? *e : pc::KeyEvent{}});
}

// A key that reaches the host at a machine time, during a wait or (Late) after the wait that
// reached that time returned, while the program computes.
struct Arrival {
  pc::KeyEvent Key;
  bool Late;
};

// Keys arrive at given machine times and are handed on as the window hands them on.
class ArrivalHost : public pc::HostLink {
 public:
  ArrivalHost(std::vector<Arrival> arrivals, host::Recorder& recorder, std::vector<Call>& log)
      : arrivals_(std::move(arrivals)), recorder_(recorder), log_(log) {}
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    std::optional<pc::KeyEvent> event;
    const Arrival* a = next_ < arrivals_.size() ? &arrivals_[next_] : nullptr;
    if (a && (a->Late ? a->Key.time <= now : a->Key.time <= until)) {
      if (std::optional<int64_t> t = host::StampInput(a->Key.time, now, until, empty_)) {
        event = a->Key;
        event->time = *t;
        next_++;
        recorder_.Key(*event);
      }
    }
    if (!event) empty_ = std::max(empty_, until);
    Log(log_, now, until, event);
    return event;
  }
  void Present() override {}

 private:
  std::vector<Arrival> arrivals_;
  size_t next_ = 0;
  int64_t empty_ = -1;
  host::Recorder& recorder_;
  std::vector<Call>& log_;
};

class LoggingHost : public pc::HostLink {
 public:
  LoggingHost(pc::HostLink& inner, std::vector<Call>& log) : inner_(inner), log_(log) {}
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    std::optional<pc::KeyEvent> e = inner_.Wait(now, until);
    Log(log_, now, until, e);
    return e;
  }
  void Present() override {}

 private:
  pc::HostLink& inner_;
  std::vector<Call>& log_;
};

// A program that waits in every way there is: frame points at 127 Hz, BIOS waits, port polls.
int g_keys = 0;
uint16_t g_divisor = 9395;
void Program() {
  pc::OutPort(0x43, 0x36);
  pc::OutPort(0x40, uint8_t(g_divisor));
  pc::OutPort(0x40, uint8_t(g_divisor >> 8));
  int frame = 0;
  while (pc::Now() < 3'000'000'000) {
    while (pc::PeekWord(0x40, 0x1A) != pc::PeekWord(0x40, 0x1C)) {
      uint16_t head = pc::PeekWord(0x40, 0x1A) + 2;
      pc::PokeWord(0x40, 0x1A, head >= 0x3E ? 0x1E : head);
      g_keys++;
    }
    if (++frame % 50 == 0) pc::Delay(5'300'000);
    if (frame % 70 == 0) pc::InPort(0x60);
    pc::FramePoint();
  }
}

int64_t TickTime(int64_t n) {
  int64_t counts = n * g_divisor;
  return counts / 1193180 * 1'000'000'000 + counts % 1193180 * 1'000'000'000 / 1193180;
}

// 127 Hz as the game runs, and 20 Hz, whose ticks fall on whole milliseconds, where a key
// stamped on the tick would otherwise be handed on one wait early in the replay.
class Recording : public testing::TestWithParam<uint16_t> {};

TEST_P(Recording, ReplaysThroughTheSameWaits) {
  g_divisor = GetParam();
  int64_t period = TickTime(1);
  std::vector<Arrival> arrivals;
  uint32_t seed = 12345;
  auto random = [&](uint32_t n) { return ((seed = seed * 1103515245 + 12345) >> 8) % n; };
  int64_t t = 20'000'000;
  for (int i = 0; i < 300 && t < 2'500'000'000; i++) {
    bool late = false;
    switch (i % 5) {
      case 0: t = TickTime(t / period + 2); break;         // on a tick
      case 1: break;                                            // together with the one before
      case 2: t += random(3'000'000); break;                   // soon after
      case 3: t = TickTime(t / period + 3), late = true; break;  // just after a tick's wait
      default: t += 1 + random(uint32_t(period * 3 / 2)); break;  // anywhere
    }
    arrivals.push_back({{t, uint16_t(4 + i / 2 % 3), i % 2 == 0}, late});
  }
  ASSERT_LT(arrivals.back().Key.time, 2'900'000'000);
  ASSERT_GT(arrivals.size(), 30u);

  hosttest::TempDir dir;
  std::vector<Call> recorded, replayed;
  pc::ResetMachine();
  {
    host::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(dir / "rec.txt", 0, error)) << error;
    ArrivalHost window(arrivals, recorder, recorded);
    pc::AttachHost(&window);
    g_keys = 0;
    Program();
    EXPECT_TRUE(recorder.End(pc::Now(), error)) << error;
    pc::AttachHost(nullptr);
  }
  int windowKeys = g_keys;
  EXPECT_GT(windowKeys, 20);

  pc::ResetMachine();
  host::HeadlessHost headless(host::LoadScript(dir / "rec.txt"), host::CloseAction::Quit, nullptr);
  LoggingHost logging(headless, replayed);
  pc::AttachHost(&logging);
  g_keys = 0;
  try {
    Program();
  } catch (const host::ScriptEnded&) {
    ADD_FAILURE() << "the recording ended before the program";
  }
  pc::AttachHost(nullptr);
  pc::ResetMachine();

  EXPECT_EQ(g_keys, windowKeys);
  ASSERT_EQ(replayed.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); i++)
    ASSERT_TRUE(replayed[i] == recorded[i]) << "wait " << i << " from " << recorded[i].Now;
}

INSTANTIATE_TEST_SUITE_P(Timer, Recording, testing::Values(uint16_t(9395), uint16_t(59659)));

TEST(Stamping, StampsInTheWait) {
  struct Case {
    int64_t raw, now, until, lastEmpty;
    std::optional<int64_t> stamp;
  } cases[] = {
      {5'500'000, 5'000'000, 7'874'015, 4'000'000, 6'000'000},   // up to the millisecond
      {7'500'000, 5'000'000, 7'874'015, 4'000'000, 7'500'000},   // no whole ms left: exact
      {1'000'000, 5'000'000, 7'874'015, 4'000'000, 5'000'000},   // came while computing
      {9'000'000, 5'000'000, 7'874'015, 4'000'000, 7'874'015},   // at most the wait's end
      {7'874'015, 7'874'015, 7'874'015, 7'874'015, std::nullopt},  // that wait handed nothing
      {7'874'015, 7'874'015, 9'000'000, 7'874'015, 8'000'000},   // so strictly after it
      {3'000'000, 3'000'000, 3'000'000, 2'000'000, 3'000'000},   // a wait of no length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(host::StampInput(c.raw, c.now, c.until, c.lastEmpty), c.stamp);
  }
}

// The recorder cuts only the file it checked, or one its own open made, and none of the
// game's: a second name of a file (which may be one that matters) or a link to a file of the
// game's keeps its bytes, whatever the checks before let by.
TEST(Recording, OpensOnlyAFileOfOneName) {
  hosttest::TempDir dir;
  hosttest::WriteText(dir / "level", "the level");
  ASSERT_EQ(link((dir / "level").c_str(), (dir / "rec.txt").c_str()), 0);
  std::string error;
  {
    host::Recorder recorder;
    EXPECT_FALSE(recorder.Open(dir / "rec.txt", 0, error));
    EXPECT_NE(error.find("has other names"), std::string::npos) << error;
  }
  EXPECT_EQ(hosttest::ReadText(dir / "level"), "the level");
  // A name that leads to one of the game's files, found in the file opened, not the name.
  static const char* const kOwn[] = {"zklevel.*", nullptr};
  host::SetProgramFiles(kOwn);
  hosttest::WriteText(dir / "zklevel.1", "the level");
  ASSERT_EQ(symlink("zklevel.1", (dir / "rec2.txt").c_str()), 0);
  {
    host::Recorder recorder;
    EXPECT_FALSE(recorder.Open(dir / "rec2.txt", 0, error));
    EXPECT_NE(error.find("it leads to the game's own file \"zklevel.1\""), std::string::npos)
        << error;
  }
  host::SetProgramFiles(nullptr);
  EXPECT_EQ(hosttest::ReadText(dir / "zklevel.1"), "the level");
  hosttest::WriteText(dir / "old.txt", "an old recording");
  for (const char* name : {"old.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    host::Recorder recorder;
    EXPECT_TRUE(recorder.Open(dir / name, 0, error)) << error;
    EXPECT_TRUE(recorder.End(0, error)) << error;
    EXPECT_EQ(hosttest::ReadText(dir / name).substr(0, 6), "clock ");
  }
}

}  // namespace
