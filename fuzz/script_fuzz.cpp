// Fuzzes the headless host's script reader: any text either is a script or stops with an
// error naming a line of the text, before any program would start. A script's commands come
// from lines in order, its waits are never negative, its clock is a time of day, and a wait or
// a clock written back the way a recording writes them reads back to the same value, so a
// recorded session replays exactly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  host::Script script;
  try {
    script = host::ParseScript(std::string(text));
  } catch (const host::ScriptError& error) {
    ZK_FUZZ_CHECK(error.Line >= 1 && error.Line <= lines);
    return 0;
  }
  ZK_FUZZ_CHECK(script.StartTimeOfDay < 24u * 360000u);
  int previous = 0;
  // Read again as a player reads it: every command of a script that was read whole, `tap` and
  // `type` spelt out into keys of the table and waits.
  for (const host::ScriptCommand& c : host::ScriptCommands(script)) {
    ZK_FUZZ_CHECK(c.Line >= previous && c.Line <= lines);
    previous = c.Line;
    if (c.What == host::ScriptCommand::Wait) {
      ZK_FUZZ_CHECK(c.Nanoseconds >= 0);
      const std::vector<host::ScriptCommand> back =
          host::ScriptCommands(host::ParseScript("wait " + host::FormatMilliseconds(c.Nanoseconds)));
      ZK_FUZZ_CHECK(back.size() == 1 && back[0].Nanoseconds == c.Nanoseconds);
    }
    if (c.What == host::ScriptCommand::Clock) {
      ZK_FUZZ_CHECK(c.Hundredths < 24u * 360000u);
      ZK_FUZZ_CHECK(host::ParseClock(host::FormatClock(c.Hundredths)) == c.Hundredths);
    }
    if (c.What == host::ScriptCommand::Press || c.What == host::ScriptCommand::Release)
      ZK_FUZZ_CHECK(c.Usage != 0);
  }
  return 0;
}
