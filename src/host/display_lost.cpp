// The ending of display_lost.h that the host's entry gives, kept for the window's catch, which
// is called by the display library with nothing but the broken connection.
#include "host/display_lost.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace host {

namespace {
std::function<void(const std::string&)> g_end;
}  // namespace

void OnDisplayLost(std::function<void(const std::string&)> end) { g_end = std::move(end); }

void EndForLostDisplay(const std::string& display) {
  if (g_end) g_end(display);
  std::fprintf(stderr, "the display %s went away\n", display.c_str());
  std::fflush(stderr);
  _exit(129);
}

}  // namespace host
