// One level played on its own (--level FILE): the file is read once, up front, checked as the
// program's reader would take it, and copied under the name the program gives its first level
// into a folder of its own laid over the game folder for every name of a level, so the program
// finds that level and no other; the player's levels are never read or written, and
// everything else (pictures, settings, screenshots) stays the player's.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The largest file --level reads: far more than any level the editor makes (12 bytes an enemy).
constexpr size_t kLevelFileCap = size_t(1) << 20;

// A level file a player names, read once: only a regular file, opened without waiting for a
// writer on a pipe or a device, at most kLevelFileCap bytes. "" when read, else why not, in
// words that follow the file's name ("it is a pipe, not a level file").
std::string ReadLevelFile(const std::string& file, std::string& bytes);

class LevelOverlay {
 public:
  // Reads `file` (any name; only a regular file, never waiting on a pipe or a device, at most
  // kLevelFileCap bytes), asks `problem` (may be null) whether the program's reader takes its
  // bytes, copies it as `levelName` into a new folder named `owner`-level-XXXXXX under the
  // system's temporary folder, held locked while this run lasts, and lays that folder over the
  // game folder for the names beginning with `prefix`. Throws a HostError with a one-line
  // message naming `file` when the file is refused or the folder cannot be made.
  LevelOverlay(const std::string& file, const std::string& levelName, const std::string& prefix,
               const std::string& owner, std::string (*problem)(const std::string& bytes));
  // Lifts the overlay and removes its folder.
  ~LevelOverlay();
  LevelOverlay(const LevelOverlay&) = delete;
  LevelOverlay& operator=(const LevelOverlay&) = delete;

  const std::string& Folder() const { return folder_; }

 private:
  void Remove();
  std::string folder_, levelName_;
  int lock_ = -1;  // the folder, locked: a start finds it held, so not left by a run that died
};

// Removes the folders of levels played alone that runs of `owner` left when they were killed
// (no run holds them any more), in the system's temporary folder.
void TidyLevelOverlays(const std::string& owner);

}  // namespace host
