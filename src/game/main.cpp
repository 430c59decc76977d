// The entry of zkgame: the host reads its own options (window or headless run, recording,
// replay), attaches itself to the emulated PC and runs the game on it.
#include "core/described.h"
#include "core/lists.h"
#include "core/state.h"
#include "formats/level_file.h"
#include "game/description.h"
#include "game/game.h"
#include "game/menu.h"
#include "host/host.h"
#include "machine/runtime.h"

extern const uint32_t GameWindowIcon[256];  // window_icon.cpp, made by zkart

namespace {

// Why the game's level reader would end it with a run-time error on a file of these bytes:
// what the format's own decoding says of it, and each enemy becomes a node of the heap.
std::string LevelProblem(const std::string& bytes) {
  std::string why;
  const auto level = DecodeLevel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why);
  if (!level) return why + " (it is not a level file, or it is cut short)";
  const size_t room = kHeapBudget / sizeof(GameObject);
  if (level->Enemies.size() > room)
    return "it has " + std::to_string(level->Enemies.size()) +
           " enemies, more than the game's memory holds (" + std::to_string(room) + ")";
  return "";
}

const host::ProgramInfo info{
    .Name = "zkgame",
    .Version = ZK_VERSION,
    .Close = host::CloseAction::Quit,
    .Title = "Zarvo Krenith",
    .Icon = GameWindowIcon,
    .Keys = "Keys of the game (the three of play can be changed in the editor, F3):\n"
            "  Up, Down, Enter    choose in the title menu; Esc there ends the game\n"
            "  Left, Right        move the ship\n"
            "  Ctrl               fire\n"
            "  Pause              pause and go on\n"
            "  F1                 the help page\n"
            "  Esc                end the game and go back to the title menu\n",
    .Pads = GamePads,
    .PadHelp = GamePadHelp,
    .PageKeys = GamePageKeys,
    .Page = GamePage,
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
    .LevelNames = LevelNamePrefix.data(),
    .HighestLevel = HighestLevelNumber,
    .LevelProblem = LevelProblem,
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
