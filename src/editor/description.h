// What the editor tells a host about itself beyond its name and words: its pad table, the
// keys a page takes for it, and the legend and buttons of its page. main.cpp hands them over
// in its ProgramInfo; the tests' pad probe stands in for the editor with the same table.
#pragma once

#include <span>

#include "host/host.h"

extern const std::span<const host::PadBinding> EditorPads;
extern const char* const EditorPadHelp;
extern const host::PageKeyPolicy EditorPageKeys;
extern const host::PageControls EditorPage;
