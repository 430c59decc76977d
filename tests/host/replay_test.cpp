// Recording is exact: keys handed in by a live front end as they come, at any wall time, are
// recorded, and the headless replay of the recording gives the program the very same keys at
// the very same machine times, and so the very same frames, also for keys that arrive on a
// tick, together, or between.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/live_input.h"
#include "host/live_loop.h"
#include "host/headless/headless.h"
#include "host/recorder.h"
#include "host/script.h"
#include "host/script_player.h"
#include "host_test_util.h"
#include "pc/pc.h"

namespace {

// A key that reaches a live front end at a wall time (the wall clock starts with machine time).
struct Arrival {
  int64_t Wall;
  uint16_t Usage;
  bool Down;
};

// A live front end on a wall clock of its own: a sleep ends at its time or at the next key's
// arrival, whichever comes first; the keys come as a pad's.
class ArrivalFront : public host::FrontEnd {
 public:
  explicit ArrivalFront(std::vector<Arrival> arrivals) : arrivals_(std::move(arrivals)) {}
  int64_t WallNow() override { return wall_; }
  void Poll(host::LiveLoop& loop) override {
    while (next_ < arrivals_.size() && arrivals_[next_].Wall <= wall_) {
      loop.Key(host::KeySource::Pad, arrivals_[next_].Usage, arrivals_[next_].Down, false, {});
      next_++;
    }
  }
  void Sleep(int64_t wake) override {
    if (next_ < arrivals_.size()) wake = std::min(wake, arrivals_[next_].Wall);
    wall_ = std::max(wall_ + 1'000'000, wake);  // the loop takes a moment each wake-up too
  }
  void Show(bool) override {}

 private:
  std::vector<Arrival> arrivals_;
  size_t next_ = 0;
  int64_t wall_ = 0;
};

// What the program saw and showed: each key at the machine time it found it, and each frame
// (a picture that draws the keys found so far) at the machine time of its frame point.
std::vector<std::string> g_seen;
uint32_t g_picture = 0;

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
      const uint16_t at = pc::PeekWord(0x40, 0x1A);
      g_seen.push_back(std::to_string(pc::Now()) + ":" + std::to_string(pc::PeekWord(0x40, at)));
      pc::VgaMemory()[g_keys % 64000] = uint8_t(pc::PeekWord(0x40, at) >> 8);
      uint16_t head = at + 2;
      pc::PokeWord(0x40, 0x1A, head >= 0x3E ? 0x1E : head);
      g_keys++;
    }
    if (++frame % 50 == 0) pc::Delay(5'300'000);
    if (frame % 70 == 0) pc::InPort(0x60);
    pc::FramePoint();
    uint32_t picture = 2166136261u;
    for (int i = 0; i < 512; i++) picture = (picture ^ pc::VgaMemory()[i]) * 16777619u;
    if (picture != g_picture)
      g_seen.push_back("frame " + std::to_string(pc::Now()) + ":" + std::to_string(picture));
    g_picture = picture;
  }
}

int64_t TickTime(int64_t n) {
  int64_t counts = n * g_divisor;
  return counts / 1193180 * 1'000'000'000 + counts % 1193180 * 1'000'000'000 / 1193180;
}

// 127 Hz as the game runs, and 20 Hz, whose ticks fall on whole milliseconds, where a key
// stamped on the tick would otherwise be handed on one wait early in the replay.
class Recording : public testing::TestWithParam<uint16_t> {};

int ProgramMain() {
  Program();
  return 0;
}

TEST_P(Recording, ReplaysToTheSameKeysAtTheSameTimes) {
  g_divisor = GetParam();
  int64_t period = TickTime(1);
  std::vector<Arrival> arrivals;
  uint32_t seed = 12345;
  auto random = [&](uint32_t n) { return ((seed = seed * 1103515245 + 12345) >> 8) % n; };
  int64_t t = 20'000'000;
  for (int i = 0; i < 300 && t < 2'500'000'000; i++) {
    switch (i % 5) {
      case 0: t = TickTime(t / period + 2); break;              // on a tick
      case 1: break;                                            // together with the one before
      case 2: t += random(3'000'000); break;                    // soon after
      case 3: t = TickTime(t / period + 3) + 1; break;          // just after a tick
      default: t += 1 + random(uint32_t(period * 3 / 2)); break;  // anywhere
    }
    arrivals.push_back({t, uint16_t(4 + i / 2 % 3), i % 2 == 0});
  }
  ASSERT_LT(arrivals.back().Wall, 2'900'000'000);
  ASSERT_GT(arrivals.size(), 30u);
  const host::ProgramInfo info{"replaytest", "1", host::CloseAction::Quit};

  hosttest::TempDir dir;
  pc::ResetMachine();
  std::vector<std::string> live;
  {
    host::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(dir / "rec.txt", 0, error)) << error;
    ArrivalFront front(arrivals);
    host::LoopOptions options;
    options.Info = &info;
    options.Record = &recorder;
    g_keys = 0;
    g_seen.clear();
    g_picture = 0;
    host::LiveLoop(front, options).Run(ProgramMain);
    EXPECT_TRUE(recorder.End(pc::Now(), error)) << error;
    live = g_seen;
  }
  EXPECT_GT(live.size(), 20u);

  pc::ResetMachine();
  host::ScriptPlayer player(host::LoadScript(dir / "rec.txt"));
  host::HeadlessHost headless;
  host::LoopOptions options;
  options.Info = &info;
  options.Replay = &player;
  options.Virtual = true;
  g_keys = 0;
  g_seen.clear();
  g_picture = 0;
  try {
    host::LiveLoop(headless, options).Run(ProgramMain);
  } catch (const host::ScriptEnded&) {
    ADD_FAILURE() << "the recording ended before the program";
  }
  pc::ResetMachine();
  EXPECT_EQ(g_seen, live);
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
  hosttest::WriteText(dir / "zklevel.1", "the level");
  ASSERT_EQ(symlink("zklevel.1", (dir / "rec2.txt").c_str()), 0);
  {
    host::Recorder recorder;
    EXPECT_FALSE(recorder.Open(dir / "rec2.txt", 0, error, kOwn));
    EXPECT_NE(error.find("it leads to the game's own file \"zklevel.1\""), std::string::npos)
        << error;
  }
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
