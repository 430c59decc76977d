// The replace-a-file-whole service of replace_file.h, on POSIX files. Scratch names are tried
// in a fixed order and created with O_EXCL, so two programs saving the same file at once each
// get a scratch file of their own, and a link planted at a scratch name is never followed.
// A scratch file stays locked from its creation until it has its final name.
#include "files/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

SaveStep g_faultStep = SaveStep::CreateScratch;
SaveFault g_fault = SaveFault::None;

// True when the armed fault is at `step`: a kill happens here and now, a stop lets a test
// run something else here, a failure is reported.
bool g_makingCopy = false;  // the faults are the rewrite's, not its copy's

bool FaultAt(SaveStep step) {
  if (g_fault == SaveFault::None || g_faultStep != step || g_makingCopy) return false;
  const SaveFault fault = g_fault;
  g_fault = SaveFault::None;
  if (fault == SaveFault::Kill) raise(SIGKILL);
  if (fault == SaveFault::Stop) {
    raise(SIGSTOP);
    return false;
  }
  return true;
}

timespec Started() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}
// When this process started, near enough: before anything could have saved.
const timespec g_started = Started();

// The installed data folder's real path with a trailing "/"; "" when none is protected.
std::string g_protected;

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The real path of `path`, links and ".." resolved; for a name that does not exist (yet),
// its folder's real path and the name. "" when not even the folder resolves.
std::string RealPathOf(const std::string& path) {
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string out = real;
    free(real);
    return out;
  }
  char* folder = realpath(FolderOf(path).c_str(), nullptr);
  if (!folder) return "";
  std::string out = folder;
  free(folder);
  return Join(out, BaseOf(path));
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

// Puts the bytes over the file's own, where it is, and syncs them.
int OverwriteAndSync(const std::string& path, off_t oldSize, const void* data, size_t size,
                     bool faults) {
  int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int result = 0;
  if (off_t(size) > oldSize) {
    int room = posix_fallocate(fd, 0, off_t(size));
    if (room == ENOSPC || room == EFBIG) result = room;  // EOPNOTSUPP and the like: go on
  }
  if (result == 0 && faults && FaultAt(SaveStep::Write)) result = EIO;
  if (result == 0) result = WriteAll(fd, data, size);
  if (result == 0 && ftruncate(fd, off_t(size)) != 0) result = errno;
  if (result == 0 && faults && FaultAt(SaveStep::Sync)) result = EIO;
  if (result == 0 && fsync(fd) != 0) result = errno;
  if (close(fd) != 0 && result == 0) result = errno;
  return result;
}

int PutWhole(const std::string& path, const void* data, size_t size, bool createNew);
int RemoveStaleScratchOf(const std::string& folder, const std::string& base);

// The first line of a copy: which file it keeps, as it was before the rewrite.
struct CopyRecord {
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t Seconds = 0, Nanoseconds = 0;  // its time of change
};
constexpr const char* kCopyMark = "zk-old-copy 1 ";

std::string RecordLine(const CopyRecord& r) {
  return std::string(kCopyMark) + std::to_string(r.Device) + " " + std::to_string(r.Inode) + " " +
         std::to_string(r.Size) + " " + std::to_string(r.Seconds) + " " +
         std::to_string(r.Nanoseconds) + "\n";
}

CopyRecord RecordOf(const struct stat& st) {
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), st.st_mtim.tv_sec,
          st.st_mtim.tv_nsec};
}

// The record and the old bytes of a copy's contents; false for a file that is not one of ours
// (no record, or fewer or more bytes than it records).
bool ParseCopy(const std::string& contents, CopyRecord& r, std::string& old) {
  const size_t mark = std::strlen(kCopyMark);
  const size_t eol = contents.find('\n');
  if (contents.compare(0, mark, kCopyMark) != 0 || eol == std::string::npos || eol > 200)
    return false;
  unsigned long long device, inode, size;
  long long seconds, nanoseconds;
  char end;
  const std::string line = contents.substr(mark, eol - mark);
  if (std::sscanf(line.c_str(), "%llu %llu %llu %lld %lld%c", &device, &inode, &size, &seconds,
                  &nanoseconds, &end) != 5)
    return false;
  r = {device, inode, size, seconds, nanoseconds};
  old = contents.substr(eol + 1);
  return old.size() == r.Size && RecordLine(r) == contents.substr(0, eol + 1);
}

