// The help page F1 shows over the bare background while a level is played: title, author
// line and the three keys in force. It runs inside the keyboard interrupt, so the game stands
// still until a key is pressed.
#pragma once

// 18 characters, drawn upper-cased between parentheses on the author line.
constexpr const char* AuthorAddress = "tq@krenith.example";

void ShowHelp();
