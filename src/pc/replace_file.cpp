// The replace-a-file-whole service of replace_file.h, on POSIX files. Scratch names are tried
// in a fixed order and created with O_EXCL, so two programs saving the same file at once each
// get a scratch file of their own, and a link planted at a scratch name is never followed.
#include "pc/replace_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {
namespace {

SaveStep g_faultStep = SaveStep::CreateScratch;
SaveFault g_fault = SaveFault::None;

// True when the armed fault is at `step`: a kill happens here and now, a failure is reported.
bool FaultAt(SaveStep step) {
  if (g_fault == SaveFault::None || g_faultStep != step) return false;
  const SaveFault fault = g_fault;
  g_fault = SaveFault::None;
  if (fault == SaveFault::Kill) raise(SIGKILL);
  return true;
}

timespec Started() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}
// When this process started, near enough: before anything could have saved.
const timespec g_started = Started();

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file a path finally names, through any symbolic links (a relative link is read from
// the link's own folder). A missing final file is fine: the save creates it there.
int ResolveLinks(const std::string& path, std::string& out) {
  out = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(out.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(out.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (size_t(n) >= target.size()) return ENAMETOOLONG;
    target.resize(size_t(n));
    out = (!target.empty() && target[0] == '/') ? target : Join(FolderOf(out), target);
  }
  return ELOOP;
}

// Writes every byte at the descriptor's position, through interruptions and short writes.
int WriteAll(int fd, const void* data, size_t size) {
  // A file-size limit would otherwise end the process halfway through (SIGXFSZ); ignored,
  // the write fails with EFBIG instead and the save reports it.
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  int result = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result = n < 0 ? errno : ENOSPC;
      break;
    }
    done += size_t(n);
  }
  sigaction(SIGXFSZ, &saved, nullptr);
  return result;
}

void SyncFolder(const std::string& folder) {
  if (FaultAt(SaveStep::SyncFolder)) return;  // the file is in place: only its durability is left
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some filesystems cannot sync a folder; the rename stands all the same
  close(fd);
}

// Rewrites a file where it is, for a file whose links must stay (several names) or whose
// folder takes no new file. Not atomic against a kill, but the contents are complete in
// memory and the disk's room is claimed first, so a full disk leaves the file as it was.
int RewriteInPlace(const std::string& path, const struct stat& st, const void* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int result = 0;
  if (off_t(size) > st.st_size) {
    int room = posix_fallocate(fd, 0, off_t(size));
    if (room == ENOSPC || room == EFBIG) result = room;  // EOPNOTSUPP and the like: go on
  }
  if (result == 0 && FaultAt(SaveStep::Write)) result = EIO;
  if (result == 0) result = WriteAll(fd, data, size);
  if (result == 0 && ftruncate(fd, off_t(size)) != 0) result = errno;
  if (result == 0 && FaultAt(SaveStep::Sync)) result = EIO;
  if (result == 0 && fsync(fd) != 0) result = errno;
  if (close(fd) != 0 && result == 0) result = errno;
  return result;
}

enum class Put { Replace, CreateNew };

