// The program's own files around a run (own_files.h). Refusals compare real files, device and
// inode after following links, so that no spelling, symbolic link or hard link of a level or the
// settings turns a recording toward it.
#include "host/own_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "host/host_settings.h"

namespace host {

namespace {

std::string FolderOrCurrent(const std::string& folder) { return folder.empty() ? "." : folder; }

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder == "." ? name : folder + "/" + name;
}

struct Known {
  dev_t Device;
  ino_t Inode;
  std::string Name;
};

// The files of our own names in a folder, as device and inode, links followed.
void OwnFilesIn(const std::string& folder, const files::OwnFiles& own, std::vector<Known>& found) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st;
    if (files::IsOwnFile(name, own) && stat(InFolder(folder, name).c_str(), &st) == 0)
      found.push_back({st.st_dev, st.st_ino, name});
  }
  closedir(dir);
}

// The name a chain of symbolic links finally leads to, read without following the last one.
std::string LastName(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[4096];
    const ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    target[n] = '\0';
    at = target[0] == '/' ? std::string(target) : InFolder(files::FolderOf(at), target);
  }
  const size_t slash = at.rfind('/');
  return slash == std::string::npos ? at : at.substr(slash + 1);
}

}  // namespace

files::OwnFiles OwnFilesOf(const ProgramInfo& info) {
  files::OwnFiles patterns;
  for (const char* const* p = info.OwnFiles; p && *p; ++p) patterns.push_back(*p);
  std::string shots = std::string(info.Name) + "-*.png";
  for (char& c : shots)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  patterns.push_back(shots);
  return patterns;
}

void TidyAtStart(const ProgramInfo& info, const GameFolders& folders) {
  const files::OwnFiles own = OwnFilesOf(info);
  for (const std::string& reached : files::FoldersSavesReach(FolderOrCurrent(folders.Player), own)) {
    for (const std::string& line : files::RecoverInterruptedRewrites(reached))
      std::fprintf(stderr, "%s: %s\n", info.Name, line.c_str());
    files::RemoveStaleScratchFiles(reached, own);
  }
}

std::string RecordingRefusedByIdentity(const std::string& path, const ProgramInfo& info,
                                       const GameFolders& folders, const std::string& level) {
  const files::OwnFiles own = OwnFilesOf(info);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Nothing there, or a link to a name not there yet: a name of ours is still refused.
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && files::IsOwnFile(LastName(path), own))
      return "--record may not write " + path + ": it leads to the game's own file \"" +
             LastName(path) + "\"";
    return "";
  }
  if (!S_ISREG(st.st_mode)) return "";  // said by the recorder's own check
  struct stat lv;
  if (!level.empty() && stat(level.c_str(), &lv) == 0 && lv.st_dev == st.st_dev &&
      lv.st_ino == st.st_ino)
    return "--record may not write " + path + ": it is the level --level plays, " + level;
  std::vector<Known> ours;
  OwnFilesIn(FolderOrCurrent(folders.Player), own, ours);
  if (!folders.Installed.empty()) OwnFilesIn(folders.Installed, own, ours);
  struct stat cfg;
  const std::string settings = HostSettingsPath();
  if (!settings.empty() && stat(settings.c_str(), &cfg) == 0)
    ours.push_back({cfg.st_dev, cfg.st_ino, settings});
  for (const Known& known : ours)
    if (known.Device == st.st_dev && known.Inode == st.st_ino)
      return "--record may not write " + path + ": it is the game's own file \"" + known.Name +
             "\"";
  if (st.st_nlink > 1)
    return "--record may not write " + path + ": it has other names (hard links), and one may " +
           "be a file that matters";
  return "";
}

}  // namespace host
