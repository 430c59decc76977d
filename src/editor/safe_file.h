// Writing a level or the settings file so that it is never left half written: the bytes go
// to a scratch file beside it, which replaces the old file only once it is complete. One
// file is written at a time.
#pragma once

#include <cstdint>
#include <string>

// Name of the scratch file that stands in for `name` while it is written.
std::string ScratchName(const std::string& name);
// Starts writing `name`: 0, or the DOS code of why it cannot be written (an existing file
// that is read-only gives 5, as creating it over the old one would have).
uint16_t BeginSafeWrite(const std::string& name);
// Appends bytes; a failed write removes the scratch file and ends the program with the
// run-time error of the write, leaving the old file untouched.
void SafeWrite(const void* bytes, uint16_t count);
// Closes the scratch file and puts it in place of the old one: 0, or 5 when it cannot
// replace it (the old file stays as it was).
uint16_t FinishSafeWrite();
