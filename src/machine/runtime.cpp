// The runtime services: six-byte reals, texts, the period's random generator, the heap with
// its budget, untyped files over the DOS files device, and program end. Halt unwinds the
// program as a C++ exception of a type private to this file, so only RunProgram catches it
// and a host's own exceptions pass through untouched.
#include "machine/runtime.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "pc/dos.h"
#include "pc/pc.h"

namespace {

struct HaltSignal {};  // thrown by Halt and RunError, caught by RunProgram only

constexpr uint16_t kErrorDiskRead = 100;
constexpr uint16_t kErrorDiskWrite = 101;
constexpr uint16_t kErrorFileNotOpen = 103;
constexpr uint16_t kErrorHeapOverflow = 203;
constexpr uint16_t kErrorInvalidPointer = 204;
constexpr uint16_t kErrorFloatOverflow = 205;
constexpr uint16_t kErrorInvalidFloat = 207;

// ---- texts ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of `s` by the grammar sign, digits, point, digits,
// exponent; 0 when there is none. `bad` is the index of the first character that does not
// fit when the number is incomplete.
size_t ScanNumber(std::string_view s, size_t& bad) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++intDigits;
  size_t fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) {
    bad = i;
    return 0;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) {
      bad = i;
      return 0;
    }
  }
  bad = i;
  return i;
}

// printf's fixed-point digits: exact binary value, correctly rounded.
std::string Printed(double value, int decimals) {
  char small[64];
  int n = std::snprintf(small, sizeof small, "%.*f", decimals, value);
  if (n < 0) return std::string();
  if (n < int(sizeof small)) return std::string(small, size_t(n));
  std::string text(size_t(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.resize(size_t(n));
  return text;
}

// Whether the value lies exactly halfway between two numbers of `decimals` decimals. With the
// value written as an odd integer times 2^k, value * 10^d is an odd multiple of one half only
// when k = -(d + 1).
bool IsDecimalTie(double value, int decimals) {
  if (value == 0 || !std::isfinite(value)) return false;
  int exponent = 0;
  double m = std::frexp(std::fabs(value), &exponent);
  auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  int k = exponent - 53;
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++k;
  }
  return k == -(decimals + 1);
}

// ---- heap ----

// Never destroyed: what a program still holds when the process ends stays reachable, as a
// DOS program's memory simply goes back with its end, instead of showing as lost.
std::unordered_map<void*, uint32_t>& Blocks() {
  static auto& blocks = *new std::unordered_map<void*, uint32_t>;
  return blocks;
}
uint32_t g_heapUsed = 0;

// ---- program end ----

// A stable number for a source file: FNV-1a of its last two path components (for example
// "core/level.cpp"), so that it does not depend on where the tree was built; below 1000.
uint16_t FileNumber(const char* path) {
  std::string_view p = path ? path : "";
  size_t start = 0;
  int separators = 0;
  for (size_t i = p.size(); i-- > 0;) {
    if (p[i] == '/' || p[i] == '\\') {
      if (++separators == 2) {
        start = i + 1;
        break;
      }
    }
  }
  uint32_t hash = 2166136261u;
  for (char c : p.substr(start)) {
    hash ^= static_cast<uint8_t>(c == '\\' ? '/' : c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(hash % 1000);
}

void EndWithHalt(uint16_t code) {
  ExitCode = code;
  ErrorAddr = ErrorAddress{};
}

// True while RunProgram runs the exit procedures: a run-time error raised then ends the
// procedure it happened in but never replaces the error (or halt code) that ended the program.
bool g_exiting = false;

}  // namespace

// ---- reals ----

Real DecodeReal48(const Real48& value) { return Real48Value(value); }

Real48 EncodeReal48(Real value) {
  Real48 out;
  if (!Real48Of(value, out)) RunError(kErrorFloatOverflow);
  return out;
}

int32_t Trunc(Real value) {
  // Written so that a NaN fails the test too.
  if (!(value > -2147483649.0 && value < 2147483648.0)) RunError(kErrorInvalidFloat);
  return static_cast<int32_t>(value);
}

int32_t Round(Real value) {
  double r = std::round(value);  // halves away from zero
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) RunError(kErrorInvalidFloat);
  return static_cast<int32_t>(r);
}

// ---- texts ----

std::string IntToStr(int32_t value) { return std::to_string(value); }

std::string RealToFixed(Real value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > int(kMaxText)) decimals = int(kMaxText);
  if (value == 0) value = 0.0;  // no "-0.00": a six-byte real has no negative zero
  bool tie = IsDecimalTie(value, decimals);
  std::string text = Printed(value, tie ? decimals + 1 : decimals);
  if (tie) {
    // The digits printed one place further end in the 5 of the exact half: drop it and
    // round the rest away from zero, as the period's runtime did with halves.
    text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    size_t first = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t i = text.size();
    bool carry = true;
    while (carry && i-- > first) {
      if (text[i] == '.') continue;
      if (text[i] == '9') {
        text[i] = '0';
      } else {
        ++text[i];
        carry = false;
      }
    }
    if (carry) text.insert(first, 1, '1');
  }
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

Real ValReal(std::string_view text, int& errorPos) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  std::string_view rest = text.substr(start);
  size_t bad = 0;
  size_t length = ScanNumber(rest, bad);
  if (length == 0 || length != rest.size()) {
    errorPos = int(start + bad + 1);
    return 0.0;
  }
  // The grammar is checked; the conversion itself is the C library's correctly rounded one,
  // in the C locale whatever the host has set (a decimal comma must not creep in).
  // (Without memory for a locale of its own, the programs never change theirs from C.)
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const std::string digits(rest);
  // Out of the double's range the result is infinite (an error below) or a value too small
  // for six bytes (0 below), whatever errno says.
  double value = cLocale ? strtod_l(digits.c_str(), nullptr, cLocale)
                         : std::strtod(digits.c_str(), nullptr);
  Real48 packed;
  if (!Real48Of(value, packed)) {
    errorPos = int(text.size());  // out of range: the number as a whole is at fault
    return 0.0;
  }
  errorPos = 0;
  return packed.Bytes[0] == 0 ? 0.0 : value;
}

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// ---- random numbers ----

