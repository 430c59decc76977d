// The programs' one way to stop with a message, below the exit handling and the pictures so
// that both can use it: the picture loader stops with it, the exit handler frees the pictures.
#pragma once

#include <cstdint>
#include <string>

// Text mode, the message on its own line, halt with the code (0 keeps exit code 0, any other
// code ends the process with 255).
[[noreturn]] void FatalExit(const std::string& message, uint8_t code);
