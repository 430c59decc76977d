// One level played on its own (--level FILE): the file is copied, under the name the program
// gives its first level, into a folder of its own laid over the game folder for every name of
// a level, so the program finds that level and no other; the player's levels are never read
// or written, and everything else (pictures, settings, screenshots) stays the player's.
#pragma once

#include <string>

namespace host {

class LevelOverlay {
 public:
  // Copies `file` (any name) as `levelName` into a new folder under the system's temporary
  // folder and lays that folder over the game folder for the names beginning with `prefix`.
  // Throws a HostError with a one-line message when the file cannot be read or the folder made.
  LevelOverlay(const std::string& file, const std::string& levelName, const std::string& prefix);
  // Lifts the overlay and removes its folder.
  ~LevelOverlay();
  LevelOverlay(const LevelOverlay&) = delete;
  LevelOverlay& operator=(const LevelOverlay&) = delete;

  const std::string& Folder() const { return folder_; }

 private:
  void Remove();
  std::string folder_, levelName_;
};

}  // namespace host
