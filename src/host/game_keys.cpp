// The keys of game_keys.h: the settings file's first three bytes are the make codes of
// move left, move right and fire; each becomes the key that sends it.
#include "host/game_keys.h"

#include <vector>

#include "host/live_core.h"
#include "pc/dos.h"
#include "pc/keyboard.h"

namespace host {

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
