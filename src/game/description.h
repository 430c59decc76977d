// What the game tells a host about itself beyond its name and words: its pad table, the keys
// a page takes for it, and the legend and buttons of its page. main.cpp hands them over in its
// ProgramInfo; the tests' pad probe stands in for the game with the same table.
#pragma once

#include <span>

#include "host/host.h"

extern const std::span<const host::PadBinding> GamePads;
extern const char* const GamePadHelp;
extern const host::PageKeyPolicy GamePageKeys;
extern const host::PageControls GamePage;
