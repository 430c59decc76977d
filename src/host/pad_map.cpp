// The pad tables of pad_map.h and the counting of which control holds which key.
#include "host/pad_map.h"

#include <cstring>

namespace host {

namespace {
// PadUsage turns a control and its direction, which AxisDirection gives for an axis, into a key
// usage for one of two layouts. PadPresses::Set takes such a usage, compares it with what that
// control held before and appends the key changes that follow. Its two maps must change together:
// held_ has an entry only for a control that holds a key, and count_ says how many controls hold
// that key. A usage of 0 means no key throughout.
constexpr uint16_t kReturn = 40, kEscape = 41, kF1 = 58, kPause = 72;
constexpr uint16_t kRight = 79, kLeft = 80, kDown = 81, kUp = 82;
constexpr uint16_t kKeypadMinus = 86, kKeypadPlus = 87;
}  // namespace

const char* PadHelp(PadLayout layout) {
  if (layout == PadLayout::Editor)
    return "A gamepad or joystick presses keys: the D-pad and the left stick the cursor keys,\n"
           "the left and right shoulder buttons - and +, A (Cross) Return, B (Circle) Escape.\n";
  return "A gamepad or joystick presses keys: the D-pad and the left stick move left and right\n"
         "(the keys set in the editor), A (Cross) and the right trigger fire, D-pad up and down\n"
         "are Up and Down, Start Return, Back Escape, Y (Triangle) F1, X (Square) Pause.\n";
}

// The limits themselves count as rest: with a dead zone of 8192, a value of 8192 gives 0, 8193
// gives 1 and -8193 gives -1.
int AxisDirection(int value) {
  if (value > kPadDeadZone) return 1;
  if (value < -kPadDeadZone) return -1;
  return 0;
}

uint16_t PadUsage(PadLayout layout, const GameKeys& keys, PadControl control, int direction) {
  if (direction == 0) return 0;
  bool negative = direction < 0;
  if (layout == PadLayout::Editor) {
    // The cursor keys move the selected enemy; the editor repeats a held one by itself.
    switch (control) {
      case PadControl::DpadLeft: return kLeft;
      case PadControl::DpadRight: return kRight;
      case PadControl::DpadUp: return kUp;
      case PadControl::DpadDown: return kDown;
      case PadControl::LeftStickX: return negative ? kLeft : kRight;
      case PadControl::LeftStickY: return negative ? kUp : kDown;  // the stick's y grows down
      case PadControl::LeftShoulder: return kKeypadMinus;          // previous enemy
      case PadControl::RightShoulder: return kKeypadPlus;          // next enemy
      case PadControl::South: return kReturn;
      case PadControl::East: return kEscape;
      default: return 0;
    }
  }
  // Any layout but Editor ends up here. Moves and fire come from `keys`, so a key set to 0 there
  // presses nothing; the other keys are fixed.
  switch (control) {
    case PadControl::DpadLeft: return keys.MoveLeft;
    case PadControl::DpadRight: return keys.MoveRight;
    case PadControl::LeftStickX: return negative ? keys.MoveLeft : keys.MoveRight;
    case PadControl::South:
    case PadControl::RightTrigger: return negative ? 0 : keys.Fire;
    case PadControl::Start: return kReturn;
    case PadControl::Back: return kEscape;
    case PadControl::DpadUp: return kUp;  // the title menu
    case PadControl::DpadDown: return kDown;
    case PadControl::North: return kF1;
    case PadControl::West: return kPause;
    default: return 0;
  }
}

void PadPresses::Set(int pad, PadControl control, uint16_t usage, std::vector<PadKey>& out) {
  auto source = std::make_pair(pad, control);
  auto it = held_.find(source);
  uint16_t before = it == held_.end() ? 0 : it->second;
  // Repeated reports of an unchanged control stop here, so they neither count twice nor send a
  // second press.
  if (before == usage) return;
  // The old key is let go before the new one is taken: a stick thrown from left to right gives
  // left up, then right down. If the D-pad also holds left, its count only falls from 2 to 1 and
  // no release is sent.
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
  // Controls are gathered first because Set erases from held_, which would invalidate the iterator
  // of a loop over it.
  std::vector<PadControl> controls;
  for (const auto& [source, usage] : held_)
    if (source.first == pad) controls.push_back(source.second);
  for (PadControl control : controls) Set(pad, control, 0, out);
}

// No releases are reported. A control still held counts as new at its next Set and presses its key
// again.
void PadPresses::Forget() {
  held_.clear();
  count_.clear();
}

}  // namespace host
