// host.cfg: what is written reads back the same, a line that is not understood is named and
// kept while the others apply, a write changes only what the run changed, the file's place
// follows XDG_CONFIG_HOME, and a write replaces the file whole, a link staying a link.
#include "host/host_settings.h"
#include "host/settings_table.h"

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
  HostFile back = ParseHostSettings(FormatHostSettings(s));
  EXPECT_TRUE(back.Problems.empty()) << back.Problems[0];
  // Every key of the table, written and read back.
  for (const SettingKey& key : SettingKeys()) {
    EXPECT_EQ(key.Get(back.Settings), key.Get(s)) << key.Name;
    EXPECT_NE(FormatHostSettings(s).find(std::string(key.Name) + " = "), std::string::npos);
  }

  // Written by hand: blanks, comments and another spelling of yes and no are fine.
  back = ParseHostSettings("\n# mine\n  scale=nearest  \r\nfullscreen = on\naspect = 4:3\n");
  EXPECT_TRUE(back.Problems.empty());
  EXPECT_EQ(back.Settings.Scale, ScaleMode::Nearest);
  EXPECT_TRUE(back.Settings.Fullscreen);
  EXPECT_FALSE(back.Settings.Width.has_value());
  EXPECT_FALSE(back.Settings.Display.has_value());
  // The smallest window shows the screen at one pixel per pixel.
  EXPECT_TRUE(ParseHostSettings("width = 320\nheight = 200\n").Problems.empty());
}

// A line that is not understood is named once, with its number and why, and left as it
// stands; the lines around it still apply.
TEST(HostSettings, ALineNotUnderstoodIsNamedAndTheOthersApply) {
  const std::pair<const char*, const char*> cases[] = {
      {"height = 100", "height = 100 is out of range (200 to 16384)"},
      {"width = 1O0", "width = 1O0 is not a number"},
      {"width = 99999999", "width = 99999999 is out of range (320 to 16384)"},
      {"width = 123456789012", "width = 123456789012 is out of range (320 to 16384)"},
      {"aspect = 16:9", "aspect = 16:9 is not 4:3 or square"},
      {"display = 0", "display = 0 is out of range (1 to 64)"},
      {"scale = blurry", "scale = blurry is not sharp, integer or nearest"},
      {"fullscreen = maybe", "fullscreen = maybe is not yes or no"},
      {"colour = red", "colour = red names no setting"},
      {"width 800", "width 800 is not name = value"},
      {"x = 12a", "x = 12a is not a number"},
      {"\x01\x1b[31mred", "\\x01\\x1b[31mred is not name = value"},  // shown escaped
  };
  for (auto [line, said] : cases) {
    SCOPED_TRACE(line);
    HostFile file = ParseHostSettings("scale = nearest\n# mine\n" + std::string(line) +
                                      "\nfocus_pause = no\n");
    ASSERT_EQ(file.Problems.size(), 1u);
    EXPECT_EQ(file.Problems[0], "host.cfg line 3: " + std::string(said) + "; left as it is");
    EXPECT_EQ(file.Settings.Scale, ScaleMode::Nearest);  // the lines around it apply
    EXPECT_FALSE(file.Settings.FocusPause);
    EXPECT_FALSE(file.Settings.Width.has_value());
  }
}

// A write changes only the lines of the keys the run changed: a player's comments, order,
// lines not understood and values the run did not change stay as they are.
TEST(HostSettings, AnUpdateRewritesOnlyTheKeysThatChanged) {
  const std::string text =
      "# my window\nscale = nearest\nwidth = 1O0\ncolour = red\n\x01\x02\nheight=700\n"
      "x = 5\n";
  HostFile read = ParseHostSettings(text);
  ASSERT_EQ(read.Problems.size(), 3u);
  EXPECT_EQ(UpdateHostSettings(text, read.Settings, read.Settings), text);
  HostSettings changed = read.Settings;
  changed.Width = 800, changed.Height = 600, changed.Y = 40, changed.Scale = ScaleMode::Nearest;
  // The width's line that was not understood gets the new width; y, which had no line, a line
  // at the end; the scale did not change.
  EXPECT_EQ(UpdateHostSettings(text, read.Settings, changed),
            "# my window\nscale = nearest\nwidth = 800\ncolour = red\n\x01\x02\nheight = 600\n"
            "x = 5\ny = 40\n");
  // A file without a last line end gets one before the added line.
  HostSettings y = read.Settings;
  y.Y = 1;
  EXPECT_EQ(UpdateHostSettings("x = 5", read.Settings, y), "x = 5\ny = 1\n");
}

