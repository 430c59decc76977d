// A window whose display goes away (the X server crashed, the session logged out) ends as a
// hang-up ends it, not as the display library's default would end the process: the host's
// entry says what that ending is, the window host installs the catch once its display is open.
#pragma once

#include <functional>
#include <string>

namespace host {

// What ends the run when the display went away, called with the display's name (":1"); it
// must not return. Empty: the process ends with status 129 and a line naming the display.
void OnDisplayLost(std::function<void(const std::string&)> end);
// Runs that ending (the window's catch calls it).
[[noreturn]] void EndForLostDisplay(const std::string& display);
// Installs the catch on every X connection of the process (SDL's and the window's own), once
// SDL's video has started. Nothing where the window is not on X.
void CatchLostDisplay();

}  // namespace host
