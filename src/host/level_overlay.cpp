// The folder of a level played on its own. The file is copied rather than named in place, so
// the program reads the level as it was at start, and nothing the program may write over a
// level ever reaches the player's file. Plain POSIX calls: the page's module stays small.
#include "host/level_overlay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/host_error.h"
#include "pc/dos.h"
#include "files/replace_file.h"

namespace host {

namespace {

int WriteWhole(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      close(fd);
      return err;
    }
    done += size_t(n);
  }
  return close(fd) == 0 ? 0 : errno;
}

}  // namespace

LevelOverlay::LevelOverlay(const std::string& file, const std::string& levelName,
                           const std::string& prefix)
    : levelName_(levelName) {
  std::string bytes;
  if (int err = files::ReadWholeFile(file, bytes))
    throw HostError{"level " + file + ": " + std::strerror(err)};
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string pattern = base + "/level-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw HostError{"cannot make a folder for the level in " + base + ": " + std::strerror(errno)};
  folder_ = pattern;
  if (int err = WriteWhole(folder_ + "/" + levelName_, bytes)) {
    Remove();
    throw HostError{"cannot copy the level into " + folder_ + ": " + std::strerror(err)};
  }
  pc::SetDosOverlay(folder_, prefix);
}

LevelOverlay::~LevelOverlay() {
  pc::SetDosOverlay("", "");
  Remove();
}

// The level and whatever the program wrote beside it (only names of levels land here).
void LevelOverlay::Remove() {
  if (DIR* dir = opendir(folder_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((folder_ + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(folder_.c_str());
}

}  // namespace host