TEST(HostSettings, CommandLineSizes) {
  const std::pair<const char*, std::optional<WindowSize>> sizes[] = {
      {"640x480", WindowSize{640, 480}}, {"320x200", WindowSize{320, 200}},
      {"319x200", std::nullopt},         {"640x199", std::nullopt},
      {"640", std::nullopt},             {"640x", std::nullopt},
      {"x480", std::nullopt},            {"640X480", std::nullopt},
      {"-640x480", std::nullopt},        {"640x-480", std::nullopt},
      {"640x480x1", std::nullopt},       {"99999x99999", std::nullopt},
      {"16384x16384", WindowSize{16384, 16384}},
  };
  for (const auto& [text, size] : sizes) {
    SCOPED_TRACE(text);
    std::optional<WindowSize> got = ParseWindowSize(text);
    ASSERT_EQ(got.has_value(), size.has_value());
    if (!got) continue;
    EXPECT_EQ(got->Width, size->Width);
    EXPECT_EQ(got->Height, size->Height);
  }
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
  ASSERT_TRUE(WriteHostSettings(path, HostSettings{}, s, error)) << error;  // the folders are made
  HostFile read = ReadHostSettings(path);
  EXPECT_EQ(read.Settings.Width, 800);
  EXPECT_TRUE(read.Problems.empty());
  EXPECT_EQ(hosttest::ReadText(path), FormatHostSettings(s));  // a new file: every setting

  // host.cfg a link into a dotfiles folder: it stays a link, and the file it names gets the
  // settings, with nothing left beside that file either.
  std::filesystem::create_directory(dir / "dotfiles");
  hosttest::WriteText(dir / "dotfiles/host.cfg", "scale = nearest\n");
  std::filesystem::remove(path);
  std::filesystem::create_symlink(dir / "dotfiles/host.cfg", path);
  HostSettings before = ReadHostSettings(path).Settings, after = before;
  after.Width = 800, after.Height = 600;
  ASSERT_TRUE(WriteHostSettings(path, before, after, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(hosttest::ReadText(dir / "dotfiles/host.cfg"),
            "scale = nearest\nwidth = 800\nheight = 600\n");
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
  std::filesystem::remove(path);
  if (getuid() != 0) {
    std::filesystem::permissions(dir / "config/zarvo-krenith", std::filesystem::perms::owner_read |
                                                                   std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteHostSettings(path, HostSettings{}, s, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    std::filesystem::permissions(dir / "config/zarvo-krenith", std::filesystem::perms::owner_all);
  }
  // A missing file is no problem; an unreadable one (a folder in its place) is one line, and
  // so is one too large to be ours: both are left alone, never written.
  EXPECT_EQ(ReadHostSettings(dir / "none.cfg").Settings.Scale, ScaleMode::Sharp);
  EXPECT_TRUE(ReadHostSettings(dir / "none.cfg").Problems.empty());
  std::filesystem::create_directory(dir / "folder.cfg");
  read = ReadHostSettings(dir / "folder.cfg");
  ASSERT_EQ(read.Problems.size(), 1u);
  EXPECT_NE(read.Problems[0].find("cannot be read"), std::string::npos) << read.Problems[0];
  EXPECT_TRUE(read.LeaveAlone);
  std::string big = "# " + std::string(kMaxHostSettingsBytes, 'x') + "\nwidth = 800\n";
  hosttest::WriteText(dir / "big.cfg", big);
  read = ReadHostSettings(dir / "big.cfg");
  ASSERT_EQ(read.Problems.size(), 1u);
  EXPECT_NE(read.Problems[0].find("is over 64 KiB"), std::string::npos) << read.Problems[0];
  EXPECT_TRUE(read.LeaveAlone);
  EXPECT_FALSE(read.Settings.Width.has_value());
  ASSERT_TRUE(WriteHostSettings(dir / "big.cfg", read.Settings, s, error));
  EXPECT_EQ(hosttest::ReadText(dir / "big.cfg"), big);
}

}  // namespace
}  // namespace host
