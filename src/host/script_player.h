// The script player: carries out a headless script against machine time, for the headless
// host and for a window that replays a recording.
#pragma once

#include <cstdint>
#include <optional>

#include "host/live_input.h"
#include "host/script.h"

namespace host {

// Carries out a script against machine time: commands run in order, each at the machine time
// the waits before it add up to. Files are written when their command is reached.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script)
      : script_(std::move(script)), reader_(script_.Text, script_.OwnFiles) {
    ahead_ = reader_.Next();
  }
  // The reader reads the script's own text: the player stays where it was made.
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;
  // Carries out every command due at or before `until` up to the first input, and returns
  // that input (stamped no earlier than `now`).
  std::optional<Input> Next(int64_t now, int64_t until);
  // The time of the next command, or of the end when all are done.
  int64_t Time() const { return time_; }
  bool Done() const { return !ahead_; }
  // True when the script is used up and the machine asks for time beyond its end.
  bool EndedBefore(int64_t until) const { return Done() && until > time_; }

 private:
  // The next command to carry out; the one after it is read ahead, so that the end is known.
  std::optional<ScriptCommand> Take();
  Script script_;
  ScriptReader reader_;
  std::optional<ScriptCommand> ahead_;
  int64_t time_ = 0;
};

}  // namespace host
