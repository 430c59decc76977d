// Shared pieces of the fuzz targets: a scratch folder the process works in (the readers open
// plain names in the current directory), writing the input there as a file, running a piece
// of program through the runtime's RunProgram, and a check that stops the fuzzer with a
// readable line when something that must hold does not.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/scratch_folder.h"

namespace fuzz {

// Stops the run (libFuzzer then saves the input) when a property does not hold.
#define ZK_FUZZ_CHECK(condition)                                                          \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// Moves the process into a fresh temporary folder once, and removes it at exit.
inline void EnterScratchFolder() {
  static testsupport::ScratchFolder folder("zk_fuzz", testsupport::ScratchFolder::Enter::Yes);
}

inline void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A fresh machine, heap and I/O state for one input, without a host (waits return at once);
// the text screen's rows, trailing blanks removed.
using machinetest::FreshMachine;
using machinetest::TextLine;

// How a run ended: its exit code and whether the runtime placed a run-time error.
struct Outcome {
  int Code;
  bool RunTimeError;
};
inline Outcome& LastOutcome() {
  static Outcome outcome{0, false};
  return outcome;
}
// The exit procedure of a fuzzed run: it takes the error as reported, so the runtime does not
// print a line for every input.
inline void TakeOutcome() {
  LastOutcome() = Outcome{ExitCode, ErrorAddr.Set};
  ErrorAddr = ErrorAddress{};
}
inline Outcome Run(void (*program)()) {
  struct Wrapped {
    static void Main() {
      ExitProc = TakeOutcome;
      Program()();
    }
    static void (*&Program())() {
      static void (*program)() = nullptr;
      return program;
    }
  };
  Wrapped::Program() = program;
  LastOutcome() = Outcome{-1, false};
  int code = RunProgram(Wrapped::Main);
  Outcome outcome = LastOutcome();
  ZK_FUZZ_CHECK(outcome.Code == code);
  return outcome;
}

// A few bytes a run can leave its result in.
inline uint8_t* Scratch() {
  static uint8_t bytes[256];
  return bytes;
}

}  // namespace fuzz
