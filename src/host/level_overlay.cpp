// The folder of a level played on its own. The file is copied rather than named in place, so
// the program reads the level as it was at start, and nothing the program may write over a
// level ever reaches the player's file. The folder is locked (flock) from its making until the
// run ends, so that a start can tell the folders of killed runs, which it removes. Plain POSIX
// calls: the page's module stays small.
#include "host/level_overlay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/host_error.h"
#include "pc/dos.h"

namespace host {

namespace {

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

int WriteWhole(int folder, const std::string& name, const std::string& bytes) {
  int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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

// What a file that is not a regular one is, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// Removes the files in an open folder (only names of levels land there) and the folder.
void RemoveFolder(int fd, const std::string& path) {
  if (int again = dup(fd); again >= 0) {
    if (DIR* dir = fdopendir(again)) {
      std::vector<std::string> names;
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      for (const std::string& name : names) unlinkat(fd, name.c_str(), 0);
      closedir(dir);
    } else {
      close(again);
    }
  }
  rmdir(path.c_str());
}

}  // namespace

std::string ReadLevelFile(const std::string& file, std::string& bytes) {
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return std::strerror(err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return std::string("it is ") + KindOf(st.st_mode) + ", not a level file";
  }
  const std::string tooBig = "it is larger than any level (a level has at most " +
                             std::to_string(kLevelFileCap / 1024) + " KB)";
  if (uint64_t(st.st_size) > kLevelFileCap) {
    close(fd);
    return tooBig;
  }
  bytes.clear();
  char block[16384];
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      return std::strerror(err);
    }
    if (n == 0) break;
    bytes.append(block, size_t(n));
    if (bytes.size() > kLevelFileCap) {  // it grew while being read
      close(fd);
      return tooBig;
    }
  }
  close(fd);
  return "";
}

LevelOverlay::LevelOverlay(const std::string& file, const std::string& levelName,
                           const std::string& prefix, const std::string& owner,
                           std::string (*problem)(const std::string& bytes))
    : levelName_(levelName) {
  std::string bytes;
  if (std::string why = ReadLevelFile(file, bytes); !why.empty())
    throw HostError{"level " + file + ": " + why};
  if (problem)
    if (std::string why = problem(bytes); !why.empty())
      throw HostError{"level " + file + ": " + why};
  const std::string base = TemporaryFolder();
  for (int tries = 0; tries < 8 && lock_ < 0; ++tries) {
    std::string pattern = base + "/" + owner + "-level-XXXXXX";
    if (!mkdtemp(pattern.data()))
      throw HostError{"level " + file + ": no folder can be made for it in " +
                      base + " (" + std::strerror(errno) + ")"};
    int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A start tidying between the making and the lock has removed it: another.
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_nlink == 0) {
      close(fd);
      continue;
    }
    folder_ = pattern;
    lock_ = fd;
  }
  if (lock_ < 0) throw HostError{"level " + file + ": no folder can be made for it"};
  if (int err = WriteWhole(lock_, levelName_, bytes)) {
    Remove();
    throw HostError{"level " + file + ": it cannot be copied (" +
                    std::strerror(err) + ")"};
  }
  pc::SetDosOverlay(folder_, prefix);
}

LevelOverlay::~LevelOverlay() {
  pc::SetDosOverlay("", "");
  Remove();
}

// The level and whatever the program wrote beside it.
void LevelOverlay::Remove() {
  if (lock_ < 0) return;
  RemoveFolder(lock_, folder_);
  close(lock_);
  lock_ = -1;
}

void TidyLevelOverlays(const std::string& owner) {
  const std::string base = TemporaryFolder(), head = owner + "-level-";
  DIR* dir = opendir(base.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == head.size() + 6 && name.compare(0, head.size(), head) == 0)
      names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string path = base + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // not a folder, or a link: not ours
    struct stat st;
    // Ours, and held by no run.
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now;
      if (lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
        RemoveFolder(fd, path);
    }
    close(fd);
  }
}

}  // namespace host
