// The entry of zkgame: the host reads its own options (window or headless run, recording,
// replay), attaches itself to the emulated PC and runs the game on it.
#include "core/described.h"
#include "core/state.h"
#include "game/game.h"
#include "game/menu.h"
#include "host/host.h"
#include "machine/runtime.h"

namespace {
const host::ProgramInfo info{
    .Name = "zkgame",
    .Version = ZK_VERSION,
    .Close = host::CloseAction::Quit,
    .Title = "Zarvo Krenith",
    .Keys = "Keys of the game (the three of play can be changed in the editor, F3):\n"
            "  Up, Down, Enter    choose in the title menu; Esc there ends the game\n"
            "  Left, Right        move the ship\n"
            "  Ctrl               fire\n"
            "  Pause              pause and go on\n"
            "  F1                 the help page\n"
            "  Esc                end the game and go back to the title menu\n",
    .Pads = host::PadLayout::Game,
    .PlayKeys = PlayKeysNow,
    .OwnFiles = GameOwnFiles,
    .FolderMarks = GameFolderPictures,
    .FolderHelp = GameFolderHelp,
    .FolderHolds = GameFolderHolds,
    .CantLoad = CantLoadWords,
    .SettingsFile = GameSettingsFile,
    .TitleLine = QuitMessage,
    .LevelFile = "zklevel.1",
    .LevelPrefix = "zklevel.",
};
}

static int RunZkgame() { return RunProgram(ZkGameMain); }

#ifdef ZK_LIBRETRO_CORE
// The libretro core (src/host/libretro) starts the game itself, from the same description.
#include "host/libretro/core_program.h"
const host::ProgramInfo& CoreProgramInfo() { return info; }
int CoreProgramRun() { return RunZkgame(); }
#else
// The browser's one module holds both programs: its entry (src/pages/main.cpp) calls
// this one when the page asks for zkgame.
#ifdef ZK_ONE_MODULE
int ZkgameEntry(int argc, char** argv)
#else
int main(int argc, char** argv)
#endif
{
  return host::HostMain(argc, argv, info, RunZkgame);
}
#endif
