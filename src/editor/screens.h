// The editor's two graphic screens: the editing field with its status line and the
// flickering marker around the selected enemy, and the help page of F1.
#pragma once

#include <cstdint>
#include <string>

// Status line, enemies and marker into ScreenBuffer; the background must be there already.
void DrawEditorScreen();
// The same with the marker in `colour`: the whole drawing of the field, also for pictures of
// a level made outside the running editor (level_picture.h).
void DrawEditorField(uint8_t colour);
// The help page straight on the visible screen; waits for one key and discards it.
void ShowEditorHelp();

// The texts of the status line, as they are drawn.
std::string PositionText();
std::string LevelText();
