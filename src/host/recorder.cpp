// The recorder of recorder.h.
#include "host/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_error.h"
#include "host/keys.h"
#include "host/script.h"
#include "host/layouts.h"
#include "pc/pc.h"

namespace host {

namespace {

// The path of the file open on `fd`, as the system names it ("" where it does not tell). The
// page records only to a name of its own, in a file system of its own: nothing to look at.
std::string OpenedName([[maybe_unused]] int fd) {
#ifdef __EMSCRIPTEN__
  return "";
#else
  char name[4096];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
  return n > 0 && size_t(n) < sizeof name ? std::string(name, size_t(n)) : std::string();
#endif
}

}  // namespace

Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

std::string RecordingRefused(const std::string& path, const char* const* ownFiles) {
  if (IsProgramFile(path, ownFiles)) return "--record may not write the game's own file \"" + path + "\"";
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return "--record needs a regular file or a new name, and " + path + " is " +
           (S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a pipe" : "a device");
  return "";
}

bool Recorder::Open(const std::string& path, uint32_t startTimeOfDay, std::string& error,
                    const char* const* ownFiles) {
  path_ = path;
  error = RecordingRefused(path, ownFiles);
  if (!error.empty()) return false;
  // What the name leads to as checked, to be found again in the file opened.
  struct stat checked;
  const bool existed = stat(path.c_str(), &checked) == 0;
  // Never waiting for a reader, and only ever a regular file, whatever appeared since the check.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    error = RecordingRefused(path, ownFiles);
    if (error.empty()) error = "--record needs a regular file or a new name: " + path;
    return false;
  }
  // Nothing is cut yet. The file opened is the one checked, or one made by this open, under a
  // name that is none of the game's own; a link put in its place meanwhile, or a file with
  // other names, keeps its bytes.
  if (fd >= 0) {
    std::string refused;
    if (st.st_nlink > 1)
      refused = "it has other names (hard links), and one may be a file that matters";
    else if (existed ? st.st_dev != checked.st_dev || st.st_ino != checked.st_ino : st.st_size != 0)
      refused = "it changed as it was opened";
    else if (std::string opened = OpenedName(fd); !opened.empty() && IsProgramFile(opened, ownFiles))
      refused = "it leads to the game's own file \"" + opened.substr(opened.rfind('/') + 1) + "\"";
    if (!refused.empty()) {
      close(fd);
      error = "--record may not write " + path + ": " + refused;
      return false;
    }
  }
  if (fd >= 0 && (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0)) {
    close(fd);
    fd = -1;
  }
  file_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file_) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  if (!Put("clock " + FormatClock(startTimeOfDay) + "\n")) {
    error = failure_;
    return false;
  }
  return true;
}

// Every line is flushed at once, so a session that crashes still leaves its input behind,
// and checked, so a recording that cannot be written (a full disk) ends the run loudly.
bool Recorder::Put(const std::string& line) {
  if (!file_) return false;
  if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void Recorder::PutOrEnd(const std::string& line) {
  if (!Put(line)) throw HostError{failure_};
}

void Recorder::WaitTo(int64_t time) {
  if (time > last_) PutOrEnd("wait " + FormatMilliseconds(time - last_) + "\n");
  last_ = std::max(last_, time);
}

void Recorder::Key(const pc::KeyEvent& event) {
  if (!file_) return;
  WaitTo(event.time);
  const char* name = KeyNameOf(event.usage);
  if (name) {  // the hosts hand on only keys of the table
    // A press that carries its character says which, so the replay gives the program the
    // same, whatever the BIOS's own table would make of the key with the shift state it has.
    const int16_t c = event.character;
    if (event.down && c != pc::kBiosTable)
      PutOrEnd(std::string("press ") + name + " \"" +
               (c == pc::kNoCharacter ? std::string() : Utf8Of(UnicodeOfCp437(uint8_t(c)))) +
               "\"\n");
    else
      PutOrEnd(std::string(event.down ? "press " : "release ") + name + "\n");
  }
}

void Recorder::Close(int64_t time) {
  if (!file_) return;
  WaitTo(time);
  PutOrEnd("close\n");
}

void Recorder::FileRead(const std::string& name, const std::string& hash) {
  if (!file_) return;
  PutOrEnd("# file " + name + " " + (hash.empty() ? std::string("unreadable") : hash) + "\n");
}

bool Recorder::End(int64_t time, std::string& error) {
  if (!file_) {
    error = failure_;
    return failure_.empty();
  }
  if (time > last_ && !Put("wait " + FormatMilliseconds(time - last_) + "\n")) {
    error = failure_;
    return false;
  }
  last_ = std::max(last_, time);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
    error = failure_;
  }
  return closed;
}

}  // namespace host
