// FatalExit of fatal.h.
#include "machine/fatal.h"

#include "machine/console.h"
#include "machine/frames.h"
#include "machine/runtime.h"

void FatalExit(const std::string& message, uint8_t code) {
  SetVideoMode(3);
  WriteLn(message);
  // Halt clears ErrorAddr, so ExitHandler skips its mode set and the message stays.
  Halt(code);
}
