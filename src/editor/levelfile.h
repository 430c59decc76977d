// Level files by number: the writer of the format the game reads, and the two text-mode
// forms that open (F5) and save (F6) the level being edited.
#pragma once

#include <cstdint>
#include <string>

// Writes LevelSettings and every enemy from the head along Next to zklevel.<n>: 0 written,
// 3 the file could not be created (the old file is then left as it was).
uint16_t WriteLevel(uint16_t n);
void OpenLevelForm();
// When the editor is ended from outside (a signal, a second close while the first is not
// answered) with the level modified: the level as the save form would write it, to
// zklevel.<n>.save beside the levels (zklevel.<n>.2.save and on when that is taken), a name
// the game never reads. Returns the line that tells the user where it went (or why it could
// not go), empty when nothing was modified.
std::string WriteUnsavedLevel();
void SaveLevelForm();
