// What a pad's buttons and sticks press: the program's table (ProgramInfo::Pads) looked up,
// and the bookkeeping that turns many controls on many pads into one press and one release
// per key. No SDL here, so any host with pads (the window, a web page) follows the same table.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "host/host.h"

namespace host {

// Past a quarter of its range from rest an axis holds its key; back inside, it lets go.
constexpr int kPadDeadZone = 32768 / 4;
// -1, 0 or +1 for an axis value from -32768 to 32767 (a trigger's from 0).
int AxisDirection(int value);

// The keys the game moves and fires with, as physical keys (USB HID usages; 0: no key).
struct GameKeys {
  uint16_t MoveLeft = 80;   // Left
  uint16_t MoveRight = 79;  // Right
  uint16_t Fire = 224;      // Left Ctrl
};

// The key a control held in `direction` presses by the program's table (a button: +1 while
// down), or 0 for none; `keys` are the play keys now.
uint16_t PadUsage(std::span<const PadBinding> table, const GameKeys& keys, PadControl control,
                  int direction);

struct PadKey {
  uint16_t Usage;
  bool Down;
  bool operator==(const PadKey&) const = default;
};

// Which key each control of each pad holds, and how many controls hold each key: a key goes
// down when the first control takes it and up when the last lets go, so two pads, or the
// D-pad and the stick, work as one.
class PadPresses {
 public:
  // Control `control` of pad `pad` now holds `usage` (0: nothing); the key changes that
  // follow go to `out`.
  void Set(int pad, PadControl control, uint16_t usage, std::vector<PadKey>& out);
  // The pad is gone: every key it held is let go.
  void Unplug(int pad, std::vector<PadKey>& out);
  // The host released every key itself (focus lost): nothing is held any more.
  void Forget();

 private:
  std::map<std::pair<int, PadControl>, uint16_t> held_;
  std::map<uint16_t, int> count_;
};

}  // namespace host
