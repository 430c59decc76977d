// zkedit, the level editor: the host reads its own options, puts the emulated PC on a window
// or a script, and runs the editor's main block on it. Closing the window is the Esc key, so
// a modified level is offered for saving first.
#include "editor/editor.h"
#include "host/host.h"
#include "machine/runtime.h"

namespace {
const host::ProgramInfo info{
    "zkedit", "1.0", host::CloseAction::Escape, "Zarvo Krenith level editor",
    "Keys of the editor:\n"
    "  + and -            select the next or the previous enemy\n"
    "  cursor keys        move the selected enemy one pixel\n"
    "  Home, End          move it to the left or right edge\n"
    "  PgUp, PgDn         move it to the top or bottom edge\n"
    "  Ins, Del           copy it, erase it\n"
    "  Enter              play the level\n"
    "  F1 help, F2 new level, F3 game settings, F4 level settings, F5 open, F6 save\n"
    "  Esc                quit (offering to save first)\n"};
}

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, info, [] { return RunProgram(RunEditor); });
}
