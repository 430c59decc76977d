// Writing a level or the settings file so that it is never left half written: the bytes are
// gathered in memory and handed whole to the machine's replace-a-file service, which puts
// them in place of the old file in one step. One file is written at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts writing `name`: 0, or the DOS code of why it cannot be written (an existing file
// that is read-only gives 5, as creating it over the old one would have).
uint16_t BeginSafeWrite(const std::string& name);
// Appends bytes to what is to be written.
void SafeWrite(const void* bytes, uint16_t count);
// Puts the bytes in place of the old file: 0, or 101 when the disk had no room for them
// (full, or a size limit), 19 when it lies in the installed data folder (write-protected), 5
// when the file cannot be replaced otherwise; the old file then stays as it was.
uint16_t FinishSafeWrite();

// The bytes the last FinishSafeWrite put in place (empty when it failed).
const std::vector<uint8_t>& LastSafeWrite();

// Keeps `bytes` for the user in a rescue file beside `name`: "<name>.save", or, when that is
// taken (an earlier rescue nobody recovered yet), "<name>.2.save", "<name>.3.save", ... never
// replacing one. Returns the line saying which file holds `what`, or why it could not be kept.
std::string KeepInRescueFile(const std::string& name, const std::vector<uint8_t>& bytes,
                             const std::string& what);
// Whether a file name is a rescue file of `name` as KeepInRescueFile makes them.
bool IsRescueFileOf(const std::string& file, const std::string& name);
