// Each core in the real frontend: Debian's retroarch under Xvfb runs it for a few hundred
// frames and takes its screenshot, which with video_gpu_screenshot off is the core's own
// 320x200 frame. The game's core shows its title menu without content and with a level file
// as content, the editor's core its field; typed on the keyboard (xdotool), the editor saves in
// the player's folder, and a modified level is kept when the frontend is ended. Skipped with
// the reason when retroarch, Xvfb or xdotool is missing.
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
#include "frontend.h"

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
    for (const char* tool : {"retroarch", "xvfb-run", "Xvfb"})
      if (!testsupport::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // The frontend's folders and its configuration, in the test's folder.
  void Prepare() {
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
             << "savestate_auto_load = \"false\"\n"
             // Every key to a core that takes the keyboard, none to the frontend's hotkeys.
             << "input_auto_game_focus = \"2\"\n";
    }
  }
  std::string Environment() const {
    const std::string home = (folder_.Path() / "home").string();
    return "cd '" + folder_.Path().string() + "' && HOME='" + home + "' XDG_CONFIG_HOME='" + home + "' ";
  }

  // Runs the core in retroarch for `frames` frames; the screenshot it takes at the end.
  std::optional<Rgb> Shot(const std::string& core, const std::string& content = "", int frames = 300) {
    Prepare();
    const fs::path root = folder_.Path();
    for (const auto& entry : fs::directory_iterator(root / "shots")) fs::remove(entry.path());
    std::string command = Environment() +
                          "timeout 120 xvfb-run -a -s '-screen 0 800x600x24' retroarch --config "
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

// The editor's core typed at in the frontend's window: a copy of the enemy, F6 to save as
// level 7 over the shipped one ("Level exists! Overwrite?" Y), another copy, and the frontend
// ended (SIGTERM) with that change unsaved.
TEST_F(RetroArch, TheEditorsCoreTakesTheKeyboardSavesAndKeepsAModifiedLevel) {
  if (!testsupport::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Prepare();
  {
    std::ofstream drive(folder_.Path() / "drive.sh");
    drive << "retroarch --config retroarch.cfg -L '" << ZKEDIT_CORE_PATH << "' >log.txt 2>&1 &\n"
          << "pid=$!\n"
          << "wid=$(timeout 30 xdotool search --sync --name RetroArch | head -1)\n"
          << "xdotool windowfocus --sync \"$wid\"; sleep 1.5\n"
          << "xdotool key --delay 150 Insert Right Right Down; sleep 0.5\n"
          << "xdotool key F6; sleep 0.8; xdotool key 7; sleep 0.3; xdotool key Return; sleep 0.8\n"
          << "xdotool key y; sleep 1\n"
          << "xdotool key Insert; sleep 0.8\n"
          << "kill -TERM $pid; wait $pid\n";
  }
  const std::string command =
      Environment() + "timeout 120 xvfb-run -a -s '-screen 0 800x600x24' sh drive.sh";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path player = folder_.Path() / "save/zarvo-krenith";
  const fs::path shipped = folder_.Path() / "system/zarvo-krenith";
  ASSERT_TRUE(fs::exists(player / "zklevel.7")) << "the editor did not save in the player's folder";
  EXPECT_NE(ReadBytes((player / "zklevel.7").string()),
            ReadBytes((shipped / "zklevel.7").string()));
  EXPECT_TRUE(fs::exists(player / "zklevel.7.save")) << "the modified level was not kept";
}

}  // namespace
}  // namespace retrotest
