// Level files opened from the desktop: `zkedit --import` keeps a copy under the lowest free
// number, never over anything, leaves the source as it was and opens the copy; and the
// thumbnailer's Exec line, expanded as a file manager expands it, writes the editor's own
// picture of the level, scaled.
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <gtest/gtest.h>

#include "edit_run.h"

namespace edittest {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

const Level kFriends{500, 1.5, 0.01, {{100, 50}}};

TEST(Import, KeepsACopyUnderTheLowestFreeNumberAndOpensIt) {
  EditFolder folder;
  folder.WriteLevel(1, Level{});
  folder.WriteLevel(2, Level{});
  // A link to nothing is a name taken too: the copy goes to 4, past it.
  ASSERT_EQ(symlink("gone", (folder.Path() / "zklevel.3").c_str()), 0);
  fs::create_directory(folder.Path() / "from");
  folder.WriteFile("from/friend.zklevel", LevelBytes(kFriends));
  ASSERT_EQ(chmod((folder.Path() / "from/friend.zklevel").c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(stat((folder.Path() / "from/friend.zklevel").c_str(), &before), 0);

  // Saved as 9 right away: the level open is the friend's, taken from the copy.
  ASSERT_EQ(folder.ScratchFolder::Run(ZKEDIT_PATH, Script({{"wait 1000"}, SaveAs("9"), Taps({"Escape"})}), "",
                       {"--import", "from/friend.zklevel"}),
            0)
      << folder.Errors();
  EXPECT_EQ(folder.Errors(), "zkedit: from/friend.zklevel is kept as zklevel.4, level 4\n");
  EXPECT_EQ(folder.ReadFile("zklevel.4"), LevelBytes(kFriends));
  EXPECT_EQ(folder.ReadFile("zklevel.9"), LevelBytes(kFriends));
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "zklevel.3"));  // left as it was, not followed
  EXPECT_FALSE(fs::exists(folder.Path() / "gone"));
  struct stat after {};
  ASSERT_EQ(stat((folder.Path() / "from/friend.zklevel").c_str(), &after), 0);
  EXPECT_EQ(folder.ReadFile("from/friend.zklevel"), LevelBytes(kFriends));
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// What cannot be kept is said in one line before the program starts, and nothing is written.
TEST(Import, RefusesWhatTheEditorCouldNotOpen) {
  const struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;  // empty: no file
    const char* Says;
    bool Pipe = false;  // a named pipe nobody writes to: said, never waited on
  } cases[] = {
      {"missing", {}, "zkedit: missing: No such file or directory\n"},
      {"five.zklevel", {1, 2, 3, 4, 5}, "zkedit: five.zklevel "},
      {"pipe.zklevel", {}, "zkedit: pipe.zklevel: it is a pipe, not a level file\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditFolder folder;
    if (!c.Bytes.empty()) folder.WriteFile(c.Name, c.Bytes);
    if (c.Pipe) {
      ASSERT_EQ(mkfifo((folder.Path() / c.Name).c_str(), 0600), 0);
    }
    EXPECT_EQ(folder.ScratchFolder::Run(ZKEDIT_PATH, {"wait 100", "tap Escape"}, "", {"--import", c.Name}), 1);
    EXPECT_EQ(folder.Errors().rfind(c.Says, 0), 0u) << folder.Errors();
    EXPECT_EQ(std::count(folder.Errors().begin(), folder.Errors().end(), '\n'), 1);
    EXPECT_FALSE(folder.Exists("zklevel.1"));
  }
  // The game takes no --import.
  EditFolder folder;
  EXPECT_EQ(folder.ScratchFolder::Run(ZKGAME_PATH, {"wait 100"}, "", {"--import", "x"}), 2);
  EXPECT_NE(folder.Errors().find("unknown option \"--import\""), std::string::npos);
}

struct Rgb {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Bytes;
  const uint8_t* At(int x, int y) const { return &Bytes[(size_t(y) * Width + size_t(x)) * 3]; }
};

Rgb ReadRgb(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.Bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.Bytes.data(), 0, nullptr)) return out;
  out.Width = int(image.width), out.Height = int(image.height);
  return out;
}

