// A scripted stand-in for a host: hands the machine stamped key events in order, counts the
// frames shown, and ends the run (by throwing) once machine time passes its limit, so a
// test that waits for a key that never comes fails instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"

namespace pctest {

constexpr int64_t kMs = 1000000;

struct RunEnded {};

class FakeHost : public pc::HostLink {
 public:
  std::vector<pc::KeyEvent> Events;
  size_t Next = 0;
  int Presents = 0;
  int64_t Limit = 600 * 1000 * kMs;

  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    if (Next < Events.size() && Events[Next].time <= until) {
      pc::KeyEvent e = Events[Next++];
      if (e.time < now) e.time = now;
      return e;
    }
    if (until > Limit) throw RunEnded{};
    return std::nullopt;
  }
  void Present() override { ++Presents; }

  void Key(int64_t ms, uint16_t usage, bool down) { Events.push_back({ms * kMs, usage, down}); }
  // Press and release 40 ms apart, starting at `ms`.
  void Tap(int64_t ms, uint16_t usage) {
    Key(ms, usage, true);
    Key(ms + 40, usage, false);
  }
};

// A fresh machine with the fake host attached.
class MachineTest : public ::testing::Test {
 protected:
  FakeHost host;
  void SetUp() override {
    host.Events.clear();
    host.Next = 0;
    host.Presents = 0;
    pc::ResetMachine();
    pc::AttachHost(&host);
  }
  void TearDown() override { pc::AttachHost(nullptr); }
};

// USB HID usage ids of the keys the tests press.
namespace usage {
constexpr uint16_t A = 0x04, B = 0x05, C = 0x06, Z = 0x1D, One = 0x1E, Zero = 0x27;
constexpr uint16_t Return = 0x28, Escape = 0x29, Backspace = 0x2A, Tab = 0x2B, Space = 0x2C;
constexpr uint16_t CapsLock = 0x39, F1 = 0x3A, F12 = 0x45, Pause = 0x48, Insert = 0x49;
constexpr uint16_t Home = 0x4A, PageUp = 0x4B, Delete = 0x4C, End = 0x4D, PageDown = 0x4E;
constexpr uint16_t Right = 0x4F, Left = 0x50, Down = 0x51, Up = 0x52, NumLock = 0x53;
constexpr uint16_t KeypadSlash = 0x54, KeypadEnter = 0x58, Keypad4 = 0x5C;
constexpr uint16_t LeftCtrl = 0xE0, LeftShift = 0xE1, LeftAlt = 0xE2, RightCtrl = 0xE4,
                   RightAlt = 0xE6;
}  // namespace usage

}  // namespace pctest
