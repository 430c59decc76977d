// The DOS files device: handles on plain names in the current directory, with DOS result
// codes. The runtime's untyped files stand on it; nothing above the runtime calls it.
// A name is a bare file name: anything with a path separator or a drive is refused with
// "path not found", so a program can never reach outside its own folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Result codes as DOS gives them.
constexpr uint16_t kDosOk = 0;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;

// Like a DOS machine with FILES=20: five handles go to the standard devices.
constexpr int kDosMaxOpenFiles = 15;

// Opens an existing file for reading and writing. A file whose owner may not write it is
// read-only to DOS and fails with 5, whoever runs the program.
uint16_t DosOpen(std::string_view name, int& handle);
// Creates a file, or truncates an existing one (a read-only one fails with 5).
uint16_t DosCreate(std::string_view name, int& handle);
// Reads up to `count` bytes at the file position; `done` tells how many came (fewer at the end).
uint16_t DosRead(int handle, void* buffer, uint16_t count, uint16_t& done);
// Writes `count` bytes at the file position; `done` tells how many went (fewer: disk full).
uint16_t DosWrite(int handle, const void* buffer, uint16_t count, uint16_t& done);
// Moves the file position to an absolute byte offset (past the end is allowed, as on DOS).
uint16_t DosSeek(int handle, uint32_t position);
uint16_t DosTell(int handle, uint32_t& position);
uint16_t DosFileSize(int handle, uint32_t& size);
uint16_t DosClose(int handle);
// The host path behind a DOS name: where a read of it opens the file, and where a write,
// create or replace of it lands. Other code that must reach a program's file on the host
// (replacing a saved file whole, removing a scratch file) goes through these, never the bare name.
std::string DosReadPath(std::string_view name);
std::string DosWritePath(std::string_view name);
// Told of every existing file a program opens, and of each read that found fewer bytes than
// it asked for: the host notes what a session read, and which file ran out before its end.
struct DosFileWatch {
  virtual ~DosFileWatch() = default;
  virtual void Opened(int handle, std::string_view name, const std::string& path) = 0;
  virtual void ReadShort(int handle) = 0;
};
void WatchDosFiles(DosFileWatch* watch);  // nullptr: none
// Closes every handle still open (a new machine, or the end of a program).
void ResetDosFiles();
int DosOpenFileCount();

}  // namespace pc
