// Headless scripts: the text format tests, automation and recordings share. A script is
// parsed whole before the program starts, so a bad line stops the run before anything has
// happened; `type` and `tap` are spelt out into presses, releases and waits here.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace host {

struct ScriptCommand {
  enum Kind { Wait, Press, Release, Shot, Screen, Dump, Clock, Close, Type };
  Kind What;
  int64_t Nanoseconds = 0;  // Wait
  uint16_t Usage = 0;       // Press, Release
  int16_t Character = pc::kBiosTable;  // Press: what the layout gives (pc::KeyEvent)
  std::string File;         // Shot, Screen, Dump
  uint32_t Hundredths = 0;  // Clock: time of day
  int Line = 0;             // where it came from, for messages
  // Type: the keystrokes Script::Typed[TypedFirst ...] it stands for, spelt out into presses,
  // releases and waits only as it is played, so a long line costs a few bytes a character.
  uint32_t TypedFirst = 0, TypedCount = 0;
};

// One character of a `type` line: the key, whether Left Shift and AltGr (Right Alt) are held
// around its tap, and the character its press hands the machine (pc::KeyEvent).
struct TypedStroke {
  uint16_t Usage;
  bool Shift;
  bool AltGr;
  int16_t Character;
};

// A file the recorded run read, and a hash of what it held then.
struct FileHash {
  std::string Name, Hash;
};

struct Script {
  std::vector<ScriptCommand> Commands;
  std::vector<TypedStroke> Typed;
  // From the notes "# file NAME HASH" a recording makes; comments to anything else.
  std::vector<FileHash> FileHashes;
  // The time of day at machine time 0: a `clock` before the first wait, else midnight.
  uint32_t StartTimeOfDay = 0;
};

// A fault in a script, with the 1-based line it is on.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message);
  int Line;
};

// Throws ScriptError for the first bad line.
Script ParseScript(std::string_view text);
// Reads and parses a file; a file that cannot be read, or is not a regular file or a pipe,
// or is larger than kMaxScriptBytes, is a ScriptError on line 0.
constexpr size_t kMaxScriptBytes = size_t(64) << 20;
Script LoadScript(const std::string& path);
// The presses, releases and waits stroke `stroke` of a Type command stands for: a tap
// (press, wait 40, release, wait 40), with Left Shift pressed before and released after it
// when the character needs it.
std::vector<ScriptCommand> StrokeCommands(const Script& script, const ScriptCommand& type,
                                          uint32_t stroke);

// "HH:MM:SS.CC" to hundredths since midnight, and back.
std::optional<uint32_t> ParseClock(std::string_view text);
std::string FormatClock(uint32_t hundredths);
// Milliseconds as a script writes them: "40", or "7.874015" when the stamp is not whole.
std::string FormatMilliseconds(int64_t nanoseconds);

// Milliseconds a `tap` holds the key and waits after it.
constexpr int64_t kTapNanoseconds = 40'000'000;

}  // namespace host