bool SameFile(const CopyRecord& r, const struct stat& st) {
  return r.Device == uint64_t(st.st_dev) && r.Inode == uint64_t(st.st_ino);
}

// Takes the copy of `path`'s old bytes for a rewrite: made from the file now, or the one a
// rewrite of this very file that was cut short left (it holds the last whole file, so it
// stays), locked so that no starting program puts it back meanwhile and a second rewrite of the
// same file waits. Its time of change is set to now: when this rewrite began. The locked
// descriptor, or -1 when the folder takes no copy or something not ours has the copy's name.
int TakeOldCopy(const std::string& path, const struct stat& file, const std::string& copy,
                std::string& old) {
  for (int tries = 0; tries < 3; ++tries) {
    struct stat there;
    if (lstat(copy.c_str(), &there) != 0) {
      if (ReadWholeFile(path, old, SIZE_MAX, O_NOFOLLOW) != 0) return -1;
      const std::string contents = RecordLine(RecordOf(file)) + old;
      g_makingCopy = true;
      const int made = PutWhole(copy, contents.data(), contents.size(), true);
      g_makingCopy = false;
      if (made != 0 && made != EEXIST) return -1;
    } else if (!S_ISREG(there.st_mode)) {
      return -1;  // not ours
    }
    int fd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat held;
    std::string contents;
    CopyRecord record;
    if (fstat(fd, &held) == 0 && held.st_nlink > 0 &&
        ReadWholeFile(copy, contents, SIZE_MAX, O_NOFOLLOW) == 0) {
      if (ParseCopy(contents, record, old) && SameFile(record, file)) {
        futimens(fd, nullptr);  // this rewrite's start
        return fd;
      }
      close(fd);
      return -1;  // another file's copy, or a player's: left alone, and the rewrite has none
    }
    close(fd);  // another rewrite finished with it meanwhile: again
  }
  return -1;
}

// Rewrites a file where it is, for a file whose links must stay (several names) or whose
// folder takes no new file. A whole copy of the old bytes is kept beside it first
// ("<name>.~old", made whole or not at all) and removed once the new bytes are on the disk,
// so a kill halfway leaves the copy for the next start to put back. Where the folder takes no
// copy, the disk's room is still claimed first, so a full disk leaves the file as it was.
int RewriteInPlace(const std::string& path, const struct stat& st, const void* data, size_t size) {
  // The installed files keep their bytes whatever name reaches them.
  if (InWriteProtectedFolder(st.st_dev, st.st_ino)) return EROFS;
  std::string old;
  const std::string copy = path + kOldCopySuffix;
  const int lock = TakeOldCopy(path, st, copy, old);
  struct stat now;
  const off_t oldSize = stat(path.c_str(), &now) == 0 ? now.st_size : st.st_size;
  const int result = OverwriteAndSync(path, oldSize, data, size, true);
  if (lock >= 0) {
    // Nothing torn is left in place: after a failure the old bytes go back.
    if (result == 0 || OverwriteAndSync(path, off_t(size), old.data(), old.size(), false) == 0) {
      unlink(copy.c_str());
      SyncFolder(FolderOf(path));
    }
    close(lock);
  }
  return result;
}

// Opens a fresh scratch file for `target` in its folder, locked: the descriptor, or -1 with
// `error` set. EEXIST when every scratch name is taken.
int OpenScratch(const std::string& target, bool exists, bool refused, std::string& scratch,
                int& error) {
  const std::string folder = FolderOf(target), base = BaseOf(target);
  for (int attempt = 1; attempt <= kScratchAttempts; ++attempt) {
    scratch = Join(folder, ScratchFileName(base, attempt));
    int fd = refused ? -1
                     : open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            exists ? 0600 : 0666);
    if (fd < 0) {
      error = refused ? EACCES : errno;
      if (error == EEXIST) continue;  // another save's, a stale one, or a planted link
      return -1;
    }
    // Held until the file has its final name, so that an editor starting meanwhile leaves it
    // alone. One that tidied it between its creation and this lock has unlinked it: the next
    // name is tried.
    struct stat st;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (fstat(fd, &st) == 0 && st.st_nlink == 0) {
      close(fd);
      continue;
    }
    return fd;
  }
  error = EEXIST;
  return -1;
}

