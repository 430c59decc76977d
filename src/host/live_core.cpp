// The shared pieces of live_core.h.
#include "host/live_core.h"

#include <chrono>
#include <ctime>

#include "host/keys.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace host {

uint32_t LocalTimeOfDay() {
  // The seconds and the fraction both come from this one reading, so they cannot straddle a change
  // of second.
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  int centis = int(ms % 1000 / 10);
  // 13:05:09.87 gives 47109 seconds, hence 4710987.
  return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + centis);
}

// Each source is one bit. Keyboard down (0 to 1) returns true, pad down (1 to 3) and keyboard up
// (3 to 2) false, pad up (2 to 0) true.
bool KeyHolds::Hold(KeySource by, uint16_t usage, bool down) {
  uint8_t bit = uint8_t(by);
  auto at = held_.find(usage);
  uint8_t before = at == held_.end() ? 0 : at->second;
  if (bool(before & bit) == down) return false;
  uint8_t after = down ? uint8_t(before | bit) : uint8_t(before & ~bit);
  // Keys without a holder are erased, never kept as 0; ReleaseAll reports every entry as a key
  // that is down.
  if (after)
    held_[usage] = after;
  else
    held_.erase(usage);
  return (before != 0) != (after != 0);
}

bool KeyHolds::HeldBy(KeySource by, uint16_t usage) const {
  auto at = held_.find(usage);
  return at != held_.end() && (at->second & uint8_t(by));
}

std::vector<uint16_t> KeyHolds::ReleaseAll() {
  std::vector<uint16_t> keys;
  for (const auto& [usage, who] : held_) keys.push_back(usage);
  held_.clear();
  return keys;
}

uint16_t UsageForScanCode(uint8_t code) {
  // A make code has its top bit clear, and 0 stands for no key in the result.
  if (code == 0 || code >= 0x80 || code == 0xE0) return 0;
  // The cursor block's codes are also the keypad's; there the grey key wins: the keys the
  // game names "Left" and "Right" are the grey ones, and a grey key types no digit whatever
  // Num Lock says. The keypad's own (-, 5, +) have no grey twin.
  bool greyFirst = code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4C && code != 0x4E;
  uint16_t plain = 0, grey = 0;
  int count = 0;
  const KeyName* names = KeyNames(&count);
  for (int i = 0; i < count; i++) {
    auto bytes = pc::ScanBytes(names[i].Usage, true);
    if (!bytes) continue;
    // The whole sequence is compared, so a key that sends more bytes cannot match by its first
    // one. The first key in table order wins.
    if (!plain && *bytes == std::vector<uint8_t>{code}) plain = names[i].Usage;
    if (!grey && *bytes == std::vector<uint8_t>{0xE0, code}) grey = names[i].Usage;
  }
  // For 4Bh both a keypad key and grey Left are found, and Left is returned; for 1Dh left Ctrl
  // wins as the plain key.
  if (greyFirst && grey) return grey;
  return plain ? plain : grey;
}

PlayScans PlayScansOf(const ProgramInfo& info) {
  uint32_t v = info.PlayKeys ? info.PlayKeys() : 0;
  if (v == 0) return kDefaultPlayScans;
  // Packed with the left key in the lowest byte: 1D4D4Bh unpacks to 4Bh, 4Dh, 1Dh.
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)};
}

GameKeys PlayKeysOf(const PlayScans& scans) {
  return {UsageForScanCode(scans[0]), UsageForScanCode(scans[1]), UsageForScanCode(scans[2])};
}

bool ScreenWatch::Changed(int64_t wall) {
  uint64_t generation = pc::ScreenWrites();
  int cursor = -1;
  // Mode 13h shows no text cursor, so there the blink alone never reports a change.
  if (pc::VideoMode() != 0x13) {
    pc::TextCursor c = pc::GetTextCursor();
    if (c.Shown && CursorBlinkOn(wall)) cursor = c.Row * pc::kTextColumns + c.Col;
  }
  if (known_ && generation == generation_ && cursor == cursor_) return false;
  // Stored only when a change is reported, so the next call compares with what the caller was last
  // told to show.
  known_ = true, generation_ = generation, cursor_ = cursor;
  return true;
}

}  // namespace host
