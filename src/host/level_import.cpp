// The level import of level_import.h. The copy is made by name in the player's folder, as
// the program's own saves are, and created, never replaced: a level of the player's is never
// written over, also by two imports at once.
#include "host/level_import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/host_error.h"
#include "host/level_overlay.h"
#include "host/script.h"
#include "pc/dos.h"
#include "files/replace_file.h"

namespace host {

namespace {

bool Taken(const std::string& name) {
  struct stat st;
  return lstat(pc::DosReadPath(name).c_str(), &st) == 0 ||
         lstat(pc::DosWritePath(name).c_str(), &st) == 0;
}

}  // namespace

KeptLevel KeepLevel(const std::string& file, const ProgramInfo& info) {
  std::string bytes;
  // A pipe, a device or a file past any level's size is refused, never waited on.
  if (std::string why = ReadLevelFile(file, bytes); !why.empty())
    throw HostError{file + ": " + why};
  const std::string first = std::string(info.LevelNames) + "1";
  if (info.CheckFile) {
    std::string why =
        info.CheckFile(first, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The reason names the level by the name it would have had; the player knows it by its own.
    if (!why.empty()) throw HostError{file + why.substr(std::min(why.size(), first.size()))};
  }
  for (int n = 1; n <= info.LevelMost; n++) {
    const std::string name = std::string(info.LevelNames) + std::to_string(n);
    if (Taken(name)) continue;
    const std::string path = pc::DosWritePath(name);
    int err = files::CreateFileWhole(path, bytes.data(), bytes.size());
    if (err == EEXIST) continue;  // made meanwhile by another program
    if (err) throw HostError{"cannot keep " + file + " as " + path + ": " + std::strerror(err)};
    return {n, path};
  }
  throw HostError{"cannot keep " + file + ": levels 1 to " + std::to_string(info.LevelMost) +
                  " are all taken"};
}

std::deque<pc::KeyEvent> OpenLevelKeys(const ProgramInfo& info, int number) {
  std::string text = info.OpenLevelKeys;
  size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  std::deque<pc::KeyEvent> keys;
  int64_t time = 0;
  try {
    ScriptReader reader(text);
    while (std::optional<ScriptCommand> c = reader.Next()) {
      if (c->What == ScriptCommand::Wait)
        time += c->Nanoseconds;
      else if (c->What == ScriptCommand::Press || c->What == ScriptCommand::Release)
        keys.push_back({time, c->Usage, c->What == ScriptCommand::Press, c->Character});
    }
  } catch (const ScriptError& e) {
    throw HostError{std::string("the keys that open a level: ") + e.what()};
  }
  return keys;
}

}  // namespace host
