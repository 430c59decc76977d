// The writer behind WriteLevel and SaveSettings. The program's own check stays a DOS one (a
// read-only file is refused as creating it would have been); the bytes then go to the host's
// file in one replace, since DOS offers the program no way to replace a file whole.
#include "editor/safe_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/hardware.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "files/replace_file.h"

namespace {

constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DiskWriteError = 101;

std::string Target;
std::vector<uint8_t> Contents;
std::vector<uint8_t> Written;  // what the last replace put in place

}  // namespace

uint16_t BeginSafeWrite(const std::string& name) {
  // An existing file that cannot be opened for writing (read-only) must not be replaced:
  // creating it over the old one would have failed the same way.
  File existing;
  const uint16_t open = OpenForReading(existing, name);
  if (open == 0) {
    Close(existing);
  } else if (open != DosFileNotFound) {
    return open;
  }
  Target = name;
  Contents.clear();
  return 0;
}

void SafeWrite(const void* bytes, uint16_t count) {
  const auto* first = static_cast<const uint8_t*>(bytes);
  Contents.insert(Contents.end(), first, first + count);
}

uint16_t FinishSafeWrite() {
  const int error = files::ReplaceFileWhole(pc::DosWritePath(Target), Contents.data(), Contents.size());
  Written.clear();
  Written.swap(Contents);
  if (error == 0) return 0;
  Written.clear();
  if (error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO) return DiskWriteError;
  if (error == EROFS) return pc::kDosWriteProtected;  // the installed folder, whatever the route
  return DosAccessDenied;
}

const std::vector<uint8_t>& LastSafeWrite() { return Written; }

std::string KeepInRescueFile(const std::string& name, const std::vector<uint8_t>& bytes,
                             const std::string& what) {
  std::string path;
  int error = EEXIST;
  for (int k = 1; k <= 999 && error == EEXIST; ++k) {
    path = pc::DosWritePath(name + (k == 1 ? "" : "." + std::to_string(k)) + ".save");
    error = files::CreateFileWhole(path, bytes.data(), bytes.size());
  }
  if (error != 0) return what + " could not be kept in " + path + ": " + std::strerror(error);
  return what + (what.back() == 's' ? " were" : " was") + " kept in " + path;
}

bool IsRescueFileOf(const std::string& file, const std::string& name) {
  const std::string tail = ".save";
  if (file.size() < name.size() + tail.size() || file.compare(0, name.size(), name) != 0 ||
      file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string middle = file.substr(name.size(), file.size() - name.size() - tail.size());
  if (middle.empty()) return true;
  if (middle.size() < 2 || middle[0] != '.' || middle[1] == '0') return false;
  for (size_t i = 1; i < middle.size(); ++i)
    if (middle[i] < '0' || middle[i] > '9') return false;
  return true;
}
