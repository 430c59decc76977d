// The folder of a level played on its own. The file is copied rather than named in place, so
// the game reads the level as it was at start, and nothing the game may write over a level
// ever reaches the player's file.
#include "host/level_overlay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/host_error.h"
#include "pc/dos.h"

namespace host {

namespace fs = std::filesystem;

LevelOverlay::LevelOverlay(const std::string& file, const std::string& levelName,
                           const std::string& prefix) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || fs::is_directory(file, ec)) {
    int err = in ? EISDIR : errno;
    throw HostError{"level " + file + ": " + std::strerror(err ? err : ENOENT)};
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw HostError{"level " + file + ": " + std::strerror(EIO)};

  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "level-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw HostError{"cannot make a folder for the level in " + base.string() + ": " +
                    std::strerror(errno)};
  folder_ = pattern;
  std::ofstream out(fs::path(folder_) / levelName, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    int err = errno;
    fs::remove_all(folder_, ec);
    throw HostError{"cannot copy the level into " + folder_ + ": " + std::strerror(err ? err : EIO)};
  }
  pc::SetDosOverlay(folder_, prefix);
}

LevelOverlay::~LevelOverlay() {
  pc::SetDosOverlay("", "");
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

}  // namespace host
