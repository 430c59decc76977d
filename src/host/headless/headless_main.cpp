// The host entry of a build without a live front end (no SDL2): headless runs only; a run that
// asks for the window is told so.
#include "host/headless/headless.h"
#include "host/live_host.h"

namespace host {

void AllowInvisibleDisplay() {}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  HeadlessHost headless;
  return HostMainWith(argc, argv, info, run, nullptr, headless);
}

}  // namespace host
