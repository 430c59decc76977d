// Each core in the real frontend: Debian's retroarch under Xvfb runs it for a few hundred
// frames and takes its screenshot, which with video_gpu_screenshot off is the core's own
// 320x200 frame. The game's core shows its title menu without content and with a level file
// as content, the editor's core its field. Skipped with the reason when retroarch or Xvfb is
// missing.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/installed.h"
#include "../support/program_run.h"

namespace retrotest {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Bytes;
};

std::optional<Rgb> ReadRgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Rgb rgb{int(image.width), int(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, rgb.Bytes.data(), 0, nullptr)) return std::nullopt;
  return rgb;
}

// The share of pixels two pictures of one size have alike (the title menu's stars and arrow
// move, so the frontend's frame and a headless shot are alike but for a few of them).
double Alike(const Rgb& a, const Rgb& b) {
  if (a.Width != b.Width || a.Height != b.Height) return 0;
  size_t same = 0;
  for (size_t i = 0; i + 2 < a.Bytes.size(); i += 3)
    same += a.Bytes[i] == b.Bytes[i] && a.Bytes[i + 1] == b.Bytes[i + 1] && a.Bytes[i + 2] == b.Bytes[i + 2];
  return double(same) / double(a.Bytes.size() / 3);
}

// What the program shows headless a second after its start, in a folder of the shipped files.
Rgb HeadlessShot(const std::string& program) {
  runtest::ScratchFolder folder("zk-retroarch-headless");
  for (const auto& entry : fs::directory_iterator(std::string(ZK_BUILD_DIR) + "/assets"))
    fs::copy_file(entry.path(), folder.Path() / entry.path().filename());
  folder.Run(program, {"wait 1000", "shot shot.png"});
  std::optional<Rgb> shot = ReadRgb(folder / "shot.png");
  EXPECT_TRUE(shot) << folder.Errors();
  return shot.value_or(Rgb{});
}

class RetroArch : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef ZK_SANITIZED
    GTEST_SKIP() << "the cores are built with the address sanitizer, which the installed "
                    "frontend does not load";
#endif
    for (const char* tool : {"retroarch", "xvfb-run"})
      if (!testsupport::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // Runs the core in retroarch for `frames` frames; the screenshot it takes at the end.
  std::optional<Rgb> Shot(const std::string& core, const std::string& content = "", int frames = 300) {
    const fs::path root = folder_.Path();
    for (const char* dir : {"home", "save", "system/zarvo-krenith", "shots"})
      fs::create_directories(root / dir);
    for (const auto& entry : fs::directory_iterator(std::string(ZK_BUILD_DIR) + "/assets")) {
      const std::string name = entry.path().filename().string();
      const fs::path to = root / "system/zarvo-krenith" / name;
      if ((name.ends_with(".pcx") || name.starts_with("zklevel.")) && !fs::exists(to))
        fs::copy_file(entry.path(), to);
    }
    {
      std::ofstream config(root / "retroarch.cfg");
      config << "system_directory = \"" << (root / "system").string() << "\"\n"
             << "savefile_directory = \"" << (root / "save").string() << "\"\n"
             << "screenshot_directory = \"" << (root / "shots").string() << "\"\n"
             << "libretro_info_path = \"" << ZK_CORE_INFO_DIR << "\"\n"
             << "video_gpu_screenshot = \"false\"\n"
             << "audio_driver = \"null\"\n"
             << "config_save_on_exit = \"false\"\n"
             << "pause_nonactive = \"false\"\n"
             << "savestate_auto_load = \"false\"\n";
    }
    for (const auto& entry : fs::directory_iterator(root / "shots")) fs::remove(entry.path());
    std::string command = "cd '" + root.string() + "' && HOME='" + (root / "home").string() +
                          "' XDG_CONFIG_HOME='" + (root / "home").string() +
                          "' timeout 120 xvfb-run -a -s '-screen 0 800x600x24' retroarch --config "
                          "retroarch.cfg -L '" + core + "' ";
    if (!content.empty()) command += "'" + content + "' ";
    command += "--max-frames " + std::to_string(frames) + " --max-frames-ss > log.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    for (const auto& entry : fs::directory_iterator(root / "shots"))
      if (entry.path().extension() == ".png") return ReadRgb(entry.path().string());
    ADD_FAILURE() << "retroarch took no screenshot";
    return std::nullopt;
  }

  runtest::ScratchFolder folder_{"zk-retroarch"};
};

TEST_F(RetroArch, TheGamesCoreShowsTheTitleMenuWithoutContentAndWithALevel) {
  const Rgb menu = HeadlessShot(ZKGAME_PATH);
  std::optional<Rgb> alone = Shot(ZKGAME_CORE_PATH);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->Width, 320);
  EXPECT_EQ(alone->Height, 200);
  EXPECT_GT(Alike(*alone, menu), 0.97);
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "save/zarvo-krenith"));  // the player's folder

  const std::string level = folder_ / "friend.zklevel";
  fs::copy_file(std::string(ZK_BUILD_DIR) + "/assets/zklevel.3", level);
  std::optional<Rgb> withLevel = Shot(ZKGAME_CORE_PATH, level);
  ASSERT_TRUE(withLevel);
  EXPECT_GT(Alike(*withLevel, menu), 0.97);
}

TEST_F(RetroArch, TheEditorsCoreShowsItsField) {
  const Rgb field = HeadlessShot(ZKEDIT_PATH);
  std::optional<Rgb> shot = Shot(ZKEDIT_CORE_PATH);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width, 320);
  EXPECT_GT(Alike(*shot, field), 0.97);
}

}  // namespace
}  // namespace retrotest