int PutWhole(const std::string& path, const void* data, size_t size, Put how) {
  std::string target;
  if (how == Put::Replace) {
    if (int e = ResolveLinks(path, target)) return e;
  } else {
    target = path;
  }
  struct stat st {};
  bool exists = lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && how == Put::CreateNew) return EEXIST;
  if (exists && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (exists && st.st_nlink > 1) return RewriteInPlace(target, st, data, size);

  const std::string folder = FolderOf(target), base = BaseOf(target);
  std::string scratch;
  int fd = -1;
  // The armed failure here is a folder that takes no new file.
  const bool refused = FaultAt(SaveStep::CreateScratch);
  for (int attempt = 1; attempt <= kScratchAttempts && fd < 0; ++attempt) {
    scratch = Join(folder, ScratchFileName(base, attempt));
    fd = refused ? -1
                 : open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        exists ? 0600 : 0666);
    if (fd >= 0) break;
    const int e = refused ? EACCES : errno;
    if (e == EEXIST) continue;  // another save's, a stale one, or a planted link
    if (exists && (e == EACCES || e == EPERM || e == EROFS)) {
      return RewriteInPlace(target, st, data, size);  // a folder that takes no new file
    }
    return e;
  }
  if (fd < 0) return EEXIST;
  // Held while the save runs, so that an editor starting meanwhile leaves it alone.
  flock(fd, LOCK_EX | LOCK_NB);

  auto fail = [&](int e) {
    close(fd);
    unlink(scratch.c_str());
    return e;
  };
  if (exists) {
    // The new file must be what the old one was: the same owner, group and mode. Where the
    // owner cannot be kept (another user's file we may write), it is rewritten in place.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
        fchown(fd, st.st_uid, st.st_gid) != 0) {
      fail(0);
      return RewriteInPlace(target, st, data, size);
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
  }
  if (FaultAt(SaveStep::Write)) return fail(EIO);
  if (int e = WriteAll(fd, data, size)) return fail(e);
  if (FaultAt(SaveStep::Sync)) return fail(EIO);
  if (fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    const int e = errno;
    unlink(scratch.c_str());
    return e;
  }
  if (FaultAt(SaveStep::Rename)) {
    unlink(scratch.c_str());
    return EIO;
  }
  if (how == Put::Replace) {
    if (rename(scratch.c_str(), target.c_str()) != 0) {
      const int e = errno;
      unlink(scratch.c_str());
      return e;
    }
  } else {
    // A second name that fails when the name is taken, then the scratch name goes.
    if (link(scratch.c_str(), target.c_str()) != 0) {
      int e = errno;
      // A filesystem without hard links: the name is looked at once more and taken by rename.
      if ((e == EPERM || e == EOPNOTSUPP || e == ENOSYS) &&
          access(target.c_str(), F_OK) != 0 && errno == ENOENT) {
        if (rename(scratch.c_str(), target.c_str()) == 0) {
          SyncFolder(folder);
          return 0;
        }
        e = errno;
      }
      unlink(scratch.c_str());
      return e;
    }
    unlink(scratch.c_str());
  }
  SyncFolder(folder);
  return 0;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ScratchFileName(std::string_view base, int attempt) {
  return std::string(base) + ".~" + std::to_string(attempt) + ".tmp";
}

bool IsScratchFileName(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return false;
  std::string_view stem = name.substr(0, name.size() - kTail.size());
  // "<base>.~<attempt>.tmp" as saves write them now, ...
  size_t mark = stem.rfind(".~");
  // of one of our own files (levels, the settings, screenshots: all named "zk..."), ...
  if (mark != std::string_view::npos && stem.substr(0, 2) == "zk" && AllDigits(stem.substr(mark + 2)))
    return true;
  // ... and the fixed names of earlier versions: "zklevel.<n>.tmp", "zkrent.cfg.tmp".
  if (stem == "zkrent.cfg") return true;
  constexpr std::string_view kLevel = "zklevel.";
  return stem.substr(0, kLevel.size()) == kLevel && AllDigits(stem.substr(kLevel.size()));
}

int RemoveStaleScratchFiles(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsScratchFileName(name)) continue;
    const std::string path = Join(folder, name);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;  // a link or something we cannot open: not ours to remove
    struct stat st;
    const bool older = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       (st.st_mtim.tv_sec < g_started.tv_sec ||
                        (st.st_mtim.tv_sec == g_started.tv_sec &&
                         st.st_mtim.tv_nsec < g_started.tv_nsec));
    // A save under way holds its scratch file locked.
    if (older && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now;
      // Still the very file looked at, not one put there meanwhile.
      if (lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev &&
          unlink(path.c_str()) == 0)
        ++removed;
    }
    close(fd);
  }
  closedir(dir);
  return removed;
}

int ReplaceFileWhole(const std::string& path, const void* data, size_t size) {
  return PutWhole(path, data, size, Put::Replace);
}

int CreateFileWhole(const std::string& path, const void* data, size_t size) {
  return PutWhole(path, data, size, Put::CreateNew);
}

void ArmSaveFault(SaveStep step, SaveFault fault) {
  g_faultStep = step;
  g_fault = fault;
}

}  // namespace pc
