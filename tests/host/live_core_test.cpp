// What the window and the page share: the key a make code stands for, who holds a key down,
// machine time after a stall, and the count of screen writes that tells a changed screen.
#include "host/live_core.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/keys.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace {

using host::KeySource;

uint16_t U(const char* name) { return *host::KeyUsage(name); }

// The codes the cursor block shares with the keypad press the grey keys (E0h prefix), so a
// pad or a button never types a keypad digit; the keypad's own stay the keypad's.
TEST(LiveCore, ScanCodesOfTheCursorBlockAreTheGreyKeys) {
  const struct {
    uint8_t Code;
    const char* Key;
  } cases[] = {
      {0x47, "Home"},   {0x49, "PageUp"}, {0x4F, "End"},      {0x51, "PageDown"},
      {0x52, "Insert"}, {0x53, "Delete"}, {0x4B, "Left"},     {0x48, "Up"},
      {0x4C, "Keypad 5"}, {0x4A, "Keypad -"}, {0x1D, "Left Ctrl"}, {0x1C, "Return"},
      {0x1E, "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::UsageForScanCode(c.Code), U(c.Key)) << c.Key;
  for (uint8_t none : {0x00, 0x54, 0x9D, 0xE0}) EXPECT_EQ(host::UsageForScanCode(none), 0);
}

// One rule for every source: down when the first takes the key, up when the last lets go.
TEST(LiveCore, AKeyIsHeldWhileAnySourceHoldsIt) {
  const KeySource K = KeySource::Keyboard, P = KeySource::Pad, B = KeySource::Page;
  const struct {
    const char* What;
    std::vector<std::pair<KeySource, bool>> Steps;
    std::vector<bool> Handed;  // whether each step goes to the program
  } cases[] = {
      {"keyboard alone", {{K, true}, {K, false}}, {true, true}},
      {"pad then keyboard, pad first lets go",
       {{P, true}, {K, true}, {P, false}, {K, false}},
       {true, false, false, true}},
      {"keyboard then pad, keyboard first lets go",
       {{K, true}, {P, true}, {K, false}, {P, false}},
       {true, false, false, true}},
      {"three sources", {{K, true}, {P, true}, {B, true}, {B, false}, {K, false}, {P, false}},
       {true, false, false, false, false, true}},
      {"a release never pressed", {{K, false}, {P, true}, {K, false}, {P, false}},
       {false, true, false, true}},
      {"a press held already", {{K, true}, {K, true}, {K, false}}, {true, false, true}},
  };
  for (const auto& c : cases) {
    host::KeyHolds holds;
    for (size_t i = 0; i < c.Steps.size(); i++)
      EXPECT_EQ(holds.Hold(c.Steps[i].first, 30, c.Steps[i].second), c.Handed[i])
          << c.What << ", step " << i;
  }
  host::KeyHolds holds;
  holds.Hold(K, 80, true), holds.Hold(P, 80, true), holds.Hold(B, 4, true);
  EXPECT_EQ(holds.ReleaseAll(), (std::vector<uint16_t>{4, 80}));
  EXPECT_FALSE(holds.HeldBy(K, 80));
  EXPECT_TRUE(holds.Hold(P, 80, true));  // nothing is held after a release of all
}

TEST(LiveCore, AfterAStallMachineTimeGoesOnWhereItStood) {
  host::LiveClock clock;
  const int64_t ms = host::kLiveMs;
  clock.Start(1000 * ms);
  EXPECT_EQ(clock.ToMachine(1050 * ms), 50 * ms);
  clock.BeginWait(50 * ms, 1050 * ms + host::LiveClock::kStall);  // just within: catch up
  EXPECT_EQ(clock.ToMachine(1200 * ms), 200 * ms);
  clock.BeginWait(200 * ms, 5000 * ms);  // four seconds behind: no burst
  EXPECT_EQ(clock.ToMachine(5000 * ms), 200 * ms);
  EXPECT_EQ(clock.ToWall(300 * ms), 5100 * ms);
  clock.StoodStill(40 * ms);  // the window was away: its time did not pass for the machine
  EXPECT_EQ(clock.ToMachine(5040 * ms), 200 * ms);
}

// Every way the machine's screen is written counts as a change, and only those do.
TEST(LiveCore, TheScreenChangesWithEveryWriteAndOnlyThen) {
  pc::ResetMachine();
  pc::Registers mode13;
  mode13.ax = 0x13;
  pc::Interrupt(0x10, mode13);
  host::ScreenWatch watch;
  EXPECT_TRUE(watch.Changed(0));  // the first look always shows the screen
  EXPECT_FALSE(watch.Changed(0));
  pc::PokeByte(0x9000, 0, 1);  // memory below the screen
  pc::OutPort(0x3C8, 7);       // a DAC index alone writes no colour
  EXPECT_FALSE(watch.Changed(0));
  const struct {
    const char* What;
    void (*Write)();
  } writes[] = {
      {"DAC", [] { pc::OutPort(0x3C9, 5); }},
      {"poke into VGA memory", [] { pc::PokeByte(0xA000, 100, 4); }},
      {"poke into the text screen", [] { pc::PokeWord(0xB800, 3998, 0x0741); }},
      {"a frame point", [] { pc::FramePoint(); }},
      {"a direct write, said", [] {
         pc::VgaMemory()[5] = 9;
         pc::NoteScreenWrite();
       }},
      {"BIOS write character", [] {
         pc::Registers r;
         r.ax = 0x0941, r.bx = 0x07, r.cx = 1;
         pc::Interrupt(0x10, r);
       }},
      {"mode set", [] {
         pc::Registers r;
         r.ax = 0x03;
         pc::Interrupt(0x10, r);
       }},
  };
  for (const auto& w : writes) {
    w.Write();
    EXPECT_TRUE(watch.Changed(0)) << w.What;
    EXPECT_FALSE(watch.Changed(0)) << w.What;
  }
  // The text cursor blinks: shown, hidden, shown again, with no write between.
  pc::ShowTextCursor(true);
  EXPECT_TRUE(watch.Changed(0));
  EXPECT_TRUE(watch.Changed(host::kBlinkHalf));
  EXPECT_FALSE(watch.Changed(host::kBlinkHalf + 1));
  EXPECT_TRUE(watch.Changed(2 * host::kBlinkHalf));
  pc::ShowTextCursor(false);
  pc::ResetMachine();
}

}  // namespace
