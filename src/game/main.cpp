// The entry of zkgame: the host reads its own options (window or headless run, recording,
// replay), attaches itself to the emulated PC and runs the game on it.
#include "game/game.h"
#include "host/host.h"
#include "machine/runtime.h"

namespace {
const host::ProgramInfo info{"zkgame", "2.0", host::CloseAction::Quit};
}

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, info, [] { return RunProgram(ZkGameMain); });
}