// The thumbnailer's Exec line with %s, %i and %o put in, each a word of its own.
std::string ExecLine(int size, const fs::path& input, const fs::path& output) {
  std::string entry = ReadAll(fs::path(ZK_SOURCE_DIR) / "packaging/org.zarvo_krenith.level.thumbnailer");
  size_t at = entry.find("\nExec=");
  std::string line = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6), out;
  for (size_t i = 0; i < line.size(); i++) {
    if (line[i] == '%' && i + 1 < line.size()) {
      char code = line[++i];
      out += code == 's' ? std::to_string(size) : code == 'i' ? Quote(input.string())
                                                : code == 'o' ? Quote(output.string()) : "";
    } else {
      out += line[i];
    }
  }
  return out;
}

TEST(Thumbnailer, ExecLineWritesTheEditorsShotOfTheLevelScaled) {
  EditFolder folder;
  const Level level{800, 0.8, 0.005, {{10, 20}, {150, 60}, {298, 180}, {40, 100}}};
  folder.WriteLevel(3, level);
  ASSERT_EQ(folder.Run(Script({OpenNumber("3"), {"wait 100", "shot open.png"},
                                            Taps({"Escape"})})),
            0)
      << folder.Errors();
  const Rgb shot = ReadRgb(folder.Path() / "open.png");
  ASSERT_EQ(shot.Width, 320);
  // Run from the game folder, zkthumb found as a file manager finds it, on its PATH.
  const std::string path = "PATH=" + Quote(fs::path(ZKTHUMB_PATH).parent_path().string()) + ":\"$PATH\" ";
  for (int size : {160, 256}) {
    SCOPED_TRACE(size);
    const fs::path out = folder.Path() / ("thumb-" + std::to_string(size) + ".png");
    const std::string command = "cd " + Quote(folder.Path().string()) + " && " + path +
                                ExecLine(size, folder.Path() / "zklevel.3", out);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Rgb thumb = ReadRgb(out);
    ASSERT_EQ(thumb.Width, size);
    ASSERT_EQ(thumb.Height, size * 200 / 320);
    if (size != 160) continue;
    // Half the size: each pixel the mean of the shot's two by two. The marks around the
    // selected enemy (the file's last) take a new colour every frame, so only they may differ.
    const Enemy head = level.Enemies.back();
    int differing = 0;
    for (int y = 0; y < thumb.Height; y++) {
      for (int x = 0; x < thumb.Width; x++) {
        for (int c = 0; c < 3; c++) {
          int sum = shot.At(2 * x, 2 * y)[c] + shot.At(2 * x + 1, 2 * y)[c] +
                    shot.At(2 * x, 2 * y + 1)[c] + shot.At(2 * x + 1, 2 * y + 1)[c];
          if (thumb.At(x, y)[c] == (sum + 2) / 4) continue;
          bool nearMarks = 2 * x >= head.X - 4 && 2 * x <= head.X + EnemySide + 4 &&
                           2 * y >= head.Y - 4 && 2 * y <= head.Y + EnemySide + 4;
          EXPECT_TRUE(nearMarks) << x << "," << y;
          differing++;
          break;
        }
      }
    }
    EXPECT_LT(differing, 40);
  }
  // A named pipe where a level was expected is refused at once, with one line.
  ASSERT_EQ(mkfifo((folder.Path() / "pipe.zklevel").c_str(), 0600), 0);
  const std::string piped = "cd " + Quote(folder.Path().string()) + " && " + path + "timeout 20 " +
                            ExecLine(128, folder.Path() / "pipe.zklevel", folder.Path() / "p.png") +
                            " 2>pipe.err";
  EXPECT_EQ(WEXITSTATUS(std::system(piped.c_str())), 1) << piped;
  EXPECT_NE(ReadAll(folder.Path() / "pipe.err").find("pipe.zklevel: it is a pipe, not a level file"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(folder.Path() / "p.png"));
}

}  // namespace
}  // namespace edittest
