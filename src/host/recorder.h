// The recorder: writes the input a session received, stamped with machine time, as a
// headless script, so a replay of it gives the very same run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/pc.h"

namespace host {

// Writes the stamped input a session received as a headless script: the time of day at
// start, then for each input the wait since the one before and the key's line. The waits
// are exact, so the script replays the session to the nanosecond.
class Recorder {
 public:
  ~Recorder();
  // Opens the recording; refused (with the reason in `error`) for the game's own files and
  // for anything but a regular file or a new name, without ever blocking on a pipe.
  bool Open(const std::string& path, uint32_t startTimeOfDay, std::string& error,
            const char* const* ownFiles = nullptr);
  bool IsOpen() const { return file_ != nullptr; }
  // Each throws HostError when the recording cannot be written or flushed.
  void Key(const pc::KeyEvent& event);
  void Close(int64_t time);
  // The program opened `name` holding what `hash` says: a note a replay checks the file against.
  void FileRead(const std::string& name, const std::string& hash);
  // The program ended at machine time `time`: the last wait takes the replay there, and the
  // file is closed. False with the reason when the recording (then or before) failed.
  bool End(int64_t time, std::string& error);

 private:
  bool Put(const std::string& line);
  void PutOrEnd(const std::string& line);
  void WaitTo(int64_t time);
  FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;  // why the recording could not be written, once it failed
  int64_t last_ = 0;
};

// Why `path` may not take a recording ("" when it may): a game file, or no regular file.
// `ownFiles` as the program's description names them.
std::string RecordingRefused(const std::string& path, const char* const* ownFiles);

}  // namespace host
