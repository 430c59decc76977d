// The signals that end a program from outside (SIGINT, SIGTERM, SIGHUP): noted when they
// come, and acted on at the host's next wait, where the program is ended through the
// runtime's halt path (its exit procedures run) after it has kept unsaved work. Ending signals
// that come while it ends are noted and do not cut it short. A second close request while the
// first is still unanswered ends it the same way.
#pragma once

#include "host/host.h"

namespace host {

// Installs the handlers, and ignores SIGXFSZ for the whole run. Only the first ending signal
// counts; the status is 128 + its number. A later one ends the process at once only when the
// program has not reached a wait for several seconds since the first.
void CatchEndingSignals(const ProgramInfo& info);
// Keeps the program's unsaved work (once per run; a line for each file on standard error).
// A write that blocks for more than a few seconds ends the process with a line saying the
// work was not kept.
void KeepUnsavedWorkOnce();
// The session's recorder, if any: an end from outside is recorded as a close, so that the
// recording replays to the same end.
void RecordEndingIn(class Recorder* recorder);
// 0, or the number of the ending signal that came.
int EndingSignal();
// Readable once an ending signal came, so a host's sleep can wake for it; -1 when none.
int EndingSignalFd();
// At a host's wait: when an ending signal came, ends the program (see EndFromOutside).
void CheckEndingSignal();
// Keeps the program's unsaved work (once; its line goes to standard error) and throws
// pc::CloseRequested, which the runtime takes as a halt with code 0.
[[noreturn]] void EndFromOutside();

}  // namespace host
