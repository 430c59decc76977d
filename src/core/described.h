// What both programs tell the host about the game folder they share: the pictures that mark
// it, what --help says of it, and the words of the message that a picture cannot be loaded.
// Each program's main puts these into the description it hands the host entry.
#pragma once

#include <cstdint>

// The level the editor's play-test writes and plays: the editor's scratch file, not one of the
// player's levels (a page keeps it to the tab that wrote it).
constexpr uint16_t ScratchLevelNumber = 0;

extern const char* const GameFolderPictures[];  // null-terminated
extern const char* const GameOwnFiles[];        // the pictures, levels and settings, as patterns
extern const char* const GameFolderHelp;
extern const char* const GameFolderHolds;
extern const char* const GameSettingsFile;
extern const char* const CantLoadWords;
