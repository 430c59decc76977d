// Which keys the page takes from the browser: the keys a program reads, as its description
// says, and only those. The rest (reload, zoom, find, developer tools, tab switching, Tab to
// the page's buttons) stay the browser's. The game's move and fire keys are those it compares
// now, so a redefined key is taken too; the pad and the on-page buttons press the same keys.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "host/live_core.h"

namespace host {

struct PageKey {
  uint16_t Usage = 0;
  bool Ctrl = false, Alt = false, Meta = false;  // held as the key goes down
};

// True when the page keeps the key from the browser and hands it to the program, by the
// program's policy (ProgramInfo::PageKeys).
bool PageTakesKey(const PageKeyPolicy& policy, const PageKey& key, const PlayScans& play);

}  // namespace host
