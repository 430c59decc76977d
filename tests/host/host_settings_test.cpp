// host.cfg: what is written reads back the same, every line that is not understood makes the
// file count as broken (named by its line), the file's place follows XDG_CONFIG_HOME, and a
// write replaces the file whole, a link staying a link.
#include "host/host_settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host_test_util.h"

namespace host {
namespace {

TEST(HostSettings, WrittenSettingsReadBackTheSame) {
  HostSettings s;
  s.X = -40, s.Y = 25, s.Width = 1280, s.Height = 1024;
  s.Fullscreen = true, s.Scale = ScaleMode::Integer, s.FocusPause = false;
  s.Display = 2, s.Shape = Aspect::Square, s.Maximised = true;
  HostSettings back;
  std::string problem;
  ASSERT_TRUE(ParseHostSettings(FormatHostSettings(s), back, problem)) << problem;
  EXPECT_EQ(back.X, s.X);
  EXPECT_EQ(back.Y, s.Y);
  EXPECT_EQ(back.Width, s.Width);
  EXPECT_EQ(back.Height, s.Height);
  EXPECT_TRUE(back.Fullscreen);
  EXPECT_TRUE(back.Maximised);
  EXPECT_EQ(back.Scale, ScaleMode::Integer);
  EXPECT_FALSE(back.FocusPause);
  EXPECT_EQ(back.Display, 2);
  EXPECT_EQ(back.Shape, Aspect::Square);

  // Written by hand: blanks, comments and another spelling of yes and no are fine.
  ASSERT_TRUE(ParseHostSettings("\n# mine\n  scale=nearest  \r\nfullscreen = on\naspect = 4:3\n",
                                back, problem));
  EXPECT_EQ(back.Scale, ScaleMode::Nearest);
  EXPECT_TRUE(back.Fullscreen);
  EXPECT_FALSE(back.Width.has_value());
  EXPECT_FALSE(back.Display.has_value());
  EXPECT_EQ(back.Shape, Aspect::FourThree);
  // The smallest window shows the screen at one pixel per pixel.
  ASSERT_TRUE(ParseHostSettings("width = 320\nheight = 200\n", back, problem)) << problem;
}

TEST(HostSettings, ALineNotUnderstoodBreaksTheWholeFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"width = 1000\nheight = 100\n", "line 2 (\"height = 100\")"},  // smaller than a window
      {"aspect = 16:9\n", "line 1"},
      {"display = 0\n", "line 1"},  // displays count from 1
      {"scale = blurry\n", "line 1 (\"scale = blurry\")"},
      {"fullscreen = maybe\n", "line 1"},
      {"colour = red\n", "line 1"},
      {"width 800\n", "line 1"},
      {"x = 12a\n", "line 1"},
      {"width = 99999999\n", "line 1"},
  };
  for (auto [text, said] : cases) {
    SCOPED_TRACE(text);
    HostSettings s;
    s.Scale = ScaleMode::Nearest;
    std::string problem;
    EXPECT_FALSE(ParseHostSettings(text, s, problem));
    EXPECT_NE(problem.find(said), std::string::npos) << problem;
    EXPECT_EQ(s.Scale, ScaleMode::Sharp);  // the defaults, nothing half-read
    EXPECT_FALSE(s.Width.has_value());
  }
}

TEST(HostSettings, CommandLineSizesAndDisplays) {
  const std::pair<const char*, std::optional<WindowSize>> sizes[] = {
      {"640x480", WindowSize{640, 480}}, {"320x200", WindowSize{320, 200}},
      {"319x200", std::nullopt},         {"640x199", std::nullopt},
      {"640", std::nullopt},             {"640x", std::nullopt},
      {"x480", std::nullopt},            {"640X480", std::nullopt},
      {"-640x480", std::nullopt},        {"640x-480", std::nullopt},
      {"640x480x1", std::nullopt},       {"99999999x480", std::nullopt},
  };
  for (const auto& [text, size] : sizes) {
    SCOPED_TRACE(text);
    std::optional<WindowSize> got = ParseWindowSize(text);
    ASSERT_EQ(got.has_value(), size.has_value());
    if (!got) continue;
    EXPECT_EQ(got->Width, size->Width);
    EXPECT_EQ(got->Height, size->Height);
  }
  EXPECT_EQ(ParseDisplayNumber("1"), 1);
  EXPECT_EQ(ParseDisplayNumber("2"), 2);
  for (const char* bad : {"0", "-1", "", "one", "65"}) EXPECT_FALSE(ParseDisplayNumber(bad)) << bad;
}

TEST(HostSettings, ThePlaceFollowsXdgConfigHome) {
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
  EXPECT_EQ(HostSettingsPath(), "/elsewhere/zarvo-krenith/host.cfg");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not to be used
  EXPECT_EQ(HostSettingsPath(), "/home/player/.config/zarvo-krenith/host.cfg");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(HostSettingsPath(), "/home/player/.config/zarvo-krenith/host.cfg");
  // Without HOME, the password database's home, as for the game folder.
  unsetenv("HOME");
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(HostSettingsPath(), std::string(pw->pw_dir) + "/.config/zarvo-krenith/host.cfg");
  if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1);
}

TEST(HostSettings, AWriteReplacesTheFileWholeAndALinkStaysALink) {
  hosttest::TempDir dir;
  std::string path = dir / "config/zarvo-krenith/host.cfg";
  HostSettings s;
  s.Width = 800, s.Height = 600;
  std::string error;
  ASSERT_TRUE(WriteHostSettings(path, s, error)) << error;  // the folders are made
  std::string problem;
  EXPECT_EQ(ReadHostSettings(path, problem).Width, 800);
  EXPECT_EQ(problem, "");

  // host.cfg a link into a dotfiles folder: it stays a link, and the file it names gets the
  // settings, with nothing left beside that file either.
  std::filesystem::create_directory(dir / "dotfiles");
  hosttest::WriteText(dir / "dotfiles/host.cfg", "scale = nearest\n");
  std::filesystem::remove(path);
  std::filesystem::create_symlink(dir / "dotfiles/host.cfg", path);
  ASSERT_TRUE(WriteHostSettings(path, s, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(hosttest::ReadText(dir / "dotfiles/host.cfg"), FormatHostSettings(s));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "dotfiles"),
                          std::filesystem::directory_iterator()),
            1);
  // No scratch file left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "config/zarvo-krenith")) {
    (void)entry;
    files++;
  }
  EXPECT_EQ(files, 1);

  // A folder that cannot be written: an error to report, nothing half-written.
  if (getuid() != 0) {
    std::filesystem::permissions(dir / "config/zarvo-krenith", std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteHostSettings(path, s, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    std::filesystem::permissions(dir / "config/zarvo-krenith", std::filesystem::perms::owner_all);
  }
  // A missing file is no problem; an unreadable one (a folder in its place) is one.
  EXPECT_EQ(ReadHostSettings(dir / "none.cfg", problem).Scale, ScaleMode::Sharp);
  EXPECT_EQ(problem, "");
  std::filesystem::create_directory(dir / "folder.cfg");
  ReadHostSettings(dir / "folder.cfg", problem);
  EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
}

}  // namespace
}  // namespace host
