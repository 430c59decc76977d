// The script player of script_player.h.
#include "host/script_player.h"

#include <algorithm>

#include "host/host_error.h"
#include "host/script.h"
#include "host/screen.h"
#include "pc/pc.h"

namespace host {

// At noon, 4,320,000 hundredths, the Clock command gets 786,520 ticks (0xC0058) from this: 0x0058
// goes to the low word and 0x000C to the high one.
constexpr uint64_t kBiosTicksPerDay = 0x1800B0;

// Whatever is neither Shot nor Screen is written as a dump, so a new command kind needs its own
// case in Next or it lands here.
static void Write(const ScriptCommand& c) {
  std::string error;
  bool ok = true;
  if (c.What == ScriptCommand::Shot) {
    ok = WritePng(c.File, RenderScreen(), error);
  } else if (c.What == ScriptCommand::Screen) {
    std::string text = TextScreenFile();
    ok = WriteFile(c.File, text.data(), text.size(), error);
  } else {
    std::vector<uint8_t> dump = ScreenDump();
    ok = WriteFile(c.File, dump.data(), dump.size(), error);
  }
  if (!ok) throw HostError{"line " + std::to_string(c.Line) + ": " + error};
}

std::optional<ScriptCommand> ScriptPlayer::Take() {
  std::optional<ScriptCommand> c = std::move(ahead_);
  ahead_ = reader_.Next();
  return c;
}

std::optional<Input> ScriptPlayer::Next(int64_t now, int64_t until) {
  while (!Done() && time_ <= until) {
    std::optional<ScriptCommand> taken = Take();
    if (!taken) break;
    const ScriptCommand& c = *taken;
    // Only the stamp is raised to `now`; time_ stays on the script's schedule. With time_ at 5 ms
    // and `now` at 8 ms a key is stamped 8, yet a following 10 ms wait leads to 15, not 18.
    int64_t at = std::max(time_, now);
    switch (c.What) {
      case ScriptCommand::Wait:
        time_ += c.Nanoseconds;
        break;
      case ScriptCommand::Press:
      case ScriptCommand::Release:
        return Input{Input::Key,
                     pc::KeyEvent{at, c.Usage, c.What == ScriptCommand::Press, c.Character}};
      case ScriptCommand::Close:
        return Input{Input::Close, pc::KeyEvent{at, 0, false}};
      case ScriptCommand::Clock: {
        // The time of day is to read c.Hundredths now: move the time at machine time 0.
        int64_t day = 8'640'000;
        // The remainder keeps the sign of the dividend: one second past midnight (100) asked for
        // at machine time 2 s (200) gives -100, which the next line wraps to 8,639,900.
        int64_t start = (int64_t(c.Hundredths) - at / 10'000'000) % day;
        pc::SetStartTimeOfDay(uint32_t(start < 0 ? start + day : start));
        // The BIOS tick count goes along, as DOS's TIME command sets it.
        uint32_t ticks = uint32_t(uint64_t(c.Hundredths) * kBiosTicksPerDay / day);
        pc::PokeWord(0x40, 0x6C, uint16_t(ticks));
        pc::PokeWord(0x40, 0x6E, uint16_t(ticks >> 16));
        break;
      }
      default:
        Write(c);
    }
  }
  return std::nullopt;
}

}  // namespace host
