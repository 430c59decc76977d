// A whole file read with plain POSIX calls, for the host's own small files (settings, a level
// played on its own, the files a recording notes). No streams: in the page's module the C++
// streams would bring their locale machinery with them, tens of KB of code nobody runs.
#pragma once

#include <string>
#include <vector>

namespace host {

// Appends the file's bytes to `bytes`; 0, or the errno that stopped the read (EISDIR for a
// folder). Links are followed.
int ReadWholeFile(const std::string& path, std::vector<char>& bytes);

}  // namespace host
