// Machine time and the scheduler: time passes only while the program waits, in steps from
// one event (timer tick, typematic repeat, stamped host input) to the next, and everything
// that falls due is delivered at the step that reaches it. The host link lives here.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/pc.h"

namespace pc {

constexpr int64_t kForever = INT64_MAX;

struct ClockState {
  int64_t Now = 0;
  HostLink* Host = nullptr;
  uint32_t StartHundredths = 0;  // time of day at machine time 0
  int64_t DelayEnd = -1;         // the end of the BIOS wait under way, -1 for none
};
extern ClockState g_clock;

// One step of machine time towards `limit`: up to the next tick, repeat or input, whichever
// comes first. Returns at `limit` at the latest.
void StepTime(int64_t limit);
// Lets machine time pass to the next event of any kind (tick, repeat or input).
void WaitForEvent();
void ResetClock();

// The side of run.h the machine's waits see. Whether the program runs on its own stack under
// RunUntil (then input comes from what was handed in, and the frame point returns to the
// front end); otherwise the attached HostLink is asked.
bool ProgramActive();
// The first key handed in that reaches the keyboard by `until` and by the run's deadline;
// nothing when `until` is within the deadline and no key comes by then. A wait past the
// deadline returns to the front end and goes on in its next run.
std::optional<KeyEvent> TakeInput(int64_t until);
void ProgramFramePoint();

}  // namespace pc