int PutWhole(const std::string& path, const void* data, size_t size, bool createNew) {
  std::string target;
  if (!createNew) {
    if (int e = ResolveLinks(path, target)) return e;
  } else {
    target = path;
  }
  if (WriteProtected(target)) return EROFS;
  struct stat st {};
  bool exists = lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && createNew) return EEXIST;
  if (exists && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  // A file of several names keeps them, unless it is one of the installed files: the name
  // given then gets a file of its own.
  const bool installed = exists && InWriteProtectedFolder(st.st_dev, st.st_ino);
  if (exists && st.st_nlink > 1 && !installed) return RewriteInPlace(target, st, data, size);

  const std::string folder = FolderOf(target);
  std::string scratch;
  int error = 0;
  // The armed failure here is a folder that takes no new file.
  const bool refused = FaultAt(SaveStep::CreateScratch);
  int fd = OpenScratch(target, exists, refused, scratch, error);
  if (fd < 0 && error == EEXIST && RemoveStaleScratchOf(folder, BaseOf(target)) > 0)
    fd = OpenScratch(target, exists, false, scratch, error);  // names freed of killed saves
  if (fd < 0) {
    if (exists && !installed && (error == EACCES || error == EPERM || error == EROFS))
      return RewriteInPlace(target, st, data, size);  // a folder that takes no new file
    return error;
  }

  auto fail = [&](int e) {
    unlink(scratch.c_str());
    close(fd);
    return e;
  };
  if (exists) {
    // The new file must be what the old one was: the same owner, group and mode. Where the
    // owner cannot be kept (another user's file we may write), it is rewritten in place. The
    // new file's group is looked at, not the process's: a setgid folder gives its own.
    struct stat made;
    if (fstat(fd, &made) != 0) return fail(errno);
    if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
        fchown(fd, st.st_uid, st.st_gid) != 0 && !installed) {
      fail(0);
      return RewriteInPlace(target, st, data, size);
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
  }
  if (FaultAt(SaveStep::Write)) return fail(EIO);
  if (int e = WriteAll(fd, data, size)) return fail(e);
  if (FaultAt(SaveStep::Sync)) return fail(EIO);
  if (fsync(fd) != 0) return fail(errno);
  if (FaultAt(SaveStep::Rename)) return fail(EIO);
  if (!createNew) {
    if (rename(scratch.c_str(), target.c_str()) != 0) return fail(errno);
  } else {
    // A second name that fails when the name is taken, then the scratch name goes.
    if (link(scratch.c_str(), target.c_str()) != 0) {
      int e = errno;
      // A filesystem without hard links: the name is looked at once more and taken by rename.
      if (!((e == EPERM || e == EOPNOTSUPP || e == ENOSYS) && access(target.c_str(), F_OK) != 0 &&
            errno == ENOENT))
        return fail(e);
      if (rename(scratch.c_str(), target.c_str()) != 0) return fail(errno);
    } else {
      unlink(scratch.c_str());
    }
  }
  const int closed = close(fd) == 0 ? 0 : errno;  // the lock goes with it, the file in place
  SyncFolder(folder);
  return closed;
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

bool NameMatches(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t skip = 0; skip <= name.size(); skip++)
      if (NameMatches(name.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  return !name.empty() && name[0] == pattern[0] && NameMatches(name.substr(1), pattern.substr(1));
}

bool IsOwnFile(std::string_view name, const OwnFiles& own) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const std::string& pattern : own)
    if (NameMatches(lower, pattern)) return true;
  return false;
}

int ReadWholeFile(const std::string& path, std::string& bytes, size_t limit, int flags) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return errno;
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (!err && S_ISREG(st.st_mode)) bytes.reserve(size_t(std::min<uint64_t>(st.st_size, limit)));
  char block[16384];  // small enough for the page's stack
  while (!err) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    bytes.append(block, size_t(n));
    if (bytes.size() > limit) err = EFBIG;
  }
  close(fd);
  return err;
}

std::string ScratchFileName(std::string_view base, int attempt) {
  return std::string(base) + ".~" + std::to_string(attempt) + ".tmp";
}