uint32_t RandSeed = 0;

void Randomize() { RandSeed = pc::TimeOfDayHundredths(); }

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<uint16_t>((uint64_t(RandSeed) * n) >> 32);
}

// ---- heap ----
// Blocks come from malloc; the budget is kept by counting the bytes handed out. With no
// fragmentation to model, the largest free block is simply all that is left.

void* GetMem(uint32_t size) {
  if (size > kHeapBudget - g_heapUsed) RunError(kErrorHeapOverflow);
  void* block = std::malloc(size ? size : 1);
  if (!block) RunError(kErrorHeapOverflow);
  Blocks()[block] = size;
  g_heapUsed += size;
  return block;
}

void FreeMem(void* block, uint32_t size) {
  if (!block) return;
  auto it = Blocks().find(block);
  // A block the heap did not hand out, or freed with another size, would corrupt the heap.
  if (it == Blocks().end() || it->second != size) RunError(kErrorInvalidPointer);
  Blocks().erase(it);
  g_heapUsed -= size;
  std::free(block);
}

uint32_t MaxAvail() { return kHeapBudget - g_heapUsed; }
uint32_t MemAvail() { return kHeapBudget - g_heapUsed; }

void ResetHeap() {
  for (auto& entry : Blocks()) std::free(entry.first);
  Blocks().clear();
  g_heapUsed = 0;
}

// ---- files ----

bool IoChecking = true;
uint16_t InOutRes = 0;

uint16_t IOResult() {
  uint16_t code = InOutRes;
  InOutRes = 0;
  return code;
}

void IoCheck(const char* file, int line) {
  if (IoChecking && InOutRes != 0) {
    uint16_t code = InOutRes;
    InOutRes = 0;
    RunError(code, file, line);
  }
}

void Assign(File& f, std::string_view name) {
  if (f.Handle >= 0) pc::DosClose(f.Handle);  // rebinding an open file would leak its handle
  f.Name = std::string(name);
  f.Handle = -1;
}

namespace {

// Every operation starts here: while a code is pending it does nothing.
bool Ready() { return InOutRes == 0; }

bool Open(File& f) {
  if (f.Handle >= 0) return true;
  InOutRes = kErrorFileNotOpen;
  return false;
}

void OpenFile(File& f, bool create) {
  if (f.Handle >= 0) {  // reopening closes first
    pc::DosClose(f.Handle);
    f.Handle = -1;
  }
  int handle = -1;
  uint16_t code = create ? pc::DosCreate(f.Name, handle) : pc::DosOpen(f.Name, handle);
  if (code != 0) {
    InOutRes = code;
    return;
  }
  f.Handle = handle;
}

}  // namespace

void Reset(File& f, const char* file, int line) {
  if (Ready()) OpenFile(f, false);
  IoCheck(file, line);
}

