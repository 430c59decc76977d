// The window's own keys, which never reach the program: fullscreen, the two screenshot keys and
// a Pause for keyboards that have none. Named once here for the window and for --help.
#pragma once

#include <cstdint>

namespace host {

constexpr uint16_t kUsagePause = 72;           // the Pause key, sent as its E1 sequence
constexpr uint16_t kUsagePauseHotkey = 19;     // P, with Alt
constexpr uint16_t kUsageScreenshotKey = 69;   // F12, beside Print Screen

// Lines for --help.
inline const char* HotkeyHelp() {
  return "Window keys (never passed to the program):\n"
         "  Alt+Enter          fullscreen on and off\n"
         "  Print Screen, F12  save a numbered PNG screenshot in the game folder\n"
         "  Alt+P              press Pause (for keyboards without a Pause key)\n";
}

}  // namespace host
