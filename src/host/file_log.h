// What a run did with its files, as the host sees it through the DOS device: a recording
// notes a hash of every file the program read, a replay says on standard error which file
// differs from the recorded run's, and the last file that ran out before its end is kept
// for the message after a read error.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/script.h"
#include "pc/dos.h"

namespace host {

class Recorder;

class FileLog : public pc::DosFileWatch {
 public:
  FileLog(const char* program, Recorder* recorder, std::vector<FileHash> expected);
  ~FileLog() override;
  void Opened(int handle, std::string_view name, const std::string& path) override;
  void ReadShort(int handle) override;
  // The DOS name and host path of the last file a read ran out in; empty when none did.
  const std::string& ShortName() const { return shortName_; }
  const std::string& ShortPath() const { return shortPath_; }
  // What to add when the file `name` (any case) differs in a replay: the level --level plays,
  // in a replay without --level, says to add it.
  void HintWhenDiffers(std::string name, std::string hint) {
    hintName_ = std::move(name), hint_ = std::move(hint);
  }

 private:
  const char* program_;
  Recorder* recorder_;
  std::map<std::string, std::set<std::string>> expected_;  // name: the hashes it was read with
  std::map<std::string, std::string> recorded_;           // name: the hash last noted
  std::set<std::string> reported_;
  std::map<int, std::pair<std::string, std::string>> open_;  // handle: name, path
  std::string shortName_, shortPath_;
  std::string hintName_, hint_;
};

}  // namespace host
