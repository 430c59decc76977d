// What the live hosts (the window and the page) do alike, written once: machine time that
// follows the wall clock and carries on after a stall, the time of day the machine starts
// with, the text cursor's blink, who holds a key down (keyboard, pad, the page's buttons),
// the key a make code stands for, and whether the screen changed since it was last shown.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "host/host.h"
#include "host/pad_map.h"

namespace host {

constexpr int64_t kLiveMs = 1'000'000;

// Machine time as it follows the wall clock: machine time `machine` falls on wall time
// `wall`. Further behind than kStall (a dragged window, a hidden tab, a debugger), the
// machine carries on from where it stood instead of catching up in a burst.
class LiveClock {
 public:
  static constexpr int64_t kStall = 100 * kLiveMs;
  void Start(int64_t wall) { wallBase_ = wall, machineBase_ = 0; }
  int64_t ToMachine(int64_t wall) const { return machineBase_ + (wall - wallBase_); }
  int64_t ToWall(int64_t machine) const { return wallBase_ + (machine - machineBase_); }
  // At the start of a wait from machine time `now`, at wall time `wall`.
  void BeginWait(int64_t now, int64_t wall) {
    if (wall - ToWall(now) > kStall) machineBase_ = now, wallBase_ = wall;
  }
  // The machine stood still for `away` of wall time (the window was away).
  void StoodStill(int64_t away) { wallBase_ += away; }

 private:
  int64_t wallBase_ = 0, machineBase_ = 0;
};

// The player's clock now, in hundredths of a second since local midnight.
uint32_t LocalTimeOfDay();

// The text cursor is on and off for this long each, about as a VGA blinks it.
constexpr int64_t kBlinkHalf = 267 * kLiveMs;
inline bool CursorBlinkOn(int64_t wall) { return wall / kBlinkHalf % 2 == 0; }
inline int64_t NextBlinkChange(int64_t wall) { return (wall / kBlinkHalf + 1) * kBlinkHalf; }

// Who holds keys down. A key is down for the program while any source holds it, and goes up
// when the last one lets go: a key held on the keyboard and on a pad at once goes down once.
enum class KeySource : uint8_t { Keyboard = 1, Pad = 2, Page = 4 };
class KeyHolds {
 public:
  // True when the key goes down or up for the program; false when another source already
  // holds it (or still does), or when `by` presses what it holds or lets go of what it
  // does not (a key pressed before the window had the focus).
  bool Hold(KeySource by, uint16_t usage, bool down);
  bool HeldBy(KeySource by, uint16_t usage) const;
  // Every key down for the program, in usage order; none is held afterwards.
  std::vector<uint16_t> ReleaseAll();

 private:
  std::map<uint16_t, uint8_t> held_;  // usage -> the sources holding it
};

// The physical key that sends make code `code`: for the codes of the cursor block the grey
// key (with its E0h prefix), so a pad or a button never types keypad digits; the main
// block's key otherwise (left Ctrl, left Alt, the main Return); 0 when no key sends it.
uint16_t UsageForScanCode(uint8_t code);

// The make codes the program moves left, moves right and fires with.
using PlayScans = std::array<uint8_t, 3>;
constexpr PlayScans kDefaultPlayScans = {0x4B, 0x4D, 0x1D};
// As the program compares them now, or the defaults while it has none.
PlayScans PlayScansOf(const ProgramInfo& info);
// The keys that send them, for the pads (0 for a code no key sends).
GameKeys PlayKeysOf(const PlayScans& scans);

// Whether the screen changed since it was last shown: the video memory's and the DAC's count
// of writes, the mode, and the text cursor as the blink shows it. A number compare.
class ScreenWatch {
 public:
  // True when the screen differs from what it was at the last call that returned true (or
  // Forget). `wall` decides the cursor's blink.
  bool Changed(int64_t wall);
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  uint64_t generation_ = 0;
  int cursor_ = -1;  // row * 80 + column of a shown cursor, -1 for none
};

}  // namespace host
