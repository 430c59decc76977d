// Exit handling. ExitHandler runs at every program end, whatever caused it, and puts the
// machine back as set-up found it; a run-time error is reported on the text screen in
// decimal, and the process ends with 0 or 255.
#include "machine/exit.h"

#include "machine/console.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"

pc::InterruptHandler SavedKeyboardVector = nullptr;
pc::InterruptHandler SavedTickVector = nullptr;
ExitProcedure SavedExitProc = nullptr;

void ExitHandler() {
  ResetTimerRate();
  // The saved vectors go back whether or not the program's own handlers are in place.
  SetIntVec(0x1C, SavedTickVector);
  SetIntVec(0x09, SavedKeyboardVector);
  FreeAllImages();
  if (ExitCode != 0 && ErrorAddr.Set) {
    SetVideoMode(3);
    Write("Run-time error ");
    WriteInt(int16_t(ExitCode));
    Write(" at ");
    WriteInt(ErrorAddr.Segment);
    Write(":");
    WriteInt(ErrorAddr.Offset);
    WriteLn();
  }
  ExitProc = SavedExitProc;
  // Halting again clears the error address, so the runtime adds no report of its own.
  Halt(ExitCode != 0 ? 255 : 0);
}

void InstallExitHandler() {
  GetIntVec(0x09, SavedKeyboardVector);
  GetIntVec(0x1C, SavedTickVector);
  // Installing twice must not make the handler its own successor.
  if (ExitProc != ExitHandler) SavedExitProc = ExitProc;
  ExitProc = ExitHandler;
}
