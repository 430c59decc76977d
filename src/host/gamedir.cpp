// The game folder lookup. The installed data folder is found from the executable's own path,
// so any install prefix works and a moved install still runs; the build tree has none, so
// there (and in the web pages' virtual folder) the current folder stays the game folder.
#include "host/gamedir.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_error.h"

#ifndef ZK_DATA_FROM_BIN
#define ZK_DATA_FROM_BIN "../share/zarvo-krenith"
#endif

namespace host {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The current folder is a game folder when any of the program's marks (its pictures) is in
// it: a folder made by hand with a picture missing still runs there and reports the missing
// picture.
bool HoldsMarks(const std::string& folder, const char* const* marks) {
  for (; marks && *marks; ++marks) {
    struct stat st;
    if (stat((folder + *marks).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}


// mkdir -p, each new folder for the player alone to write.
bool MakeFolders(const std::string& path, std::string& error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !IsFolder(path)) {
    error = ec ? ec.message() : std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

// Whether `path` is `folder` or lies inside it once links and ".." are followed (as far as the
// path exists).
bool InsideFolder(const std::string& path, const std::string& folder) {
  std::error_code ec1, ec2;
  const fs::path p = fs::weakly_canonical(fs::absolute(path.empty() ? "." : path), ec1);
  const fs::path f = fs::weakly_canonical(fs::absolute(folder), ec2);
  if (ec1 || ec2) return false;
  auto pi = p.begin(), fi = f.begin();
  for (; fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

}  // namespace

// $HOME, or the password database's home when HOME is unset or empty.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
  return "";
}

// The installed data folder beside the executable's own bin/ folder ("" when it has none).
std::string InstalledDataFolder() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  fs::path data = (fs::path(self).parent_path() / ZK_DATA_FROM_BIN).lexically_normal();
  std::string folder = data.string();
  return IsFolder(folder) ? folder : "";
}

std::string PlayerFolder() {
  // XDG: a relative XDG_DATA_HOME is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.local/share";
  return base + "/zarvo-krenith";
}

GameFolders FindGameFolders(const char* gamedir, bool make, const char* const* marks) {
  if (gamedir) {
    std::string folder = gamedir;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
      throw HostError{"game folder " + folder + ": " + std::strerror(errno)};
    if (!S_ISDIR(st.st_mode))
      throw HostError{"game folder " + folder + ": " + std::strerror(ENOTDIR)};
    if (access(folder.c_str(), R_OK | X_OK) != 0)
      throw HostError{"game folder " + folder + ": " + std::strerror(errno)};
    // The folder is used alone: without the program's pictures nothing could start there.
    if (make && marks && *marks && !HoldsMarks(folder + "/", marks))
      throw HostError{"game folder " + folder + " holds none of the game's pictures (such as " +
                      marks[0] + "); --gamedir names the folder that has them"};
    return {folder, ""};
  }
  std::string installed = InstalledDataFolder();
  // The installed folder holds the pictures too, but it is never the folder that is written.
  if (HoldsMarks("", marks) && (installed.empty() || !InsideFolder("", installed))) return {"", ""};
  if (installed.empty()) return {"", ""};  // the build tree: the current folder, as always
  std::string player = PlayerFolder();
  if (InsideFolder(player, installed))
    throw HostError{"the player's folder " + player + " lies in the installed data folder " +
                    installed + ", which is never written; set XDG_DATA_HOME to a folder of your own"};
  std::string error;
  if (make && !MakeFolders(player, error))
    throw HostError{"cannot make the player's folder " + player + ": " + error};
  return {player, installed};
}

std::string DescribeGameFolders(const GameFolders& folders) {
  if (folders.Installed.empty()) {
    std::string where = folders.Player.empty() ? "the current folder" : folders.Player;
    return "Game folder: " + where + "\n";
  }
  return "Player's folder (levels, settings, screenshots): " + folders.Player +
         "\nInstalled data folder (read only): " + folders.Installed + "\n";
}

}  // namespace host
