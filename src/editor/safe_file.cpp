// The writer behind WriteLevel and SaveSettings. The program's own check stays a DOS one (a
// read-only file is refused as creating it would have been); the bytes then go to the host's
// file in one replace, since DOS offers the program no way to replace a file whole.
#include "editor/safe_file.h"

#include <cerrno>
#include <vector>

#include "machine/hardware.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/replace_file.h"

namespace {

constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DiskWriteError = 101;

std::string Target;
std::vector<uint8_t> Contents;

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
  const int error = pc::ReplaceFileWhole(pc::DosWritePath(Target), Contents.data(), Contents.size());
  Contents.clear();
  if (error == 0) return 0;
  if (error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO) return DiskWriteError;
  if (error == EROFS) return pc::kDosWriteProtected;  // the installed folder, whatever the route
  return DosAccessDenied;
}
