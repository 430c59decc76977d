// The emulated machine as tests and fuzz targets drive it: back to a fresh state between
// cases, a host that delivers keys at given machine times and ends a wait that would last for
// ever, and the lines of the text screen read back.
// Header-only and without GoogleTest, so the fuzz targets can include it too.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/pc.h"

namespace machinetest {

constexpr int64_t kMs = 1000000;  // nanoseconds

// Usage ids of the keys the tests press.
constexpr uint16_t kUsageA = 0x04, kUsageY = 0x1C, kUsageZ = 0x1D, kUsageEscape = 0x29,
                   kUsageSpace = 0x2C, kUsageF1 = 0x3A, kUsagePause = 0x48, kUsageRight = 0x4F,
                   kUsageLeft = 0x50, kUsageLeftCtrl = 0xE0;

// Thrown by the host when a test would otherwise wait for ever.
struct HostTimedOut {};

// Keys by USB usage id, each reaching the keyboard at its machine time. After the last key
// the host lets time pass up to a limit and then ends the wait loop by throwing.
class KeyHost : public pc::HostLink {
 public:
  void Key(int64_t time, uint16_t usage, bool down) { keys_.push_back({time, usage, down}); }
  void Tap(int64_t time, uint16_t usage) {
    Key(time, usage, true);
    Key(time + 40 * kMs, usage, false);
  }
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    if (!keys_.empty() && keys_.front().time <= until) {
      pc::KeyEvent e = keys_.front();
      keys_.pop_front();
      if (e.time < now) e.time = now;
      return e;
    }
    if (until > limit_) throw HostTimedOut{};
    return std::nullopt;
  }
  void Present() override { ++presents; }
  int presents = 0;

 private:
  std::deque<pc::KeyEvent> keys_;
  int64_t limit_ = 120000 * kMs;
};

// Row `row` of the 80x25 text screen, trailing blanks removed.
inline std::string TextLine(int row) {
  std::string line;
  for (int col = 0; col < 80; ++col)
    line += char(pc::g_memory[pc::kTextBase + (row * 80 + col) * 2]);
  while (!line.empty() && (line.back() == ' ' || line.back() == 0)) line.pop_back();
  return line;
}

// Forgets every picture pointer the machine services hold (the heap is reset with them).
inline void ForgetImages() {
  ScreenBuffer = nullptr;
  BackgroundImage = nullptr;
  PaletteBuffer = nullptr;
  for (Sprite* s : {&FontSprite, &EnemySprite, &EnemyBulletSprite, &PlayerSprite,
                    &PlayerBulletSprite, &ExplosionSprite})
    *s = Sprite{};
}

// A fresh machine, heap, runtime and I/O state, without a host (waits return at once). The
// game core's counterpart is FreshGameCore (fresh_core.h).
inline void FreshMachine() {
  pc::ResetMachine();
  pc::AttachHost(nullptr);
  ResetHeap();
  ExitProc = nullptr;
  FreeObjectsProc = nullptr;
  RandSeed = 0;
  IoChecking = true;
  IOResult();
}

}  // namespace machinetest
