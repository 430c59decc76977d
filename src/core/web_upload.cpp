// The page asks the program's own readers whether a file it is given (an upload, a link) can
// be used before it lays the file into the game folder, reads and writes level links with the
// formats' own codec, and learns what a file in the folder is, so that no part of a file's
// format or name is written in the page's JavaScript. Built into the browser pages only.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "core/described.h"
#include "core/upload_check.h"
#include "formats/level_file.h"
#include "formats/level_link.h"
#include "formats/settings_file.h"
#include "host/page_description.h"

namespace {

std::vector<uint8_t> g_linkBytes;

}  // namespace

// "" when the file can be used, otherwise the reason in one line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_check_upload(const char* name,
                                                                const uint8_t* bytes, int size) {
  static std::string answer;
  answer = CheckUpload(name, bytes, size > 0 ? size_t(size) : 0);
  return answer.c_str();
}

// What the file `name` of `size` bytes is to the programs, as JSON: {"kind": "level", "number",
// "enemies" (null when the size is no level's), "players" (false for the editor's play-test
// scratch level)}, {"kind": "settings"} or {"kind": "other"}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_file_facts(const char* name, double size) {
  static std::string answer;
  if (SettingsFileName == name) {
    answer = "{\"kind\":\"settings\"}";
  } else if (std::optional<uint16_t> number = LevelNumberOfName(name)) {
    const LevelShape shape = ShapeOfLevel(size > 0 ? uint64_t(size) : 0);
    answer = "{\"kind\":\"level\",\"number\":" + std::to_string(*number) + ",\"enemies\":" +
             (shape.Readable() ? std::to_string(shape.Enemies) : std::string("null")) +
             ",\"players\":" + (*number != ScratchLevelNumber ? "true" : "false") + "}";
  } else {
    answer = "{\"kind\":\"other\"}";
  }
  return answer.c_str();
}

// How many enemies a file of `size` bytes holds as a level, -1 when no level has that size.
extern "C" EMSCRIPTEN_KEEPALIVE double zk_web_level_enemies(double size) {
  const LevelShape shape = ShapeOfLevel(size > 0 ? uint64_t(size) : 0);
  return shape.Readable() ? double(shape.Enemies) : -1;
}

// The fragment of a level link, "level=...&n=<number>".
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_level_link(const uint8_t* bytes, int size,
                                                             int number) {
  static std::string answer;
  answer = LevelLinkFragment(bytes, size > 0 ? size_t(size) : 0, uint16_t(number));
  return answer.c_str();
}

// The level an address's fragment carries, as JSON: null when it has none, {"problem"} when
// it cannot be read, else {"number", "name", "size"}, the bytes then at zk_web_link_bytes().
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_read_level_link(const char* fragment) {
  static std::string answer;
  LevelLink link = ReadLevelLink(fragment);
  g_linkBytes = std::move(link.Bytes);
  if (!link.Present)
    answer = "null";
  else if (!link.Problem.empty())
    answer = "{\"problem\":" + host::JsonQuoted(link.Problem) + "}";
  else
    answer = "{\"number\":" + std::to_string(link.Number) + ",\"name\":" +
             host::JsonQuoted(LevelFileName(link.Number)) + ",\"size\":" + std::to_string(g_linkBytes.size()) + "}";
  return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* zk_web_link_bytes() { return g_linkBytes.data(); }
#endif
