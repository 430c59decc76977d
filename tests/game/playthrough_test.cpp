// A whole game on the shipped pictures and levels, from the menu through every level to
// "CONGRATULATIONS!". A pilot of the test's own plays the game in this process, steering by
// the game's shared state, and its keys are written down as a headless script; the built
// program then plays that script and must end the same way on the same screen. The time of
// day is fixed, so both runs draw the same random numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/keyboard_handler.h"
#include "core/lists.h"
#include "core/state.h"
#include "game/game.h"
#include "game/menu.h"
#include "headless_run.h"
#include "host/keys.h"
#include "host/script.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/pc.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

constexpr int64_t Ms = 1000000;
constexpr uint32_t StartClock = 12 * 360000;  // 12:00:00.00
const char* const StartClockLine = "clock 12:00:00.00";

const uint16_t UsageLeft = *host::KeyUsage("Left");
const uint16_t UsageRight = *host::KeyUsage("Right");
const uint16_t UsageFire = *host::KeyUsage("Left Ctrl");
const uint16_t UsageReturn = *host::KeyUsage("Return");
const uint16_t UsageEscape = *host::KeyUsage("Escape");
const uint16_t UsageSpace = *host::KeyUsage("Space");

// The pilot's view of one enemy shot: where it falls and how soon it reaches the ship.
struct Threat {
  double Left, Right, Ticks;
};

class Pilot : public pc::HostLink {
 public:
  Pilot(int levels, int margin) : levels_(levels), margin_(margin) {}

  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    if (now > 40 * 60 * 1000 * Ms) {  // forty minutes without an end: give up
      failed_ = "took too long";
      throw pc::CloseRequested{};
    }
    // Keys are stamped between now and the next thing due, never on a tick: a key and a tick
    // due at the same moment could be taken in either order by the replay.
    if (until - now < 2) return std::nullopt;
    at_ = now + std::min<int64_t>((until - now) / 2, Ms);
    switch (stage_) {
      case Stage::Menu:
        if (now >= 500 * Ms) return Key(now, UsageReturn, true, Stage::Start);
        return std::nullopt;
      case Stage::Start:
        if (now >= last_ + 40 * Ms) return Key(now, UsageReturn, false, Stage::Play);
        return std::nullopt;
      case Stage::Play:
        return Fly(now);
      case Stage::Congratulated:
        if (now >= last_ + 200 * Ms) return Key(now, UsageSpace, true, Stage::Dismiss);
        return std::nullopt;
      case Stage::Dismiss:
        if (now >= last_ + 40 * Ms) return Key(now, UsageSpace, false, Stage::Back);
        return std::nullopt;
      case Stage::Back:
        if (now >= last_ + 500 * Ms) return Key(now, UsageEscape, true, Stage::Quit);
        return std::nullopt;
      case Stage::Quit:
        if (now >= last_ + 40 * Ms) return Key(now, UsageEscape, false, Stage::Done);
        return std::nullopt;
      case Stage::Done:
        return std::nullopt;
    }
    return std::nullopt;
  }
  void Present() override {}

  struct Event {
    int64_t Time;
    std::string Line;
  };
  std::vector<Event> Script;     // keys, and the dump of the closing message
  std::vector<uint8_t> Message;  // the screen while "CONGRATULATIONS!" waits for its key
  bool MessageAsExpected = false;
  int LivesLost = 0;
  std::string failed_;

 private:
  enum class Stage { Menu, Start, Play, Congratulated, Dismiss, Back, Quit, Done };

  std::optional<pc::KeyEvent> Key(int64_t now, uint16_t usage, bool down,
                                  std::optional<Stage> next = std::nullopt) {
    if (usage == UsageLeft) left_ = down;
    if (usage == UsageRight) right_ = down;
    if (usage == UsageFire) fire_ = down;
    if (next) stage_ = *next;
    (void)now;
    last_ = at_;
    Script.push_back({at_, std::string(down ? "press " : "release ") + host::KeyNameOf(usage)});
    return pc::KeyEvent{at_, usage, down};
  }

  std::optional<pc::KeyEvent> Fly(int64_t now) {
    if (PlayState == PlayGameOver) {
      failed_ = "game over on level " + std::to_string(LevelNumber);
      throw pc::CloseRequested{};
    }
    if (Lives < lives_) LivesLost += lives_ - Lives;
    lives_ = Lives;
    if (LevelNumber == levels_ + 1) {  // no further level: the message waits for a key
      if (fire_) return Key(now, UsageFire, false);
      if (left_) return Key(now, UsageLeft, false);
      if (right_) return Key(now, UsageRight, false);
      TakeMessage(now);
      stage_ = Stage::Congratulated;
      last_ = now;
      return std::nullopt;
    }
    const bool playing = pc::GetVector(0x09) == KeyboardHandler;
    int want = playing && Enemies ? Steer() : 0;
    if (playing && !fire_) return Key(now, UsageFire, true);
    if (want >= 0 && left_) return Key(now, UsageLeft, false);
    if (want <= 0 && right_) return Key(now, UsageRight, false);
    if (want < 0 && !left_) return Key(now, UsageLeft, true);
    if (want > 0 && !right_) return Key(now, UsageRight, true);
    return std::nullopt;
  }

  // -1 left, +1 right, 0 stay: away from shots about to fall on the ship, otherwise under the
  // enemy a shot fired now would meet.
  int Steer() {
    const double pw = PlayerSprite.Width, px = PlayerX, py = PlayerY;
    const double maxX = 319 - pw;
    std::vector<Threat> threats;
    for (GameObject* b = EnemyBullets; b; b = b->Next) {
      double bottom = b->Y + EnemyBulletSprite.Height;
      if (b->Y > py + PlayerSprite.Height) continue;
      double ticks = (py - bottom) / BulletOffset;
      if (ticks > 45 + margin_) continue;
      threats.push_back({b->X - margin_, b->X + EnemyBulletSprite.Width + margin_, ticks});
    }
    auto safe = [&](double x) {
      for (const Threat& t : threats)
        if (t.Right > x && t.Left < x + pw) return false;
      return true;
    };
    if (!safe(px)) {
      // The nearest safe place on either side.
      for (int d = 1; d <= 320; ++d) {
        if (px - d >= 0 && safe(px - d)) return -1;
        if (px + d <= maxX && safe(px + d)) return 1;
      }
      return 0;
    }
    // Aim: the enemy needing the smallest move, its drift over the shot's flight included.
    double best = 1e9, aim = px;
    const double bulletX = (PlayerSprite.Width - PlayerBulletSprite.Width) / 2;
    for (GameObject* e = Enemies; e; e = e->Next) {
      double flight = (py - PlayerBulletSprite.Height - (e->Y + EnemySprite.Height)) / BulletOffset;
      if (flight < 0) continue;
      double ex = e->X + EnemyDirX * EnemyXOffset * flight;
      ex = std::fmax(0, std::fmin(ex, 319 - EnemySprite.Width));
      double want = ex + EnemySprite.Width / 2.0 - bulletX - PlayerBulletSprite.Width / 2.0;
      want = std::fmax(0, std::fmin(want, maxX));
      double cost = std::fabs(want - px) - e->Y / 100;
      if (cost < best) best = cost, aim = want;
    }
    if (aim < px - 0.5 && safe(px - 1)) return -1;
    if (aim > px + 0.5 && safe(px + 1)) return 1;
    return 0;
  }

  void TakeMessage(int64_t now) {
    Message.assign(pc::VgaMemory(), pc::VgaMemory() + FrameSize);
    std::vector<uint8_t> expected(BackgroundImage, BackgroundImage + FrameSize);
    const std::string text = "CONGRATULATIONS!";
    DrawText(uint16_t(uint16_t(319 - text.size() * FontSize) >> 1),
             uint16_t(uint16_t(199 - FontSize) >> 1), text, expected.data());
    MessageAsExpected = expected == Message;
    Script.push_back({now, "dump congratulations.bin"});
  }

  int levels_, margin_;
  Stage stage_ = Stage::Menu;
  int64_t last_ = 0;
  int64_t at_ = 0;  // when the key being sent reaches the keyboard
  bool left_ = false, right_ = false, fire_ = false;
  uint16_t lives_ = StartLives;
};