void Rewrite(File& f, const char* file, int line) {
  if (Ready()) OpenFile(f, true);
  IoCheck(file, line);
}

void BlockRead(File& f, void* buffer, uint16_t count, const char* file, int line) {
  if (Ready() && Open(f)) {
    uint16_t done = 0;
    uint16_t code = pc::DosRead(f.Handle, buffer, count, done);
    if (code == 0 && done < count) code = kErrorDiskRead;
    InOutRes = code;
  }
  IoCheck(file, line);
}

void BlockWrite(File& f, const void* buffer, uint16_t count, const char* file, int line) {
  if (Ready() && Open(f)) {
    uint16_t done = 0;
    uint16_t code = pc::DosWrite(f.Handle, buffer, count, done);
    if (code == 0 && done < count) code = kErrorDiskWrite;
    InOutRes = code;
  }
  IoCheck(file, line);
}

void Seek(File& f, int32_t position, const char* file, int line) {
  // DOS takes the position as an unsigned 32-bit number.
  if (Ready() && Open(f)) InOutRes = pc::DosSeek(f.Handle, static_cast<uint32_t>(position));
  IoCheck(file, line);
}

int32_t FileSize(File& f, const char* file, int line) {
  uint32_t size = 0;
  if (Ready() && Open(f)) InOutRes = pc::DosFileSize(f.Handle, size);
  IoCheck(file, line);
  return InOutRes == 0 ? static_cast<int32_t>(size) : 0;
}

int32_t FilePos(File& f, const char* file, int line) {
  uint32_t position = 0;
  if (Ready() && Open(f)) InOutRes = pc::DosTell(f.Handle, position);
  IoCheck(file, line);
  return InOutRes == 0 ? static_cast<int32_t>(position) : 0;
}

bool Eof(File& f, const char* file, int line) {
  uint32_t size = 0, position = 0;
  if (Ready() && Open(f)) {
    InOutRes = pc::DosFileSize(f.Handle, size);
    if (InOutRes == 0) InOutRes = pc::DosTell(f.Handle, position);
  }
  IoCheck(file, line);
  return InOutRes != 0 || position >= size;
}

void Close(File& f, const char* file, int line) {
  if (Ready() && Open(f)) {
    InOutRes = pc::DosClose(f.Handle);
    f.Handle = -1;
  }
  IoCheck(file, line);
}

// ---- program end ----

ExitProcedure ExitProc = nullptr;
uint16_t ExitCode = 0;
ErrorAddress ErrorAddr;

uint16_t SourceFileNumber(const char* path) { return FileNumber(path); }

void Halt(uint16_t code) {
  EndWithHalt(code);
  throw HaltSignal{};
}

void RunError(uint16_t code, const char* file, int line) {
  if (g_exiting) {
    // The first end is the one reported; the later fault is still said, on standard error,
    // so that it does not go unseen.
    std::fprintf(stderr, "Run-time error %u at %u:%u while the program was ending\n",
                 unsigned(code), unsigned(FileNumber(file)), unsigned(line));
    std::fflush(stderr);
    throw HaltSignal{};
  }
  ExitCode = code;
  ErrorAddr.Set = true;
  ErrorAddr.Segment = FileNumber(file);
  ErrorAddr.Offset = static_cast<uint16_t>(line);
  throw HaltSignal{};
}

int RunProgram(void (*program)()) {
  ExitCode = 0;
  ErrorAddr = ErrorAddress{};
  InOutRes = 0;
  try {
    program();
    EndWithHalt(0);  // the end of the main block is a Halt(0)
  } catch (const HaltSignal&) {
  } catch (const pc::CloseRequested&) {
    EndWithHalt(0);
  }
  g_exiting = true;
  while (ExitProc) {
    ExitProcedure procedure = ExitProc;
    ExitProc = nullptr;
    try {
      procedure();
    } catch (const HaltSignal&) {
    } catch (const pc::CloseRequested&) {
      // A close while ending changes nothing: the program is ending already.
    } catch (...) {
      g_exiting = false;
      throw;
    }
  }
  g_exiting = false;
  // No exit procedure reported the error: the runtime does, in the same form.
  if (ErrorAddr.Set) {
    std::fprintf(stderr, "Run-time error %u at %u:%u\n", unsigned(ExitCode),
                 unsigned(ErrorAddr.Segment), unsigned(ErrorAddr.Offset));
    std::fflush(stderr);
  }
  return ExitCode & 0xFF;
}
