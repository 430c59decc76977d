// The live loop with a front end of events at wall times: a hotkey stays with the host, a key
// held by the keyboard and a pad goes down once, machine time stands still while the front end
// is away, and a close in a program whose close is Escape becomes Escape.
#include "host/live_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "pc/pc.h"

namespace {

constexpr int64_t kMs = 1'000'000;

// Keys the program read through the BIOS (scan codes), and the machine time it read the last at.
std::vector<int> g_read;
int64_t g_lastAt = 0;

int ReadsUntilEscape() {
  for (;;) {
    pc::Registers r;
    r.ax = 0x0000;
    pc::Interrupt(0x16, r);
    g_read.push_back(r.ax >> 8);
    g_lastAt = pc::Now();
    if ((r.ax >> 8) == 0x01) return 5;
  }
}

// Calls into the loop at given wall times (ms); away between AwayFrom and AwayTo.
class ScriptedFront : public host::FrontEnd {
 public:
  struct Event {
    int64_t Ms;
    std::function<void(host::LiveLoop&)> Do;
  };
  std::vector<Event> Events;
  int64_t AwayFrom = -1, AwayTo = -1;
  int Toggles = 0;

  int64_t WallNow() override { return wall_; }
  void Poll(host::LiveLoop& loop) override {
    while (next_ < Events.size() && Events[next_].Ms * kMs <= wall_) Events[next_++].Do(loop);
  }
  void Sleep(int64_t wake) override {
    if (next_ < Events.size()) wake = std::min(wake, Events[next_].Ms * kMs);
    if (AwayFrom >= 0 && wall_ < AwayTo * kMs) wake = std::min(wake, AwayTo * kMs);
    wall_ = std::max(wall_ + kMs / 2, wake);
    if (wall_ > 60'000 * kMs) ADD_FAILURE() << "the program never ended", wall_ = INT64_MAX / 8;
  }
  void Show(bool) override {}
  bool Away() override { return wall_ >= AwayFrom * kMs && wall_ < AwayTo * kMs; }
  int64_t TakeAway() override {
    if (AwayFrom < 0 || wall_ < AwayTo * kMs || taken_) return 0;
    taken_ = true;
    return (AwayTo - AwayFrom) * kMs;
  }
  void ToggleFullscreen() override { ++Toggles; }

 private:
  size_t next_ = 0;
  int64_t wall_ = 0;
  bool taken_ = false;
};

// A key of `by`; a keyboard's press of a typing key comes with the character it typed.
auto Key(host::KeySource by, uint16_t usage, bool down, bool alt = false, const char* text = "") {
  return [=](host::LiveLoop& loop) {
    if (by == host::KeySource::Keyboard && down)
      loop.Key(by, usage, down, alt, {}, std::string_view(text));
    else
      loop.Key(by, usage, down, alt, {});
  };
}

int RunInLoop(ScriptedFront& front, host::CloseAction close) {
  static host::ProgramInfo info{"looptest", "1", host::CloseAction::Quit};
  info.Close = close;
  host::LoopOptions options;
  options.Info = &info;
  pc::ResetMachine();
  pc::AttachHost(nullptr);
  g_read.clear();
  return host::LiveLoop(front, options).Run(ReadsUntilEscape);
}

using host::KeySource;
constexpr uint16_t kX = 0x1B, kA = 0x04;

TEST(LiveLoop, HotkeysStayWithTheHostAndHeldKeysGoDownOnce) {
  ScriptedFront front;
  front.Events = {
      {100, Key(KeySource::Keyboard, host::kUsageReturn, true, true)},  // Alt+Enter
      {150, Key(KeySource::Keyboard, host::kUsageReturn, false)},
      {200, Key(KeySource::Keyboard, kX, true, false, "x")},
      {250, Key(KeySource::Pad, kX, true)},        // held twice: no second press
      {300, Key(KeySource::Keyboard, kX, false)},  // still held by the pad
      {320, Key(KeySource::Keyboard, kA, true, false, "a")},
      {330, Key(KeySource::Keyboard, kA, false)},
      {400, Key(KeySource::Pad, kX, false)},
      {500, Key(KeySource::Keyboard, host::kUsageEscape, true)},
  };
  EXPECT_EQ(RunInLoop(front, host::CloseAction::Quit), 5);
  EXPECT_EQ(front.Toggles, 1);
  // X once (no repeat: the typematic delay is longer than the hold), A, Escape; no Return.
  EXPECT_EQ(g_read, (std::vector<int>{0x2D, 0x1E, 0x01}));
}

TEST(LiveLoop, AwayTheMachineStandsStillAndGoesOnWhereItStood) {
  ScriptedFront front;
  front.AwayFrom = 200, front.AwayTo = 1200;
  front.Events = {{100, Key(KeySource::Keyboard, kA, true, false, "a")},
                  {1300, Key(KeySource::Keyboard, host::kUsageEscape, true)}};
  EXPECT_EQ(RunInLoop(front, host::CloseAction::Quit), 5);
  // A second away: Escape reaches the machine a second earlier than the wall clock says (a
  // tick earlier at most, when it came while the machine slept behind the clock).
  EXPECT_EQ(g_read, (std::vector<int>{0x1E, 0x01}));
  EXPECT_GT(g_lastAt, 240 * kMs);
  EXPECT_LE(g_lastAt, 300 * kMs);
}

TEST(LiveLoop, ACloseIsEscapeWhereTheProgramSaysSo) {
  ScriptedFront front;
  front.Events = {{100, [](host::LiveLoop& loop) { loop.Close(); }}};
  EXPECT_EQ(RunInLoop(front, host::CloseAction::Escape), 5);
  EXPECT_EQ(g_read, (std::vector<int>{0x01}));
}

}  // namespace