int ShippedLevels(const fs::path& art) {
  int n = 0;
  while (fs::exists(art / ("zklevel." + std::to_string(n + 1)))) ++n;
  return n;
}

TEST(Playthrough, EveryShippedLevelToCongratulations) {
  const fs::path art = fs::path(ZK_BUILD_DIR) / "assets";
  const int levels = ShippedLevels(art);
  if (levels == 0) GTEST_SKIP() << "the shipped art is not built (target zk_assets)";

  GameFolder folder;
  for (const auto& entry : fs::directory_iterator(art)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("zklevel.", 0) == 0 || entry.path().extension() == ".pcx")
      fs::copy_file(entry.path(), folder.Path() / name, fs::copy_options::overwrite_existing);
  }

  // The pilot plays in this process; a few ways of dodging are tried until one wins.
  std::optional<Pilot> winner;
  std::string failures;
  const fs::path before = fs::current_path();
  fs::current_path(folder.Path());
  for (int margin : {3, 5, 8, 1}) {
    Pilot pilot(levels, margin);
    pc::ResetMachine();
    ResetHeap();
    pc::AttachHost(&pilot);
    pc::SetStartTimeOfDay(StartClock);
    RunProgram(ZkGameMain);
    pc::AttachHost(nullptr);
    FreeMenuImages();  // the program ended from its menu, which still held them
    if (pilot.failed_.empty() && !pilot.Message.empty()) {
      winner = std::move(pilot);
      break;
    }
    failures += " margin " + std::to_string(margin) + ": " + pilot.failed_ + ";";
  }
  fs::current_path(before);
  ASSERT_TRUE(winner) << "the pilot lost every try:" << failures;
  EXPECT_TRUE(winner->MessageAsExpected) << "the closing screen is not the message";

  std::vector<std::string> script = {StartClockLine};
  int64_t at = 0;
  for (const Pilot::Event& e : winner->Script) {
    if (e.Time > at) script.push_back("wait " + host::FormatMilliseconds(e.Time - at));
    at = e.Time;
    script.push_back(e.Line);
  }
  script.push_back("wait 1000");
  ASSERT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_NE(folder.Output().find("Zarvo Krenith v2.0 (22 Feb. 1999)"), std::string::npos);
  Dump dump = folder.ReadDump("congratulations.bin");
  EXPECT_TRUE(std::equal(winner->Message.begin(), winner->Message.end(), dump.Bytes.begin()))
      << "the replay ended on another screen";
  std::ofstream(fs::path(ZK_BUILD_DIR) / "playthrough.script") << [&] {
    std::string all;
    for (const std::string& line : script) all += line + "\n";
    return all;
  }();
  RecordProperty("LivesLost", winner->LivesLost);
}

}  // namespace
}  // namespace gametest
