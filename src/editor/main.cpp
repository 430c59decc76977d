// zkedit, the level editor: the host reads its own options, puts the emulated PC on a window
// or a script, and runs the editor's main block on it. Closing the window is the Esc key, so
// a modified level is offered for saving first; ended from outside, the editor keeps a
// modified level in zklevel.<n>.save. Before it starts, what interrupted saves left is tidied.
#include <dirent.h>

#include <cstdio>
#include <string>

#include "core/described.h"
#include "core/level.h"
#include "core/state.h"
#include "editor/editor.h"
#include "editor/levelfile.h"
#include "host/host.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/replace_file.h"

namespace {

// Names of levels kept when an editor was ended from outside: "zklevel.<n>.save".
bool IsUnsavedLevelName(const std::string& name) {
  const std::string head = "zklevel.", tail = ".save";
  if (name.size() <= head.size() + tail.size()) return false;
  if (name.compare(0, head.size(), head) != 0) return false;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return false;
  for (size_t i = head.size(); i < name.size() - tail.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

int RunZkedit() {
  const std::string folder = pc::FolderOf(pc::DosWritePath(LevelFileName(1)));
  pc::RemoveStaleScratchFiles(folder);
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (!IsUnsavedLevelName(name)) continue;
      std::fprintf(stderr,
                   "zkedit: %s holds a modified level kept when an editor was ended; copy it to "
                   "a free zklevel.<n> to open it\n",
                   (folder == "." ? name : folder + "/" + name).c_str());
    }
    closedir(dir);
  }
  return RunProgram(RunEditor);
}

const host::ProgramInfo info{
    .Name = "zkedit",
    .Version = "1.0",
    .Close = host::CloseAction::Escape,
    .Title = "Zarvo Krenith level editor",
    .Keys = "Keys of the editor:\n"
            "  + and -            select the next or the previous enemy\n"
            "  cursor keys        move the selected enemy one pixel\n"
            "  Home, End          move it to the left or right edge\n"
            "  PgUp, PgDn         move it to the top or bottom edge\n"
            "  Ins, Del           copy it, erase it\n"
            "  Enter              play the level\n"
            "  F1 help, F2 new level, F3 game settings, F4 level settings, F5 open, F6 save\n"
            "  Esc                quit (offering to save first)\n",
    .KeepUnsavedWork = WriteUnsavedLevel,
    .Pads = host::PadLayout::Editor,
    .PlayKeys = PlayKeysNow,
    .OwnFiles = GameOwnFiles,
    .FolderMarks = GameFolderPictures,
    .FolderHelp = GameFolderHelp,
    .FolderHolds = GameFolderHolds,
    .CantLoad = CantLoadWords,
    .SettingsFile = GameSettingsFile,
};

}  // namespace

int main(int argc, char** argv) { return host::HostMain(argc, argv, info, RunZkedit); }
