// The two ways a host ends a run early: the script used up while the program still waits,
// and a host that cannot go on. HostMain turns each into the process's status.
#pragma once

#include <string>

namespace host {

// Thrown through the program by a headless Wait once the script is used up while the
// program still waits. Deliberately no std::exception: nothing in the program may catch it;
// HostMain turns it into status 124.
struct ScriptEnded {};

// A host could not go on (a file the script names cannot be written, no display): HostMain
// prints the message and the process ends with status 1.
struct HostError {
  std::string Message;
};

}  // namespace host
