// The DOS files device: handles on plain names in the game folder, with DOS result codes.
// The runtime's untyped files stand on it; nothing above the runtime calls it. A name is a
// bare file name: anything with a path separator or a drive is refused with "path not found",
// so a program can never reach outside its own folder. The host may lay the player's folder
// over a read-only installed one; the program sees one folder either way.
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
// A write through a handle on a write-protected disk: an installed file, or a game folder on a
// read-only mount. DOS's extended error for a write-protected disk.
constexpr uint16_t kDosWriteProtected = 19;

// Like a DOS machine with FILES=20: five handles go to the standard devices.
constexpr int kDosMaxOpenFiles = 15;

// Opens an existing file for reading and writing. A file whose owner may not write it is
// read-only to DOS and fails with 5, whoever runs the program. An installed file, or one on a
// read-only mount, opens as on a write-protected disk: it reads, and writes fail with 19.
uint16_t DosOpen(std::string_view name, int& handle);
// Creates a file, or truncates an existing one (a read-only one fails with 5).
uint16_t DosCreate(std::string_view name, int& handle);
// Reads up to `count` bytes at the file position; `done` tells how many came (fewer at the end).
uint16_t DosRead(int handle, void* buffer, uint16_t count, uint16_t& done);
// Writes `count` bytes at the file position; `done` tells how many went (fewer: disk full);
// 19 on a write-protected file.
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
// The folders behind the names, set by the host before the program runs. With one folder
// (`installed` empty) every name is read and written there; "" is the current folder (the
// default). With two, a name is read from `player` when that folder has it and from
// `installed` otherwise; whatever is written, created or truncated lands in `player`, and no
// installed file is ever written or removed.
void SetDosFolders(std::string player, std::string installed = "");
// A folder laid over the game folder for the names that begin with `prefix` (a level played
// on its own: "zklevel."): those names are read, written and created in `folder` only, so
// the program finds there what the host put there and nothing of the same kind beneath it,
// and the player's own files of that kind are never touched. Every other name is as before.
// An empty folder lifts the overlay.
void SetDosOverlay(std::string folder, std::string prefix);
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
