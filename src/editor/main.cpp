// zkedit, the level editor: the host reads its own options, puts the emulated PC on a window
// or a script, and runs the editor's main block on it. Closing the window is the Esc key, so
// a modified level is offered for saving first; ended from outside, the editor keeps a
// modified level in zklevel.<n>.save and changed settings in zkrent.cfg.save. Before it
// starts, every rescue file is named.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/described.h"
#include "core/upload_check.h"
#include "core/state.h"
#include "editor/description.h"
#include "editor/editor.h"
#include "editor/forms.h"
#include "editor/levelfile.h"
#include "editor/safe_file.h"
#include "host/host.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "files/replace_file.h"

extern const uint32_t EditorWindowIcon[256];  // window_icon.cpp, made by zkart

namespace {

// Rescues of levels: "zklevel.<n>.save", "zklevel.<n>.<k>.save".
bool IsUnsavedLevelName(const std::string& name) {
  const std::string head = "zklevel.";
  if (name.compare(0, head.size(), head) != 0) return false;
  size_t end = head.size();
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  return end > head.size() && IsRescueFileOf(name, name.substr(0, end));
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

void TellOfRescues(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (IsUnsavedLevelName(name))
      std::fprintf(stderr,
                   "zkedit: %s holds a modified level kept when an editor was ended; copy it to "
                   "a free zklevel.<n> to open it\n",
                   InFolder(folder, name).c_str());
    else if (IsRescueFileOf(name, "zkrent.cfg"))
      std::fprintf(stderr,
                   "zkedit: %s holds game settings kept when an editor was ended; copy it to "
                   "zkrent.cfg to use them\n",
                   InFolder(folder, name).c_str());
  }
}

int RunZkedit() {
  // What interrupted saves left was put back or tidied by the host's start.
  const std::string folder = files::FolderOf(pc::DosWritePath(LevelFileName(1)));
  TellOfRescues(folder);
  return RunProgram(RunEditor);
}

// Both rescues, the level's and the settings', one line each.
std::string KeepUnsavedWork() {
  std::string lines = WriteUnsavedLevel();
  const std::string settings = WriteUnsavedSettings();
  if (!settings.empty()) lines += (lines.empty() ? "" : "\n") + settings;
  return lines;
}

const host::ProgramInfo info{
    .Name = "zkedit",
    .Version = ZK_VERSION,
    .Close = host::CloseAction::Escape,
    .Title = "Zarvo Krenith level editor",
    .Icon = EditorWindowIcon,
    .Keys = "Keys of the editor:\n"
            "  + and -            select the next or the previous enemy\n"
            "  cursor keys        move the selected enemy one pixel\n"
            "  Home, End          move it to the left or right edge\n"
            "  PgUp, PgDn         move it to the top or bottom edge\n"
            "  Ins, Del           copy it, erase it\n"
            "  Enter              play the level\n"
            "  F1 help, F2 new level, F3 game settings, F4 level settings, F5 open, F6 save\n"
            "  Esc                quit (offering to save first)\n",
    .KeepUnsavedWork = KeepUnsavedWork,
    .Pads = EditorPads,
    .PadHelp = EditorPadHelp,
    .PageKeys = EditorPageKeys,
    .Page = EditorPage,
    .PlayKeys = PlayKeysNow,
    .OwnFiles = GameOwnFiles,
    .FolderMarks = GameFolderPictures,
    .FolderHelp = GameFolderHelp,
    .FolderHolds = GameFolderHolds,
    .CantLoad = CantLoadWords,
    .SettingsFile = GameSettingsFile,
    .TitleLine = TitleLine,
    .LevelNames = LevelNamePrefix.data(),
    .HighestLevel = HighestLevelNumber,
    .ScratchLevel = ScratchLevelNumber,
    // F5's form, as the player opens a level; its number field takes two digits.
    .OpenLevelKeys = "wait 300\ntap F5\nwait 100\ntype %d\ntap Return\n",
    .LevelMost = 99,
    .CheckFile = CheckUpload,
};

}  // namespace

#ifdef ZK_LIBRETRO_CORE
// The libretro core (src/host/libretro) starts the editor itself, from the same description.
#include "host/libretro/core_program.h"
const host::ProgramInfo& CoreProgramInfo() { return info; }
int CoreProgramRun() { return RunZkedit(); }
#else
// The browser's one module holds both programs: its entry (src/pages/main.cpp) calls
// this one when the page asks for zkedit.
#ifdef ZK_ONE_MODULE
int ZkeditEntry(int argc, char** argv)
#else
int main(int argc, char** argv)
#endif
{
  return host::HostMain(argc, argv, info, RunZkedit);
}
#endif
