// The keys of game_keys.h: the settings file's first three bytes are the make codes of
// move left, move right and fire; each becomes the key that sends it.
#include "host/game_keys.h"

#include <vector>

#include "host/keys.h"
#include "pc/dos.h"
#include "pc/keyboard.h"

namespace host {

uint16_t UsageForScanCode(uint8_t code) {
  if (code == 0 || code >= 0x80 || code == 0xE0) return 0;
  // The cursor block's codes are also the keypad's; the keys the game names "Left" and
  // "Right" are the grey ones, so those win there. Elsewhere the unprefixed key wins (left
  // Ctrl, left Alt, the main Return).
  bool greyFirst = code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4C && code != 0x4E;
  uint16_t plain = 0, grey = 0;
  int count = 0;
  const KeyName* names = KeyNames(&count);
  for (int i = 0; i < count; i++) {
    auto bytes = pc::ScanBytes(names[i].Usage, true);
    if (!bytes) continue;
    if (!plain && *bytes == std::vector<uint8_t>{code}) plain = names[i].Usage;
    if (!grey && *bytes == std::vector<uint8_t>{0xE0, code}) grey = names[i].Usage;
  }
  if (greyFirst && grey) return grey;
  return plain ? plain : grey;
}

GameKeys ReadGameKeys() {
  GameKeys keys;
  int handle = -1;
  if (pc::DosOpen("zkrent.cfg", handle) != pc::kDosOk) return keys;
  uint8_t record[21];
  uint16_t done = 0;
  uint16_t code = pc::DosRead(handle, record, sizeof record, done);
  pc::DosClose(handle);
  // A short file ends the program at its start; the defaults do no harm meanwhile.
  if (code != pc::kDosOk || done < sizeof record) return keys;
  keys.MoveLeft = UsageForScanCode(record[0]);
  keys.MoveRight = UsageForScanCode(record[1]);
  keys.Fire = UsageForScanCode(record[2]);
  return keys;
}

}  // namespace host
