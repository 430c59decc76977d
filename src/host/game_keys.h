// How the host learns the keys the game moves and fires with, so a pad presses those and not
// only the defaults: from the settings file zkrent.cfg, which the editor's game settings form
// writes, read through the DOS files device just as the programs read it when they start.
#pragma once

#include <cstdint>

#include "host/pad_map.h"

namespace host {

// The game's keys as zkrent.cfg sets them, or the defaults when the program would keep its
// defaults (no file, a read-only file, a file too short to be read).
GameKeys ReadGameKeys();

}  // namespace host
