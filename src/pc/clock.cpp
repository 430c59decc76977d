// Machine time: a plain nanosecond counter moved forward by waits. Each step asks the host
// for input only up to the next internal event, so ticks, repeats and host keys are handled
// in the order of their due times, and delivered at once when interrupts allow it.
#include "pc/clock.h"

#include <algorithm>

#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace pc {

ClockState g_clock;

void StepTime(int64_t limit) {
  int64_t target = std::min({limit, TimerNextDue(), KeyboardNextRepeat()});
  if (target < g_clock.Now) target = g_clock.Now;
  std::optional<KeyEvent> input;
  if (ProgramActive())
    input = TakeInput(target);
  else if (g_clock.Host != nullptr)
    input = g_clock.Host->Wait(g_clock.Now, target);
  if (input) {
    g_clock.Now = std::clamp(input->time, g_clock.Now, target);
    KeyboardHostKey(*input);
  } else {
    g_clock.Now = target;
  }
  TimerAdvance(g_clock.Now);
  KeyboardAdvance(g_clock.Now);
  DeliverPending();
}

void WaitForEvent() { StepTime(kForever); }

void ResetClock() { g_clock.Now = 0, g_clock.DelayEnd = -1; }

int64_t Now() { return g_clock.Now; }

void Delay(int64_t nanoseconds) {
  DeliverPending();
  if (nanoseconds <= 0) return;
  const int64_t until = g_clock.Now + nanoseconds;
  // The wait's end stays known while it runs, also when a host ends the run inside it.
  struct Under {
    int64_t Outer = g_clock.DelayEnd;
    ~Under() { g_clock.DelayEnd = Outer; }
  } under;
  g_clock.DelayEnd = until;
  while (g_clock.Now < until) StepTime(until);
}

int64_t ProgramResumes() {
  if (g_clock.DelayEnd < 0) return g_clock.Now;
  int64_t at = g_clock.DelayEnd;
  if (!BiosOwnsVector(0x08) || !BiosOwnsVector(0x1C)) at = std::min(at, TimerNextDue());
  if (!BiosOwnsVector(0x09)) at = std::min(at, KeyboardNextRepeat());
  return std::max(at, g_clock.Now);
}

uint32_t TimeOfDayHundredths() {
  constexpr int64_t kDay = 8640000;
  return uint32_t((g_clock.StartHundredths + g_clock.Now / 10000000) % kDay);
}

void FramePoint() {
  NoteScreenWrite();  // a finished frame was just copied to video memory
  DeliverPending();
  if (ProgramActive())
    ProgramFramePoint();
  else if (g_clock.Host != nullptr)
    g_clock.Host->Present();
  // With interrupts off nothing could end a wait for delivery: just show the frame.
  if (CanDeliver()) {
    while (!g_interrupts.DeliveredSinceFrame) WaitForEvent();
  }
  g_interrupts.DeliveredSinceFrame = false;
}

void AttachHost(HostLink* host) { g_clock.Host = host; }
HostLink* AttachedHost() { return g_clock.Host; }

}  // namespace pc
