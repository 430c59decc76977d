// What a core knows of its program: the description the program gives every host, and its
// entry. The program's main.cpp defines both when it is built into a core (ZK_LIBRETRO_CORE)
// in place of its main.
#pragma once

#include "host/host.h"

const host::ProgramInfo& CoreProgramInfo();
int CoreProgramRun();
