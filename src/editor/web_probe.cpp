// The editor's page asks before the player leaves it with a level that shows MODIFIED or
// game settings changed in F3 and not yet saved: the page reads the flags here, as a monitor
// program would, and the editor never knows. Built into the browser pages only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "editor/edit_state.h"

extern "C" EMSCRIPTEN_KEEPALIVE int zk_web_level_modified() { return LevelModified ? 1 : 0; }
extern "C" EMSCRIPTEN_KEEPALIVE int zk_web_settings_modified() { return SettingsModified ? 1 : 0; }
#endif
