// What both hosts share about a session's input: the script player that carries out a
// script against machine time, the recorder that writes the input a session received as a
// script, and the two ways a host ends a run early.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/script.h"
#include "pc/pc.h"

namespace host {

// Thrown through the program by a headless Wait once the script is used up while the
// program still waits. Deliberately no std::exception: nothing in the program may catch it;
// HostMain turns it into status 124.
struct ScriptEnded {};

// A host could not go on (a file the script names cannot be written, no display): HostMain
// prints the message and the process ends with status 1.
struct HostError {
  std::string Message;
};

// Writes the stamped input a session received as a headless script: the time of day at
// start, then for each input the wait since the one before and the key's line. The waits
// are exact, so the script replays the session to the nanosecond.
class Recorder {
 public:
  // Opens the recording; refused (with the reason in `error`) for the game's own files and
  // for anything but a regular file or a new name, without ever blocking on a pipe.
  ~Recorder();
  bool Open(const std::string& path, uint32_t startTimeOfDay, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // Each throws HostError when the recording cannot be written or flushed.
  void Key(const pc::KeyEvent& event);
  void Close(int64_t time);
  // The program opened `name` holding what `hash` says: a note a replay checks the file against.
  void FileRead(const std::string& name, const std::string& hash);
  // The program ended at machine time `time`: the last wait takes the replay there, and the
  // file is closed. False with the reason when the recording (then or before) failed.
  bool End(int64_t time, std::string& error);

 private:
  bool Put(const std::string& line);
  void PutOrEnd(const std::string& line);
  void WaitTo(int64_t time);
  FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;  // why the recording could not be written, once it failed
  int64_t last_ = 0;
};

// Why `path` may not take a recording ("" when it may): a game file, or no regular file.
std::string RecordingRefused(const std::string& path);

// One input a script or a window hands the machine.
struct Input {
  enum Kind { Key, Close } What = Key;
  pc::KeyEvent Event;  // for Close only the time counts
};

// Carries out a script against machine time: commands run in order, each at the machine time
// the waits before it add up to. Files are written when their command is reached.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
  // Carries out every command due at or before `until` up to the first input, and returns
  // that input (stamped no earlier than `now`).
  std::optional<Input> Next(int64_t now, int64_t until);
  // The time of the next command, or of the end when all are done.
  int64_t Time() const { return time_; }
  bool Done() const { return next_ >= script_.Commands.size() && spelt_.empty(); }
  // True when the script is used up and the machine asks for time beyond its end.
  bool EndedBefore(int64_t until) const { return Done() && until > time_; }

 private:
  // The next command to carry out, spelling out a `type` one keystroke at a time.
  std::optional<ScriptCommand> Take();
  Script script_;
  size_t next_ = 0;
  int64_t time_ = 0;
  uint32_t stroke_ = 0;               // the next keystroke of the Type command at next_
  std::deque<ScriptCommand> spelt_;   // what is left of the keystroke being played
};

// The machine time at which a host that takes keys as they come (the window) hands on a key
// that arrived at machine time `raw`, in a wait from `now` to `until`: not before `now`, and
// strictly after `lastEmptyUntil`, the end of the last wait that handed nothing on, so that a
// replay of the recording finds the key in the very same wait. Whole milliseconds where they
// fit, so recordings read as people write scripts. Nothing when no such time is in the wait.
std::optional<int64_t> StampInput(int64_t raw, int64_t now, int64_t until, int64_t lastEmptyUntil);

// Input that arrives as it comes, from a window or a page: queued with the machine time it
// arrived at, stamped into the wait that hands it on (StampInput), and a close turned into
// what it means to the program. Both live hosts take their keys through one of these.
class LiveInput {
 public:
  LiveInput(CloseAction close, Recorder* recorder) : close_(close), recorder_(recorder) {}
  void Push(Input::Kind kind, uint16_t usage, bool down, int64_t arrived,
            int16_t character = pc::kBiosTable) {
    queue_.push_back({Input{kind, pc::KeyEvent{0, usage, down, character}}, arrived});
  }
  // The first queued input that may be handed on in the wait from `now` to `until`, stamped
  // and recorded. A close that quits (always, with `closeQuits`) throws pc::CloseRequested;
  // one close is enough, a second is dropped. A close that became Escape followed by another
  // with no key in between ends the program from outside (the first is still unanswered).
  std::optional<pc::KeyEvent> Take(int64_t now, int64_t until, bool closeQuits = false);
  // The wait up to `until` handed nothing on.
  void NothingUntil(int64_t until) { lastEmptyUntil_ = std::max(lastEmptyUntil_, until); }

 private:
  struct Pending {
    Input In;
    int64_t Raw;  // machine time the input arrived at, before it is stamped
    bool FromClose = false;  // the Escape a close became
  };
  CloseAction close_;
  Recorder* recorder_;
  // The `until` of the last wait that handed nothing on: no input may be stamped at or
  // before it, or a replay would hand it on one wait earlier than the live host did.
  int64_t lastEmptyUntil_ = -1;
  std::deque<Pending> queue_;
  bool closed_ = false;
  bool closeUnanswered_ = false;  // a close became Escape and no key came since
};

// Turns a close request into what it means to the program: CloseRequested thrown (Quit) or
// an Escape press and release queued (Escape). Recorded either way.
void QueueClose(CloseAction action, int64_t time, std::deque<pc::KeyEvent>& queue,
                Recorder* recorder);

}  // namespace host
