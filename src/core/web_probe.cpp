// The browser page presses the keys the program moves and fires with: the ones it compares
// now (read from zkrent.cfg at start, changed at once by the editor's F3 form), read here as a
// monitor program would; the program never knows. Built into the browser pages only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "core/state.h"

// Move left, move right and fire, one byte each from the lowest.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t zk_web_play_scans() {
  return uint32_t(GameSettings.MoveLeftKey) | uint32_t(GameSettings.MoveRightKey) << 8 |
         uint32_t(GameSettings.FireKey) << 16;
}
#endif
