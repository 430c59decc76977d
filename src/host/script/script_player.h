// The script player: carries out a headless script against machine time, for the headless
// host and for a window that replays a recording.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "host/live_input.h"
#include "host/script/script.h"

namespace host {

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

}  // namespace host
