// The keys the page takes from the browser, per program. The game reads few keys: its menu's
// Esc, Enter, Up and Down, F1 and Pause in play, any key on its closing screens, and the move
// and fire keys of its settings file. The editor reads nearly every key (its forms type text
// and take any key as a setting), but never one held with Ctrl, Alt or the system key.
#include "host/web/page_keys.h"

#include <vector>

#include "host/keys.h"
#include "pc/keyboard.h"

namespace host {

namespace {

constexpr uint16_t kTab = 43, kSpace = 44, kF1 = 58, kF11 = 68, kF12 = 69, kPause = 72;
constexpr uint16_t kDown = 81, kUp = 82, kKeypadEnter = 88;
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

bool PageTakesKey(PageProgram program, const PageKey& key, const PlayScans& play) {
  uint16_t usage = key.Usage;
  if (!KeyNameOf(usage)) return false;
  // The system key is the desktop's and the browser's, alone or held.
  if (key.Meta || usage == kLeftGui || usage == kRightGui) return false;
  if (program == PageProgram::Game) {
    if (IsModifier(usage) || IsPlayKey(usage, play)) return true;
    switch (usage) {
      case 41: case 40: case kKeypadEnter: case kUp: case kDown: case kF1: case kPause:
      case kSpace:
        return true;
      default:
        return false;
    }
  }
  if (IsModifier(usage)) return true;
  if (key.Ctrl || key.Alt) return false;  // the editor reads no combination
  return usage != kTab && usage != kF11 && usage != kF12;
}

}  // namespace host
