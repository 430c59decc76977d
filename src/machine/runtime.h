// The language runtime both programs stand on: six-byte reals, texts, random numbers, the
// heap with its fixed budget, untyped files with DOS result codes, and program end with the
// exit procedure chain and run-time errors. Procedural on purpose: the game code above calls
// these as it would call its compiler's runtime library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/real48.h"

// ---- reals ----------------------------------------------------------------------------
// In memory a real is a double; it becomes the six-byte form only in files.
using Real = double;
Real DecodeReal48(const Real48& value);  // exponent byte 0 means 0
Real48 EncodeReal48(Real value);         // fraction rounded to nearest; too large: error 205
int32_t Trunc(Real value);               // toward zero; out of 32-bit range: error 207
int32_t Round(Real value);               // halves away from zero; out of range: error 207

// ---- texts ----------------------------------------------------------------------------
constexpr size_t kMaxText = 255;          // texts are cut to this length where they are built
std::string IntToStr(int32_t value);      // decimal, no padding
std::string RealToFixed(Real value, int decimals);  // fixed point, correctly rounded
// Decimal text to real: leading blanks skipped, the rest must be one number; otherwise the
// result is 0 and errorPos is the 1-based position of the first bad character (0 when fine).
Real ValReal(std::string_view text, int& errorPos);
char UpCase(char c);                      // "a".."z" only

// ---- random numbers -------------------------------------------------------------------
// seed := seed * 134775813 + 1 (mod 2^32); Random(n) := (seed * n) shr 32.
extern uint32_t RandSeed;
void Randomize();                         // seeds from the machine's time of day
uint16_t Random(uint16_t n);              // 0 .. n-1, 0 for n = 0

// ---- heap -----------------------------------------------------------------------------
// A fixed budget like a DOS machine's free conventional memory; beyond it: error 203.
constexpr uint32_t kHeapBudget = 400000;
void* GetMem(uint32_t size);
// A pointer the heap did not hand out, or another size than it was allocated with: error 204.
void FreeMem(void* block, uint32_t size);
// Without fragmentation to model, both are the budget less what is allocated.
uint32_t MaxAvail();                      // largest block that can be allocated now
uint32_t MemAvail();                      // all that is free
void ResetHeap();                         // tests: frees every block still allocated

// ---- files ----------------------------------------------------------------------------
// Untyped files with a record size of 1. Every operation leaves a result code in InOutRes:
// 0, or the DOS code (2 not found, 3 path not found, 4 too many open files, 5 access
// denied), 100 for a short read, 101 for a failed write, 103 for a file not open. With I/O
// checking on (the default) a non-zero code is a run-time error at once; with checking off
// the code waits for IOResult, and operations do nothing while it is pending.
struct File {
  std::string Name;
  int Handle = -1;
};
extern bool IoChecking;
extern uint16_t InOutRes;                 // the pending result code
struct IoCheckOff {  // {$I-} for a scope
  bool Saved;
  IoCheckOff() : Saved(IoChecking) { IoChecking = false; }
  ~IoCheckOff() { IoChecking = Saved; }
};
// Each operation takes the caller's place (file and line, filled in at the call), so that a
// failure checked at once is reported as a run-time error where the call stands.
uint16_t IOResult();  // returns the pending code and clears it
void Assign(File& f, std::string_view name);
// Open existing, read and write.
void Reset(File& f, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Create or truncate, read and write.
void Rewrite(File& f, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Fewer bytes than asked: 100.
void BlockRead(File& f, void* buffer, uint16_t count, const char* file = __builtin_FILE(),
               int line = __builtin_LINE());
// Fewer bytes written than asked (disk full): 101.
void BlockWrite(File& f, const void* buffer, uint16_t count,
                const char* file = __builtin_FILE(), int line = __builtin_LINE());
void Seek(File& f, int32_t position, const char* file = __builtin_FILE(),
          int line = __builtin_LINE());
// 0 after a failure.
int32_t FileSize(File& f, const char* file = __builtin_FILE(), int line = __builtin_LINE());
int32_t FilePos(File& f, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Position at or past the size; true after a failure, so a reading loop ends.
bool Eof(File& f, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void Close(File& f, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// The check placed after an I/O call under {$I+}: with checking on, a pending code becomes a
// run-time error at the given place (and is cleared). Callers that write to the console use it.
void IoCheck(const char* file = __builtin_FILE(), int line = __builtin_LINE());

// ---- program end ----------------------------------------------------------------------
// Halt sets ExitCode, clears ErrorAddr and runs the exit procedures; an exit procedure may
// install the previous one and halt again, and the chain goes on. A run-time error does the
// same with its code and ErrorAddr set to the place it happened. Both unwind to RunProgram,
// which must be on the stack.
struct ErrorAddress {
  bool Set = false;
  uint16_t Segment = 0;  // the source file's number
  uint16_t Offset = 0;   // the line in it
};
using ExitProcedure = void (*)();
extern ExitProcedure ExitProc;
extern uint16_t ExitCode;
extern ErrorAddress ErrorAddr;
[[noreturn]] void Halt(uint16_t code);
[[noreturn]] void RunError(uint16_t code, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE());
// The number a run-time error shows for a source file (its Segment): stable across builds,
// from the file's last two path components, 0 .. 999. The Offset is the line.
uint16_t SourceFileNumber(const char* path);
// Runs `program` as a main block: catches the halt (and pc::CloseRequested, a Halt(0)), runs
// the exit chain, reports a run-time error no exit procedure reported ("Run-time error N at
// S:O" on standard error) and returns the exit code the process should end with (the low
// byte of ExitCode). Other exceptions pass through. A run-time error inside an exit procedure
// ends that procedure but never replaces the end that brought the program there (it is only
// said on standard error); a Halt there sets the code it gives.
int RunProgram(void (*program)());
