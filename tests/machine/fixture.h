// Shared pieces of the machine services tests: a fresh machine and heap per test, a
// temporary working folder for fixture files, a host that delivers keys at given machine
// times, and a reader for the lines of the text screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/pc.h"

namespace machine_test {

constexpr int64_t kMs = 1000000;  // nanoseconds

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

// Usage ids of the keys the tests press.
constexpr uint16_t kUsageA = 0x04, kUsageY = 0x1C, kUsageZ = 0x1D, kUsageEscape = 0x29,
                   kUsageLeft = 0x50, kUsageLeftCtrl = 0xE0;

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

// A fresh machine and heap, no host, and a temporary working folder for fixture files.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(nullptr);
    ResetHeap();
    ForgetImages();
    ExitProc = nullptr;
    IoChecking = true;
    IOResult();
    saved_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zk_machine_XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    pc::AttachHost(nullptr);
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
    ResetHeap();
    ForgetImages();
  }
  void Attach(KeyHost& host) { pc::AttachHost(&host); }

 private:
  std::filesystem::path saved_, dir_;
};

}  // namespace machine_test
