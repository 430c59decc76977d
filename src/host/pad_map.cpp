// The pad table lookup of pad_map.h and the counting of which control holds which key.
#include "host/pad_map.h"

namespace host {

// Exactly 8192 either way still counts as rest; 8193 gives 1 and -8193 gives -1.
int AxisDirection(int value) {
  if (value > kPadDeadZone) return 1;
  if (value < -kPadDeadZone) return -1;
  return 0;
}

uint16_t PadUsage(std::span<const PadBinding> table, const GameKeys& keys, PadControl control,
                  int direction) {
  if (direction == 0) return 0;
  // The first row matching both control and direction wins; Play 0 to 2 takes the key from `keys`,
  // any other value the row's own Usage.
  for (const PadBinding& b : table) {
    if (b.Control != control || b.Direction != direction) continue;
    if (b.Play == 0) return keys.MoveLeft;
    if (b.Play == 1) return keys.MoveRight;
    if (b.Play == 2) return keys.Fire;
    return b.Usage;
  }
  return 0;
}

void PadPresses::Set(int pad, PadControl control, uint16_t usage, std::vector<PadKey>& out) {
  auto source = std::make_pair(pad, control);
  auto it = held_.find(source);
  uint16_t before = it == held_.end() ? 0 : it->second;
  // A repeated report of the same key must stop here, or the count would rise twice for one
  // control.
  if (before == usage) return;
  // The old key is let go before the new one is taken, so a stick thrown from left to right puts
  // the release in `out` first.
  if (before) {
    held_.erase(it);
    if (--count_[before] == 0) {
      count_.erase(before);
      out.push_back({before, false});
    }
  }
  if (usage) {
    held_[source] = usage;
    if (++count_[usage] == 1) out.push_back({usage, true});
  }
}

void PadPresses::Unplug(int pad, std::vector<PadKey>& out) {
  std::vector<PadControl> controls;
  // Set erases from held_, which would invalidate the iterator of this loop, so the controls are
  // gathered first.
  for (const auto& [source, usage] : held_)
    if (source.first == pad) controls.push_back(source.second);
  for (PadControl control : controls) Set(pad, control, 0, out);
}

void PadPresses::Forget() {
  held_.clear();
  count_.clear();
}

}  // namespace host
