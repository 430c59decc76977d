// The line on standard error that helps beside a program's own last words: the program's
// texts stay as they are on the text screen and standard output, and the host, which sees
// the screen and the files, adds where it looked and what to do.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace host {

class FileLog;

// The helpful line (without its line end) for a run that ended with `screen` on the text
// screen, or empty when there is nothing to add.
std::string HelpfulLine(const ProgramInfo& program, const std::vector<std::string>& screen,
                        const FileLog& files);

}  // namespace host
