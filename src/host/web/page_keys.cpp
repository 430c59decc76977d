// The keys the page takes from the browser, by the program's policy: a list of the keys it
// reads besides its move and fire keys, or nearly every key, never one held with Ctrl, Alt or
// the system key.
#include "host/web/page_keys.h"

#include <vector>

#include "host/keys.h"
#include "pc/keyboard.h"

namespace host {

namespace {

constexpr uint16_t kTab = 43, kF11 = 68, kF12 = 69;
constexpr uint16_t kRight = 79, kLeft = 80;
constexpr uint16_t kLeftCtrl = 224, kLeftGui = 227, kRightGui = 231;

bool IsModifier(uint16_t usage) { return usage >= kLeftCtrl && usage <= kRightGui; }

bool IsPlayKey(uint16_t usage, const PlayScans& play) {
  std::optional<std::vector<uint8_t>> bytes = pc::ScanBytes(usage, true);
  if (!bytes || bytes->empty()) return false;
  // The game compares the code after any E0h prefix, so the grey and the keypad arrow both
  // move the ship.
  uint8_t code = bytes->back();
  if (bytes->size() > 2) return false;  // Print Screen and Pause are no single code
  for (uint8_t scan : play)
    if (code == scan) return true;
  return false;
}

}  // namespace

bool PageTakesKey(const PageKeyPolicy& policy, const PageKey& key, const PlayScans& play) {
  uint16_t usage = key.Usage;
  if (!KeyNameOf(usage)) return false;
  // The system key is the desktop's and the browser's, alone or held.
  if (key.Meta || usage == kLeftGui || usage == kRightGui) return false;
  // Alt+Left and Alt+Right are the browser's Back and Forward, whatever the program reads.
  if (key.Alt && (usage == kLeft || usage == kRight)) return false;
  if (!policy.EveryKey) {
    if (IsModifier(usage) || IsPlayKey(usage, play)) return true;
    for (uint16_t read : policy.Keys)
      if (read == usage) return true;
    return false;
  }
  if (IsModifier(usage)) return true;
  if (key.Ctrl || key.Alt) return false;  // the editor reads no combination
  return usage != kTab && usage != kF11 && usage != kF12;
}

}  // namespace host
