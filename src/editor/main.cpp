// zkedit, the level editor: the host reads its own options, puts the emulated PC on a window
// or a script, and runs the editor's main block on it. Closing the window is the Esc key, so
// a modified level is offered for saving first.
#include "editor/editor.h"
#include "host/host.h"
#include "machine/runtime.h"

namespace {
const host::ProgramInfo info{"zkedit", "1.0", host::CloseAction::Escape};
}

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, info, [] { return RunProgram(RunEditor); });
}
