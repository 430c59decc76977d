// The file log of file_log.h. A file is hashed when it is opened, before the program reads
// it; a recording notes a name again only when its contents changed (a level the editor saved
// and opens again), so the notes stay short however often the pictures are loaded.
#include "host/file_log.h"

#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "host/recorder.h"
#include "files/replace_file.h"

namespace host {

// "fnv1a64:" and sixteen hex digits over the file's bytes; empty when it cannot be read.
static std::string HashFile(const std::string& path) {
  std::string bytes;
  if (files::ReadWholeFile(path, bytes) != 0) return "";
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : bytes) h = (h ^ uint8_t(c)) * 0x100000001b3ull;
  char text[40];
  std::snprintf(text, sizeof text, "fnv1a64:%016" PRIx64, h);
  return text;
}

FileLog::FileLog(const char* program, Recorder* recorder, std::vector<FileHash> expected)
    : program_(program), recorder_(recorder) {
  for (FileHash& f : expected) expected_[f.Name].insert(f.Hash);
  pc::WatchDosFiles(this);
}

FileLog::~FileLog() { pc::WatchDosFiles(nullptr); }

void FileLog::Opened(int handle, std::string_view dosName, const std::string& path) {
  std::string name(dosName);
  open_[handle] = {name, path};
  if (!recorder_ && expected_.empty()) return;
  std::string hash = HashFile(path);
  if (recorder_ && recorder_->IsOpen() && recorded_[name] != hash) {
    recorded_[name] = hash;
    recorder_->FileRead(name, hash);
  }
  // A recording without notes (made before they were kept) is not checked.
  if (expected_.empty() || reported_.count(name)) return;
  auto it = expected_.find(name);
  if (it == expected_.end()) {
    std::fprintf(stderr, "%s: %s was not read in the recorded run; the replay may go another way\n",
                 program_, name.c_str());
  } else if (!it->second.count(hash)) {
    bool hinted = !hintName_.empty() && strcasecmp(name.c_str(), hintName_.c_str()) == 0;
    std::fprintf(stderr,
                 "%s: %s differs from the file the recording was made with%s; the replay may "
                 "go another way\n",
                 program_, name.c_str(), hinted ? ("; " + hint_).c_str() : "");
  } else {
    return;
  }
  std::fflush(stderr);
  reported_.insert(name);
}

void FileLog::ReadShort(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return;
  shortName_ = it->second.first;
  shortPath_ = it->second.second;
}

}  // namespace host
