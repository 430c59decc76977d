// Exit handling: puts the machine back (timer, vectors 09h and 1Ch, every picture) however a
// program ends and reports run-time errors on the text screen. The programs' one way to stop
// with a message, FatalExit, is in fatal.h.
#pragma once

#include "machine/runtime.h"
#include "pc/pc.h"

extern pc::InterruptHandler SavedKeyboardVector;  // vector 09h as found at set-up
extern pc::InterruptHandler SavedTickVector;      // vector 1Ch as found at set-up
extern ExitProcedure SavedExitProc;               // exit procedure before ExitHandler

// The exit procedure: called by the runtime at every program end, never by the programs.
void ExitHandler();
// The first steps of set-up: save vectors 09h and 1Ch and the current exit procedure, then
// make ExitHandler the exit procedure.
void InstallExitHandler();
