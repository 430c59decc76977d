// Whether a program the tests drive from outside (xvfb-run, xdotool, ImageMagick's import) is
// installed: an executable file of that name in one of the folders of PATH, as the shell
// would find it. A test that needs one skips with a reason when it is missing.
// Header-only and free of GoogleTest and the project's layers.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

inline bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= folders.size();) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > at ? folders.substr(at, end - at) : ".";
    const std::string file = folder + "/" + program;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
      return true;
    at = end + 1;
  }
  return false;
}

}  // namespace testsupport
