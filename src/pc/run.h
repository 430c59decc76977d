// The machine run to a deadline: the one call through which a front end drives a program.
// The program runs on a stack of its own; RunUntil lets it run until a machine time, its next
// frame point or its end, and returns why. Input is handed in between runs, stamped with the
// machine time it reaches the keyboard, so a run is a function of the stamped input alone,
// however the front end cuts the time into runs. See docs/architecture.md.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

enum class RunStop {
  Frame,     // the program reached a frame point: a finished picture is in video memory
  Deadline,  // machine time reached the deadline (the program waits past it)
  Ended,     // the program returned; its exit code is in the result
};
struct RunResult {
  RunStop Why = RunStop::Deadline;
  int ExitCode = 0;  // with Ended
  // With Deadline: the earliest machine time at which the program's own code runs again if
  // no key comes (see ProgramResumes); until then only the BIOS's handlers would run, so a
  // live front end may sleep that long and catch up when it wakes.
  int64_t Resumes = 0;
  // With Deadline: the end of the step of machine time the program waits in. A key handed
  // in stamped by then is taken within that step, so a live front end that finds the machine
  // behind its clock may stamp a key that came meanwhile no later than this.
  int64_t StepEnd = 0;
};

// Puts `program` on a stack of its own, not yet running; the first RunUntil starts it. The
// machine stays as it is (ResetMachine first for a fresh one). One program at a time.
void StartProgram(int (*program)());
// Runs the program until machine time `deadline`, its next frame point or its end, whichever
// comes first. A wait that reaches the deadline stops there, before the program's code at the
// deadline runs, so what the front end does at that time (a key, a screenshot) comes first. Control comes back here on the front end's own stack; an exception the program
// lets out (none of the runtime's halts, which end on the program's stack) is thrown again
// here, after the program's stack has unwound. Only while a program is started and has not
// ended.
RunResult RunUntil(int64_t deadline);
// Whether a program is started and has not ended (nor been stopped).
bool ProgramRunning();

// Hands the keyboard a key at machine time `event.time`: not before the machine time the
// program stands at, nor before a key handed earlier (the time is moved up to the later of
// those). Returns the time the key reaches the keyboard at, which a recording keeps: a key
// handed with it replays exactly. A key due after the next run's deadline waits for a later run.
int64_t HandKey(KeyEvent event);
// The program's next wait ends it as a close (CloseRequested, which the runtime takes as a
// halt with code 0, so its exit procedures run), on the program's own stack.
void RequestClose();
// Ends a program that has not ended: its stack unwinds (no exit procedures run) and its input
// is dropped. Nothing when none runs. Also what a program left running at exit gets.
void StopProgram();

}  // namespace pc
