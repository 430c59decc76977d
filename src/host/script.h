// Headless scripts: the text format tests, automation and recordings share. A script is
// read whole before the program starts, so a bad line stops the run before anything has
// happened, and read again line by line as it is played, so that it costs no more than its
// text; `type` and `tap` are spelt out into presses, releases and waits as they are read.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/layouts.h"
#include "pc/pc.h"

namespace host {

struct ScriptCommand {
  enum Kind { Wait, Press, Release, Shot, Screen, Dump, Clock, Close };
  Kind What;
  int64_t Nanoseconds = 0;  // Wait
  uint16_t Usage = 0;       // Press, Release
  int16_t Character = pc::kBiosTable;  // Press: what the layout gives (pc::KeyEvent)
  std::string File;         // Shot, Screen, Dump
  uint32_t Hundredths = 0;  // Clock: time of day
  int Line = 0;             // where it came from, for messages
};

// A file the recorded run read, and a hash of what it held then.
struct FileHash {
  std::string Name, Hash;
};

// A script checked whole. Its commands are read from its text as they are played, so a
// script costs its own size and a few hundred bytes more, however many commands it holds.
struct Script {
  std::string Text;
  // From the notes "# file NAME HASH" a recording makes; comments to anything else.
  std::vector<FileHash> FileHashes;
  // The time of day at machine time 0: a `clock` before the first wait, else midnight.
  uint32_t StartTimeOfDay = 0;
  // The program's own files (from its description), which no command may write.
  const char* const* OwnFiles = nullptr;
};

// A fault in a script, with the 1-based line it is on.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message);
  int Line;
};

// Reads every line and throws ScriptError for the first bad one; keeps the text. `ownFiles`:
// the program's own files (lower-case names, `*` for any run of characters; null-terminated),
// which no shot, screen or dump of the script may write; none when null.
Script ParseScript(std::string text, const char* const* ownFiles = nullptr);
// Reads and parses a file; a file that cannot be read, or is not a regular file or a pipe,
// or is larger than kMaxScriptBytes, is a ScriptError on line 0.
constexpr size_t kMaxScriptBytes = size_t(64) << 20;
Script LoadScript(const std::string& path, const char* const* ownFiles = nullptr);

// Reads a script's commands in order, one line at a time, with `tap` and `type` spelt out
// into presses, releases and waits as they come: a type line's character is a tap (press,
// wait 40, release, wait 40), with Left Shift or AltGr (Right Alt) pressed before and
// released after it when the character needs them. Each command word has a handler of its
// own. The text must outlive the reader.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view text, const char* const* ownFiles = nullptr);
  // The next command, nothing at the end; throws ScriptError for a bad line.
  std::optional<ScriptCommand> Next();
  // Where the notes of the files a recording read go while reading (nowhere by default).
  void KeepFileNotes(std::vector<FileHash>* notes) { notes_ = notes; }
  // What a `clock` before the first wait set (midnight without one).
  uint32_t StartTimeOfDay() const { return startTimeOfDay_; }

 private:
  using Handler = void (ScriptReader::*)(std::string_view word, std::string_view arg,
                                         std::string_view raw);
  struct CommandWord {
    std::string_view Word;
    Handler Handle;
  };
  static const CommandWord kCommandWords[];

  bool ReadLine();             // the next line into pending_ (or typed_); false at the end
  void SpellNextCharacter();   // the next character of typed_ into pending_
  void Add(ScriptCommand c);   // with its line; a press or release moves the layout's keys
  uint16_t Key(std::string_view name) const;

  void WaitLine(std::string_view word, std::string_view arg, std::string_view raw);
  void PressLine(std::string_view word, std::string_view arg, std::string_view raw);
  void ReleaseLine(std::string_view word, std::string_view arg, std::string_view raw);
  void TapLine(std::string_view word, std::string_view arg, std::string_view raw);
  void TypeLine(std::string_view word, std::string_view arg, std::string_view raw);
  void FileLine(std::string_view word, std::string_view arg, std::string_view raw);
  void ClockLine(std::string_view word, std::string_view arg, std::string_view raw);
  void LayoutLine(std::string_view word, std::string_view arg, std::string_view raw);
  void CloseLine(std::string_view word, std::string_view arg, std::string_view raw);

  std::string_view rest_;  // the text not read yet
  const char* const* ownFiles_;  // what no command may write
  int line_ = 0;
  bool waited_ = false;    // time has passed: a `clock` is a command, not the start time
  uint32_t startTimeOfDay_ = 0;
  // The layout a `layout` line chose, and the keys held so far: they decide what each press
  // gives as its character. Without a layout line every press leaves that to the BIOS's own
  // table.
  LayoutState layout_{nullptr};
  std::optional<int16_t> given_;        // the character a `press KEY "c"` names
  std::string_view typed_;              // the `type` line being spelt out
  size_t typedAt_ = 0;                  // and how much of it is spelt
  std::deque<ScriptCommand> pending_;   // commands of the line read, not yet handed on
  std::vector<FileHash>* notes_ = nullptr;
};

// Every command of a script, spelt out as a ScriptReader hands them on (for tests and tools).
std::vector<ScriptCommand> ScriptCommands(const Script& script);

// "HH:MM:SS.CC" to hundredths since midnight, and back.
std::optional<uint32_t> ParseClock(std::string_view text);
std::string FormatClock(uint32_t hundredths);
// Milliseconds as a script writes them: "40", or "7.874015" when the stamp is not whole.
std::string FormatMilliseconds(int64_t nanoseconds);

// The files the programs read or keep in their folder: the pictures, the levels (and what the
// editor keeps beside them: rescues, copies) and the settings file with its own. No host
// output (`shot`, `screen`, `dump`, a recording) may be written to one. Case is ignored: a
// case-insensitive folder would make them one.
bool IsProgramFile(std::string_view path, const char* const* ownFiles);

// Milliseconds a `tap` holds the key and waits after it.
constexpr int64_t kTapNanoseconds = 40'000'000;

}  // namespace host
