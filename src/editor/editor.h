// The level editor's main flow: start-up, the loop that redraws the field whenever no key is
// waiting, the whole key map, the save question and the play-test. Its state is in
// edit_state.h; the level being edited is the game core's state.
#pragma once

// The line the editor ends with when it quits ("Level Editor v1.0 (22 Feb. 1999)").
extern const char* const TitleLine;

// The program's main block; ends only through FatalExit.
[[noreturn]] void RunEditor();
// One enemy at (0, 0), untitled, not modified; the level settings stay as they are.
void NewLevel();
// Reads one key and carries out its action.
void HandleEditorKey();
// "SAVE LEVEL?" when the level is modified; false when the user cancels with Esc.
bool AskSaveLevel();
// Plays the level through the scratch file zklevel.0 and reads it back.
void PlayTest();
