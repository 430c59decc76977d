// Level files by number: the writer of the format the game reads, and the two text-mode
// forms that open (F5) and save (F6) the level being edited.
#pragma once

#include <cstdint>

// Writes LevelSettings and every enemy from the head along Next to zklevel.<n>: 0 written,
// 3 the file could not be created (the old file is then left as it was).
uint16_t WriteLevel(uint16_t n);
void OpenLevelForm();
void SaveLevelForm();
