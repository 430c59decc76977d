// The scratch-file writer behind WriteLevel and SaveSettings. The scratch file is written
// through the runtime's untyped files like any other; only the final replace and the removal
// of a failed scratch file go to the host's files directly, since DOS offers the program no
// rename over an existing file.
#include "editor/safe_file.h"

#include <cstdio>

#include "machine/hardware.h"
#include "machine/runtime.h"
#include "pc/dos.h"

namespace {

constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosFileNotFound = 2;

File Scratch;
std::string Target;

void DropScratch() {
  std::remove(pc::DosWritePath(Scratch.Name).c_str());
}

}  // namespace

std::string ScratchName(const std::string& name) { return name + ".tmp"; }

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
  IoCheckOff unchecked;
  Assign(Scratch, ScratchName(name));
  Rewrite(Scratch);
  return IOResult();
}

void SafeWrite(const void* bytes, uint16_t count) {
  uint16_t result;
  {
    IoCheckOff unchecked;
    BlockWrite(Scratch, bytes, count);
    result = IOResult();
    if (result != 0) {
      Close(Scratch);
      IOResult();
      DropScratch();
    }
  }
  if (result != 0) RunError(result);
}

uint16_t FinishSafeWrite() {
  uint16_t result;
  {
    IoCheckOff unchecked;
    Close(Scratch);
    result = IOResult();
  }
  if (result != 0) {
    DropScratch();
    RunError(result);
  }
  // Both names as the DOS files service places them: the game folder's files are written
  // in the folder it writes to.
  if (std::rename(pc::DosWritePath(Scratch.Name).c_str(), pc::DosWritePath(Target).c_str()) != 0) {
    DropScratch();
    return DosAccessDenied;
  }
  return 0;
}
