// --import FILE: a level brought from outside (a friend's, a download) kept in the player's
// folder under the lowest free number and opened as the program starts, by typing the keys
// the program's description names for it, as a player would. The program never knows.
#pragma once

#include <deque>
#include <string>

#include "host/host.h"
#include "pc/pc.h"

namespace host {

// Where the level went: its number and its path on the host.
struct KeptLevel {
  int Number = 0;
  std::string Path;
};

// Copies `file` to the lowest LevelNames<n> (n from 1 to LevelMost) that no game folder
// holds, creating it so that no file is ever written over; the source is only read. Throws a
// HostError with one line when the file cannot be read, is no file the program can use, or
// no number is free. The game folders must be set (pc::SetDosFolders).
KeptLevel KeepLevel(const std::string& file, const ProgramInfo& info);

// The keys that open level `number` (the description's OpenLevelKeys with %d for it), from
// machine time 0, for the live loop to type ahead of the player's (LoopOptions::TypedAhead);
// throws a HostError when the description's lines are not a script's.
std::deque<pc::KeyEvent> OpenLevelKeys(const ProgramInfo& info, int number);

}  // namespace host
