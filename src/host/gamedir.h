// Where the game folder is: the folder `--gamedir` names, else the current folder when it holds
// the game's pictures, else the player's own folder laid over the installed data. The host
// finds it before any window opens and hands it to the emulated DOS file service.
#pragma once

#include <string>

namespace host {

struct GameFolders {
  std::string Player;     // where files are read first and every file is written; "" = current
  std::string Installed;  // the installed data read beneath it; "" when there is one folder
};

// The player's home folder: $HOME, or the password database's when HOME is unset or empty;
// "" when neither knows one. Every folder the host reads or writes under home comes from here.
std::string HomeFolder();
// The player's folder: ${XDG_DATA_HOME:-~/.local/share}/zarvo-krenith.
std::string PlayerFolder();

// Picks the folders in the order above (`gamedir` may be null). With `make`, the player's
// folder is made when it is missing. A given folder that cannot be read, or a player's folder
// that cannot be made, throws a HostError with a one-line message.
// `marks`: the files that make the current folder a game folder (null-terminated).
GameFolders FindGameFolders(const char* gamedir, bool make, const char* const* marks);

// The folders in use as --help names them, one line each.
std::string DescribeGameFolders(const GameFolders& folders);

}  // namespace host
