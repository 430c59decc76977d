// The keyboard: scan code bytes by key position, the bytes reaching the keyboard interrupt
// one by one, and the keyboard's own typematic repeat in machine time.
#include "pc/keyboard.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "fake_host.h"

namespace {

using namespace pctest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct ScanCase {
  const char* Name;
  uint16_t Usage;
  std::vector<uint8_t> Down, Up;
};

TEST(ScanBytes, KeysByPosition) {
  const ScanCase cases[] = {
      {"A", usage::A, {0x1E}, {0x9E}},
      {"Z", usage::Z, {0x2C}, {0xAC}},
      {"1", usage::One, {0x02}, {0x82}},
      {"0", usage::Zero, {0x0B}, {0x8B}},
      {"Escape", usage::Escape, {0x01}, {0x81}},
      {"Return", usage::Return, {0x1C}, {0x9C}},
      {"Space", usage::Space, {0x39}, {0xB9}},
      {"F1", usage::F1, {0x3B}, {0xBB}},
      {"F12", usage::F12, {0x58}, {0xD8}},
      {"Left Ctrl", usage::LeftCtrl, {0x1D}, {0x9D}},
      {"Left Shift", usage::LeftShift, {0x2A}, {0xAA}},
      {"Keypad 4", usage::Keypad4, {0x4B}, {0xCB}},
      {"Left", usage::Left, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {"Right", usage::Right, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {"Up", usage::Up, {0xE0, 0x48}, {0xE0, 0xC8}},
      {"Down", usage::Down, {0xE0, 0x50}, {0xE0, 0xD0}},
      {"Insert", usage::Insert, {0xE0, 0x52}, {0xE0, 0xD2}},
      {"Delete", usage::Delete, {0xE0, 0x53}, {0xE0, 0xD3}},
      {"Home", usage::Home, {0xE0, 0x47}, {0xE0, 0xC7}},
      {"End", usage::End, {0xE0, 0x4F}, {0xE0, 0xCF}},
      {"PageUp", usage::PageUp, {0xE0, 0x49}, {0xE0, 0xC9}},
      {"PageDown", usage::PageDown, {0xE0, 0x51}, {0xE0, 0xD1}},
      {"Right Ctrl", usage::RightCtrl, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"Right Alt", usage::RightAlt, {0xE0, 0x38}, {0xE0, 0xB8}},
      {"Keypad Enter", usage::KeypadEnter, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {"Keypad /", usage::KeypadSlash, {0xE0, 0x35}, {0xE0, 0xB5}},
      {"Pause", usage::Pause, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto down = pc::ScanBytes(c.Usage, true);
    auto up = pc::ScanBytes(c.Usage, false);
    ASSERT_TRUE(down && up);
    EXPECT_THAT(*down, ElementsAreArray(c.Down));
    EXPECT_THAT(*up, ElementsAreArray(c.Up));
  }
  EXPECT_FALSE(pc::ScanBytes(0x00, true));  // no such key
}

// Every keyboard interrupt, with the byte its handler found in port 60h and when.
struct Received {
  uint8_t Byte;
  int64_t Time;
};
std::vector<Received> g_received;
void RecordingHandler() { g_received.push_back({pc::InPort(0x60), pc::Now()}); }

class KeyboardTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_received.clear();
    pc::SetVector(0x09, RecordingHandler);
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes;
    for (const Received& r : g_received) bytes.push_back(r.Byte);
    return bytes;
  }
  void SetTypematic(uint8_t delay, uint8_t rate) {
    pc::Registers r;
    r.ax = 0x0305;
    r.bx = uint16_t(delay << 8 | rate);
    pc::Interrupt(0x16, r);
  }
};

TEST_F(KeyboardTest, EachByteIsOneInterruptAndPauseSendsNothingOnRelease) {
  host.Tap(10, usage::Left);
  host.Tap(200, usage::Pause);
  pc::Delay(400 * kMs);
  EXPECT_THAT(Bytes(), ElementsAre(0xE0, 0x4B, 0xE0, 0xCB, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5));
  EXPECT_EQ(g_received[0].Time, 10 * kMs);
  EXPECT_EQ(g_received[1].Time, 10 * kMs);
  EXPECT_EQ(g_received[2].Time, 50 * kMs);
}

// Times of the repeated make codes of A (the first make code is the press).
std::vector<int64_t> RepeatTimes() {
  std::vector<int64_t> times;
  for (size_t i = 1; i < g_received.size(); ++i)
    if (g_received[i].Byte == 0x1E) times.push_back(g_received[i].Time);
  return times;
}

TEST_F(KeyboardTest, TypematicRepeatsAtProgrammedDelayAndRate) {
  struct Case {
    uint8_t Delay, Rate;
    int64_t FirstMs;
    double PerSecond;
  };
  const Case cases[] = {
      {0, 0, 250, 30.0},            // the fastest: what the programs set up
      {1, 0x0B, 500, 240.0 / 22},   // power-on: 500 ms, 10.9 per second
      {3, 0x1F, 1000, 2.0},         // the slowest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Rate));
    SetUp();
    if (c.Rate != 0x0B) SetTypematic(c.Delay, c.Rate);
    host.Key(0, usage::A, true);
    host.Key(3100, usage::A, false);
    pc::Delay(4000 * kMs);
    const std::vector<int64_t> times = RepeatTimes();
    ASSERT_GE(times.size(), 2u);
    EXPECT_EQ(times[0], c.FirstMs * kMs);
    const double period = 1e9 / c.PerSecond;
    for (size_t k = 0; k < times.size(); ++k)
      EXPECT_NEAR(double(times[k]), c.FirstMs * 1e6 + k * period, 2.0);
    EXPECT_EQ(times.size(), size_t((3100 - c.FirstMs) * 1e6 / period) + 1);
    EXPECT_EQ(g_received.back().Byte, 0x9E);  // nothing repeats after the release
    EXPECT_EQ(g_received.back().Time, 3100 * kMs);
  }
}

TEST_F(KeyboardTest, HostRepeatsAreIgnoredAndOnlyTheLastKeyRepeats) {
  SetTypematic(0, 0);
  host.Key(0, usage::A, true);
  host.Key(100, usage::A, true);  // the host's own auto-repeat
  host.Key(200, usage::B, true);  // B now repeats, A no longer
  host.Key(600, usage::B, false);
  host.Key(700, usage::A, false);
  pc::Delay(1000 * kMs);
  std::vector<uint8_t> bytes = Bytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x1E), 1);
  // B from 200 ms, repeats from 450 ms at 30 per second up to 600 ms: 450, 483, 516, 550, 583.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x30), 1 + 5);
  EXPECT_THAT(std::vector<uint8_t>(bytes.end() - 2, bytes.end()), ElementsAre(0xB0, 0x9E));
}

}  // namespace
