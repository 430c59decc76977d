// The editor's page asks before the player leaves it with a level that shows MODIFIED: the
// page reads the flag here, as a monitor program would, and the editor never knows. Built
// into the browser pages only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "editor/edit_state.h"

extern "C" EMSCRIPTEN_KEEPALIVE int zk_web_level_modified() { return LevelModified ? 1 : 0; }
#endif