namespace {

// The file a scratch name is of ("zklevel.5" for "zklevel.5.~3.tmp"), or "" for a name that is
// not a scratch name of the form saves write, attempt 1 .. kScratchAttempts.
std::string_view ScratchOf(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return {};
  std::string_view stem = name.substr(0, name.size() - kTail.size());
  size_t mark = stem.rfind(".~");
  if (mark == std::string_view::npos || mark == 0) return {};
  std::string_view attempt = stem.substr(mark + 2);
  if (!AllDigits(attempt) || attempt.size() > 2 || attempt[0] == '0') return {};
  const int n = std::stoi(std::string(attempt));
  return n >= 1 && n <= kScratchAttempts ? stem.substr(0, mark) : std::string_view();
}

// Removes the stale scratch files in `folder` whose names `ours` accepts (see
// RemoveStaleScratchFiles).
template <typename Ours>
int RemoveStale(const std::string& folder, Ours ours) {
  // Nothing in the installed folder is tidied, whatever route leads there.
  if (WriteProtected(Join(folder, "."))) return 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!ours(name)) continue;
    const std::string path = Join(folder, name);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;  // a link or something we cannot open: not ours to remove
    struct stat st;
    const bool older = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       (st.st_mtim.tv_sec < g_started.tv_sec ||
                        (st.st_mtim.tv_sec == g_started.tv_sec &&
                         st.st_mtim.tv_nsec < g_started.tv_nsec));
    // A save under way holds its scratch file locked until it is renamed.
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

int RemoveStaleScratchOf(const std::string& folder, const std::string& base) {
  return RemoveStale(folder, [&](const std::string& name) { return ScratchOf(name) == base; });
}

}  // namespace

bool IsScratchFileName(std::string_view name, const OwnFiles& own) {
  // "<base>.~<attempt>.tmp" as saves write them, of one of our own files (the levels, the
  // settings, rescues, screenshots). No other ".tmp" name is ours, whatever it looks like: a
  // player may keep "zklevel.5.tmp".
  const std::string_view base = ScratchOf(name);
  return !base.empty() && IsOwnFile(base, own);
}

int RemoveStaleScratchFiles(const std::string& folder, const OwnFiles& own) {
  return RemoveStale(folder, [&](const std::string& name) { return IsScratchFileName(name, own); });
}

std::vector<std::string> FoldersSavesReach(const std::string& folder, const OwnFiles& own) {
  std::vector<std::string> folders{folder};
  DIR* dir = opendir(folder.c_str());
  if (!dir) return folders;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsOwnFile(name, own)) continue;
    const std::string path = Join(folder, name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
    std::string target;
    if (ResolveLinks(path, target) != 0) continue;
    const std::string there = FolderOf(target);
    const std::string real = RealPathOf(Join(there, "."));
    bool known = false;
    for (const std::string& f : folders) known = known || RealPathOf(Join(f, ".")) == real;
    if (!known && !WriteProtected(Join(there, "."))) folders.push_back(there);
  }
  closedir(dir);
  return folders;
}

namespace {

// How long after a rewrite began its file may last have been changed by it: a rewrite writes
// one level or settings file, in well under a second; a later change is someone else's.
constexpr time_t kRewriteSeconds = 60;

// Why the copy `copy` of `file` is not put back ("" when it is): its record, the file's
// identity and its time of change decide. `old` gets the old bytes.
std::string NotPutBack(const std::string& contents, const struct stat& copy, const std::string& file,
                       std::string& old, CopyRecord& record) {
  if (!ParseCopy(contents, record, old)) return "it is not a copy this program made";
  struct stat fs;
  if (lstat(file.c_str(), &fs) != 0 || !S_ISREG(fs.st_mode)) return file + " is not there";
  if (!SameFile(record, fs)) return file + " is no longer the file it was taken from";
  if (InWriteProtectedFolder(fs.st_dev, fs.st_ino) || WriteProtected(file))
    return file + " is an installed file";
  const bool untouched = uint64_t(fs.st_size) == record.Size &&
                         fs.st_mtim.tv_sec == record.Seconds &&
                         fs.st_mtim.tv_nsec == record.Nanoseconds;
  // Changed by the rewrite that took the copy (it began at the copy's time of change), not
  // later by something else.
  const time_t began = copy.st_mtim.tv_sec, changed = fs.st_mtim.tv_sec;
  if (!untouched && (changed + 1 < began || changed > began + kRewriteSeconds))
    return file + " was changed after the rewrite the copy was taken for";
  return "";
}

// Puts `old` over the file at `path` if it is still the recorded one: 0 or the errno.
int PutBack(const std::string& path, const CopyRecord& record, const std::string& old) {
  int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || !SameFile(record, st)) {
    close(fd);
    return ESTALE;
  }
  close(fd);
  return OverwriteAndSync(path, st.st_size, old.data(), old.size(), false);
}

}  // namespace

