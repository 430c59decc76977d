// One level played on its own (zkgame --level FILE): the file is copied as zklevel.1 into a
// folder of its own, laid over the game folder for every level name, so the game finds that
// level and no other and ends at its congratulations; the player's levels are never read or
// written, and everything else (pictures, settings, screenshots) stays the player's.
#pragma once

#include <string>

namespace host {

class LevelOverlay {
 public:
  // Copies `file` (any name) into a new folder under the system's temporary folder and lays
  // that folder over the game folder. Throws a HostError with a one-line message when the
  // file cannot be read or the folder made.
  explicit LevelOverlay(const std::string& file);
  // Lifts the overlay and removes its folder.
  ~LevelOverlay();
  LevelOverlay(const LevelOverlay&) = delete;
  LevelOverlay& operator=(const LevelOverlay&) = delete;

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace host
