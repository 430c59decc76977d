// The signals that end a program from outside (SIGINT, SIGTERM, SIGHUP): noted when they
// come, and acted on at the host's next wait, where the program is ended through the
// runtime's halt path (its exit procedures run) after it has kept unsaved work. Ending
// signals that come while it ends are noted and do not cut it short. A second close request
// while the first is still unanswered ends it the same way, and a display that went away ends
// it as a hang-up would, at once. The program's description is passed in where it is needed;
// nothing of it is kept here.
#pragma once

#include <functional>
#include <string>

#include "host/host.h"

namespace host {

// Installs the handlers, and ignores SIGXFSZ for the whole run. Only the first ending signal
// counts; the status is 128 + its number. A later one ends the process at once only when the
// program has not reached a wait for several seconds since the first.
void CatchEndingSignals();
// Keeps the program's unsaved work (once per run; a line for each file on standard error).
// A write that blocks for more than a few seconds ends the process with a line saying the
// work was not kept.
void KeepUnsavedWorkOnce(const ProgramInfo& info);
// The window's display went away (`display`: its name, ":1"): nothing may touch it again, so
// the run ends here and now as a hang-up ends it, status 129 (or the ending signal's that came
// first): the unsaved work kept, the recording written, and one line saying both.
[[noreturn]] void EndWithoutDisplay(const ProgramInfo& info, const std::string& display);
// The session's recorder, if any: an end from outside is recorded as a close, so that the
// recording replays to the same end.
void RecordEndingIn(class Recorder* recorder);
// 0, or the number of the ending signal that came.
int EndingSignal();
// Readable once an ending signal came, so a host's sleep can wake for it; -1 when none.
int EndingSignalFd();
// At a host's wait: when an ending signal came, ends the program (see EndFromOutside).
void CheckEndingSignal();
// What keeps the program's unsaved work when it is ended from outside (the host's entry gives
// it, with the program's description; empty: nothing).
void KeepWorkWhenEnded(std::function<void()> keep);
// Keeps the unsaved work (once), records the end and throws pc::CloseRequested, which the
// runtime takes as a halt with code 0.
[[noreturn]] void EndFromOutside();

}  // namespace host