std::vector<std::string> RecoverInterruptedRewrites(const std::string& folder) {
  std::vector<std::string> lines;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return lines;
  std::vector<std::string> copies;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string tail = kOldCopySuffix;
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      copies.push_back(name);
  }
  closedir(dir);
  std::sort(copies.begin(), copies.end());
  for (const std::string& name : copies) {
    const std::string copy = Join(folder, name);
    const std::string file = Join(folder, name.substr(0, name.size() - std::string(kOldCopySuffix).size()));
    int fd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat cs;
    if (fd < 0 || fstat(fd, &cs) != 0 || !S_ISREG(cs.st_mode)) {
      if (fd >= 0) close(fd);
      lines.push_back(copy + " was left as it is: it is not a copy this program made");
      continue;
    }
    // A rewrite under way holds its copy locked: left to it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    std::string contents, old;
    CopyRecord record;
    int e = ReadWholeFile(copy, contents, size_t(1) << 26, O_NOFOLLOW | O_NONBLOCK);
    std::string why = e ? std::string("it cannot be read: ") + std::strerror(e)
                        : NotPutBack(contents, cs, file, old, record);
    if (why.empty()) {
      e = PutBack(file, record, old);
      if (e == 0 && unlink(copy.c_str()) == 0) {
        SyncFolder(folder);
        close(fd);
        lines.push_back(file + " was put back as it was before a rewrite that did not finish");
        continue;
      }
      why = std::string("it could not be put back: ") + std::strerror(e ? e : errno);
    }
    close(fd);
    lines.push_back(copy + " was left as it is, and " + file + " too: " + why);
  }
  return lines;
}

bool InWriteProtectedFolder(dev_t device, ino_t inode) {
  if (g_protected.empty()) return false;
  // The installed folder is small (pictures and levels, a folder or two): looked through.
  std::vector<std::string> folders{g_protected};
  for (size_t at = 0; at < folders.size() && at < 64; ++at) {
    DIR* dir = opendir(folders[at].c_str());
    if (!dir) continue;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (st.st_dev == device && st.st_ino == inode) {
        closedir(dir);
        return true;
      }
      if (S_ISDIR(st.st_mode)) folders.push_back(Join(folders[at], name));
    }
    closedir(dir);
  }
  return false;
}

void SetWriteProtectedFolder(const std::string& folder) {
  g_protected.clear();
  if (folder.empty()) return;
  const std::string real = RealPathOf(Join(folder, "."));
  if (!real.empty()) g_protected = real.back() == '/' ? real : real + "/";
}

bool WriteProtected(const std::string& path) {
  if (g_protected.empty()) return false;
  std::string real = RealPathOf(path);
  // A path whose folder does not resolve cannot be written at all: it is no danger.
  if (real.empty()) return false;
  // Through a dangling link the final name is where a write would create the file.
  std::string target;
  if (ResolveLinks(path, target) == 0) {
    std::string resolved = RealPathOf(target);
    if (!resolved.empty()) real = resolved;
  }
  if (real.back() != '/') real += '/';
  return real.compare(0, g_protected.size(), g_protected) == 0;
}

int ReplaceFileWhole(const std::string& path, const void* data, size_t size) {
  return PutWhole(path, data, size, false);
}

int CreateFileWhole(const std::string& path, const void* data, size_t size) {
  return PutWhole(path, data, size, true);
}

void ArmSaveFault(SaveStep step, SaveFault fault) {
  g_faultStep = step;
  g_fault = fault;
}

}  // namespace files
