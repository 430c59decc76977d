// zkthumb, the desktop's thumbnailer for level files: draws a level as the editor shows it
// right after opening it (the editor's own drawing of its field, with the game's pictures),
// scaled to the size the file manager asks for, into a PNG. It runs no program and writes
// nothing but the picture it is asked for.
//   zkthumb [-s SIZE] [--gamedir DIR] INPUT OUTPUT
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/described.h"
#include "editor/level_picture.h"
#include "host/gamedir.h"
#include "host/host_error.h"
#include "host/level_overlay.h"
#include "host/screen.h"

namespace {

constexpr const char* kUsage = "usage: zkthumb [-s SIZE] [--gamedir DIR] INPUT OUTPUT\n";
constexpr int kMostSide = 4096;  // far above what any file manager asks for

// The level's number from its name (zklevel.<n>), as the editor would show it opened; a
// level under a name of its own (friend.zklevel) is untitled.
uint16_t NumberOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string head = "zklevel.";
  if (name.compare(0, head.size(), head) != 0 || name.size() == head.size() ||
      name.size() > head.size() + 5)
    return 0;
  unsigned n = 0;
  for (char c : name.substr(head.size())) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + unsigned(c - '0');
  }
  return n <= 65535 ? uint16_t(n) : 0;
}

// Each pixel of the smaller picture the mean of the pixels it covers (at least the one under
// its middle when enlarging), rounded: the picture stays as the editor drew it, only smaller.
host::Picture Scaled(const std::vector<uint8_t>& rgb, int width, int height) {
  const int w = LevelPicture::Width, h = LevelPicture::Height;
  host::Picture out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; y++) {
    int y0 = y * h / height, y1 = std::max(y0 + 1, (y + 1) * h / height);
    for (int x = 0; x < width; x++) {
      int x0 = x * w / width, x1 = std::max(x0 + 1, (x + 1) * w / width);
      unsigned n = unsigned((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; c++) {
        unsigned sum = 0;
        for (int sy = y0; sy < y1; sy++)
          for (int sx = x0; sx < x1; sx++) sum += rgb[(size_t(sy) * w + size_t(sx)) * 3 + size_t(c)];
        out.Rgb[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = uint8_t((sum + n / 2) / n);
      }
    }
  }
  return out;
}

// The editor's pictures from the folders the programs read them from.
std::optional<EditorArt> Art(const char* gamedir, std::string& why) {
  host::GameFolders folders = host::FindGameFolders(gamedir, false, GameFolderPictures);
  std::optional<EditorArt> art = ReadEditorArt(folders.Player.empty() ? "." : folders.Player, &why);
  if (!art && !folders.Installed.empty()) art = ReadEditorArt(folders.Installed, &why);
  return art;
}

int Fail(const std::string& line) {
  std::fprintf(stderr, "zkthumb: %s\n", line.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int side = 256;
  const char* gamedir = nullptr;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\nDraws the level file INPUT as the level editor shows it, SIZE pixels wide "
                  "(256\nif not given), into the PNG file OUTPUT: the desktop's thumbnailer "
                  "for level\nfiles. The game's pictures come from the game folder, as for "
                  "zkgame(6).\n",
                  kUsage);
      return 0;
    }
    if (arg == "--version") {
      std::printf("zkthumb %s\n", ZK_VERSION);
      return 0;
    }
    if ((arg == "-s" || arg == "--gamedir") && i + 1 >= argc) {
      std::fprintf(stderr, "zkthumb: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (arg == "-s") {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (!*argv[i] || *end || n < 1 || n > kMostSide) {
        std::fprintf(stderr, "zkthumb: -s needs a size from 1 to %d\n%s", kMostSide, kUsage);
        return 2;
      }
      side = int(n);
    } else if (arg == "--gamedir") {
      gamedir = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "zkthumb: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& input = files[0];
  const std::string& output = files[1];
  std::string bytes, why;
  // As the programs read a level a player names: a pipe or a device is refused, never waited on.
  if (std::string problem = host::ReadLevelFile(input, bytes); !problem.empty())
    return Fail(input + ": " + problem);
  std::optional<EditorArt> art;
  try {
    art = Art(gamedir, why);
  } catch (const host::HostError& e) {
    return Fail(e.Message);
  }
  if (!art) return Fail("the game's pictures: " + why);
  std::optional<LevelPicture> picture =
      DrawLevelPicture(*art, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                       NumberOf(input), &why);
  if (!picture) return Fail(input + ": " + why);
  // The whole picture in SIZE x SIZE, its shape kept.
  int width = side, height = std::max(1, side * LevelPicture::Height / LevelPicture::Width);
  if (!host::WritePng(output, Scaled(picture->Rgb(), width, height), why)) return Fail(why);
  return 0;
}
