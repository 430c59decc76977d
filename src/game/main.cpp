// The entry of zkgame: the host reads its own options (window or headless run, recording,
// replay), attaches itself to the emulated PC and runs the game on it.
#include "core/described.h"
#include "core/level.h"
#include "core/lists.h"
#include "core/state.h"
#include "game/game.h"
#include "game/menu.h"
#include "host/host.h"
#include "machine/runtime.h"

namespace {

// Why the level reader would end the game with a run-time error on a file of these bytes:
// it reads the 14-byte header whole, then whole 12-byte enemy records to the end, each into a
// node of the heap.
std::string LevelProblem(const std::string& bytes) {
  const size_t size = bytes.size();
  if (size < LevelSettingsSize || (size - LevelSettingsSize) % EnemyRecordSize != 0)
    return "it has " + std::to_string(size) +
           " bytes, and a level has 14 and 12 more for each enemy (it is not a level file, or "
           "it is cut short)";
  const size_t enemies = (size - LevelSettingsSize) / EnemyRecordSize;
  const size_t room = kHeapBudget / sizeof(GameObject);
  if (enemies > room)
    return "it has " + std::to_string(enemies) + " enemies, more than the game's memory holds (" +
           std::to_string(room) + ")";
  return "";
}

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
    .LevelProblem = LevelProblem,
};
}

// The browser's one module holds both programs: its entry (src/pages/main.cpp) calls
// this one when the page asks for zkgame.
#ifdef ZK_ONE_MODULE
int ZkgameEntry(int argc, char** argv)
#else
int main(int argc, char** argv)
#endif
{
  return host::HostMain(argc, argv, info, [] { return RunProgram(ZkGameMain); });
}
