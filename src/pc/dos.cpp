// The DOS files device on top of the host's files. Handles are small numbers like DOS's
// (5 upwards), each naming a host descriptor; host errors become the DOS codes a program of
// the time would have seen. The game folder may be the player's folder laid over the
// installed one: reads fall through to the installed file, writes never reach it.
#include "pc/dos.h"

#include "files/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {
namespace {

constexpr int kFirstHandle = 5;
int g_hostFd[kDosMaxOpenFiles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// A handle opened as on a write-protected disk: it reads, and every write through it fails.
bool g_writeProtected[kDosMaxOpenFiles] = {};

// The folder that is written, with a trailing "/" ("" for the current folder), and the
// installed folder read beneath it ("" when there is only the one folder).
std::string g_playerFolder;
std::string g_installedFolder;
// The folder laid over both for the names that begin with g_overlayPrefix ("" for none).
std::string g_overlayFolder;
std::string g_overlayPrefix;

bool InOverlay(std::string_view name) {
  return !g_overlayFolder.empty() && name.substr(0, g_overlayPrefix.size()) == g_overlayPrefix;
}

std::string Folder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Where a name is read: the player's file when the player's folder has one (whatever it
// is), else the installed one.
std::string ReadPath(std::string_view name, bool& installed) {
  installed = false;
  if (InOverlay(name)) return g_overlayFolder + std::string(name);
  std::string player = g_playerFolder + std::string(name);
  struct stat st;
  installed = !g_installedFolder.empty() && lstat(player.c_str(), &st) != 0;
  return installed ? g_installedFolder + std::string(name) : player;
}
DosFileWatch* g_watch = nullptr;

uint16_t CodeOf(int err) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EROFS: return kDosWriteProtected;
    default: return kDosAccessDenied;  // EACCES, EPERM, EISDIR and the rest
  }
}

// Only a bare name in the current directory is a file the program may open. A separator or
// a drive letter would lead elsewhere, so such a name has no path that DOS could find.
uint16_t CheckName(std::string_view name) {
  if (name.empty()) return kDosFileNotFound;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return kDosPathNotFound;
  }
  return kDosOk;
}

int FreeSlot() {
  for (int i = 0; i < kDosMaxOpenFiles; ++i) {
    if (g_hostFd[i] < 0) return i;
  }
  return -1;
}

int HostFd(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kDosMaxOpenFiles) return -1;
  return g_hostFd[slot];
}

// Read-only for DOS means: the owner may not write. Root could write anyway, so the mode
// bits are looked at here rather than left to the host's open.
uint16_t CheckWritable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return CodeOf(errno);
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if ((st.st_mode & S_IWUSR) == 0) return kDosAccessDenied;
  return kDosOk;
}

uint16_t OpenWith(std::string_view name, int flags, bool mayCreate, int& handle) {
  handle = -1;
  if (uint16_t code = CheckName(name)) return code;
  bool create = (flags & O_CREAT) != 0;
  // An installed file is only read, whoever runs the program (root could write it).
  bool writeProtected = false;
  std::string path = create ? DosWritePath(name) : ReadPath(name, writeProtected);
  // The player's name may lead into the installed folder (a link, a folder that is one):
  // that file is as write-protected as the installed one it is.
  if (!writeProtected && files::WriteProtected(path)) {
    if (create) return kDosWriteProtected;
    writeProtected = true;
  }
  if (!writeProtected) {
    if (uint16_t code = CheckWritable(path)) {
      if (!(mayCreate && code == kDosFileNotFound)) return code;
    }
  }
  int slot = FreeSlot();
  if (slot < 0) return kDosTooManyOpenFiles;
  int fd = open(path.c_str(), (writeProtected ? O_RDONLY : flags) | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EROFS && !create) {
    // A folder on a read-only mount reads like a write-protected disk.
    writeProtected = true;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return CodeOf(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a device or pipe is no DOS file
    close(fd);
    return kDosAccessDenied;
  }
  g_hostFd[slot] = fd;
  g_writeProtected[slot] = writeProtected;
  handle = slot + kFirstHandle;
  return kDosOk;
}

}  // namespace

std::string DosReadPath(std::string_view name) {
  bool installed = false;
  return ReadPath(name, installed);
}

std::string DosWritePath(std::string_view name) {
  return (InOverlay(name) ? g_overlayFolder : g_playerFolder) + std::string(name);
}

void SetDosFolders(std::string player, std::string installed) {
  g_playerFolder = Folder(std::move(player));
  g_installedFolder = Folder(std::move(installed));
}

void SetDosOverlay(std::string folder, std::string prefix) {
  g_overlayFolder = folder.empty() ? "" : Folder(std::move(folder));
  g_overlayPrefix = std::move(prefix);
}

void WatchDosFiles(DosFileWatch* watch) { g_watch = watch; }

uint16_t DosOpen(std::string_view name, int& handle) {
  uint16_t code = OpenWith(name, O_RDWR, false, handle);
  if (code == kDosOk && g_watch) g_watch->Opened(handle, name, DosReadPath(name));
  return code;
}

uint16_t DosCreate(std::string_view name, int& handle) {
  return OpenWith(name, O_RDWR | O_CREAT | O_TRUNC, true, handle);
}

uint16_t DosRead(int handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  int fd = HostFd(handle);
  if (fd < 0) return kDosInvalidHandle;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = read(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kDosAccessDenied;
    if (n == 0) break;
    done = static_cast<uint16_t>(done + n);
  }
  if (done < count && g_watch) g_watch->ReadShort(handle);
  return kDosOk;
}

uint16_t DosWrite(int handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  int fd = HostFd(handle);
  if (fd < 0) return kDosInvalidHandle;
  if (g_writeProtected[handle - kFirstHandle]) return kDosWriteProtected;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // disk full or a host error: the caller sees the short count
    done = static_cast<uint16_t>(done + n);
  }
  return kDosOk;
}

uint16_t DosSeek(int handle, uint32_t position) {
  int fd = HostFd(handle);
  if (fd < 0) return kDosInvalidHandle;
  if (lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) return kDosAccessDenied;
  return kDosOk;
}

uint16_t DosTell(int handle, uint32_t& position) {
  position = 0;
  int fd = HostFd(handle);
  if (fd < 0) return kDosInvalidHandle;
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return kDosAccessDenied;
  position = at > off_t(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(at);
  return kDosOk;
}

uint16_t DosFileSize(int handle, uint32_t& size) {
  size = 0;
  int fd = HostFd(handle);
  if (fd < 0) return kDosInvalidHandle;
  struct stat st;
  if (fstat(fd, &st) != 0) return kDosAccessDenied;
  size = st.st_size > off_t(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
  return kDosOk;
}

uint16_t DosClose(int handle) {
  int fd = HostFd(handle);
  if (fd < 0) return kDosInvalidHandle;
  g_hostFd[handle - kFirstHandle] = -1;
  close(fd);
  return kDosOk;
}

void ResetDosFiles() {
  for (int& fd : g_hostFd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int DosOpenFileCount() {
  int n = 0;
  for (int fd : g_hostFd) n += fd >= 0;
  return n;
}

}  // namespace pc
