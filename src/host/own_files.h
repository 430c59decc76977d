// What the host does with the program's own files around a run: the names they go by (the
// program's and the screenshots'), what a start finds of interrupted saves, and the refusal of
// a recording that would land on one of them whatever name or link leads there.
#pragma once

#include <string>

#include "files/replace_file.h"
#include "host/gamedir.h"
#include "host/host.h"

namespace host {

// The program's own files and its screenshots ("<name>-*.png"), as patterns in lower case.
files::OwnFiles OwnFilesOf(const ProgramInfo& info);

// At a start: puts back what rewrites cut short left (when provably ours), names every copy
// left as it is, and removes stale scratch files of our own, in the player's folder and the
// folders its links to our files lead to. A line on standard error for each copy.
void TidyAtStart(const ProgramInfo& info, const GameFolders& folders);

// Why --record may not write `path` ("" when it may): it is, or a link leads to, a file of the
// program's own in the game folders, the settings of the window, the --level file (`level`,
// empty for none), or a file with other hard links. Compared by device and inode, not by name.
std::string RecordingRefusedByIdentity(const std::string& path, const ProgramInfo& info,
                                       const GameFolders& folders, const std::string& level);

}  // namespace host
