// The editor in the window under an X server set to a German or French layout, keys typed by
// what they are labelled (xdotool finds their keys on the layout): the key labelled Y answers
// both questions with yes, "+" and "-" select, the digits reach the save form; the same with
// --keyboard de on a US desktop. The session's recording then replays headless to the same
// level file. Skipped where Xvfb, xdotool or setxkbmap is missing, or the build has no window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../support/installed.h"
#include "edit_run.h"

namespace edittest {
namespace {

using testsupport::Installed;

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Save as 3, copy and move, "+" "-" "+" and Down, then quit: yes to saving, 3 again, yes to
// overwriting. Keys by what the layout types with them: Y, plus and minus are elsewhere on
// each layout.
std::string Session(const std::string& yes, const std::string& plus, const std::string& minus) {
  return "xdotool key --delay 150 Right F6 3 Return\nsleep 0.4\n"
         "xdotool key --delay 150 Insert Right " + plus + " " + minus + " " + plus +
         " Down Escape\nsleep 0.4\n"
         "xdotool key " + yes + "\nsleep 0.4\n"
         "xdotool key --delay 150 3 Return\nsleep 0.4\n"
         "xdotool key " + yes + "\n";
}

struct WindowCase {
  const char* Name;
  const char* ServerLayout;  // what setxkbmap sets
  const char* Options;       // the editor's
  const char* Recorded;      // a press the recording holds
  const char* Yes;           // the keys xdotool names, on the server's layout
  const char* Plus;
  const char* Minus;
};

class WindowLayouts : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    for (const char* tool : {"xvfb-run", "xdotool", "setxkbmap"})
      if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }
};

TEST_P(WindowLayouts, LabelledKeysAnswerSelectAndTypeDigits) {
  const WindowCase& c = GetParam();
  EditFolder folder;
  const std::filesystem::path dir = folder.Path();
  // The server keeps its keymap between clients (-noreset): setxkbmap's layout stays.
  std::ofstream(dir / "drive.sh")
      << "setxkbmap -display \"$DISPLAY\" " << c.ServerLayout << "\n"
      << "\"$1\" " << c.Options << " --record rec.txt > out.txt 2> err.txt &\npid=$!\n"
      << "wid=$(timeout 20 xdotool search --sync --pid $pid | head -1)\n"
      << "xdotool windowfocus --sync \"$wid\"\nsleep 0.4\n"
      << Session(c.Yes, c.Plus, c.Minus) << "wait $pid\necho $? > status.txt\n";
  const std::string first = std::to_string(300 + getpid() % 600);
  const std::string command = "cd '" + dir.string() +
                              "' && env ASAN_OPTIONS=detect_leaks=0 timeout 60 xvfb-run -a -n " +
                              first + " -s '-screen 0 1024x768x24 -noreset' sh drive.sh '" +
                              ZKEDIT_PATH + "' > xvfb.txt 2>&1";
  ASSERT_NE(std::system(command.c_str()), -1);
  const std::string err = ReadWhole(dir / "err.txt");
  if (err.find("no window") != std::string::npos) GTEST_SKIP() << "built without a window";
  ASSERT_EQ(ReadWhole(dir / "status.txt"), "0\n") << err << ReadWhole(dir / "xvfb.txt");
  const std::vector<uint8_t> level = LevelBytes(SavedList({{2, 0}, {1, 1}}));
  EXPECT_EQ(folder.ReadFile("zklevel.3"), level);
  const std::string rec = ReadWhole(dir / "rec.txt");
  // The layout's own characters are in the recording: y where a US keyboard has Z on a
  // German one, the shifted digits on a French one.
  EXPECT_NE(rec.find(c.Recorded), std::string::npos) << rec;

  // The recording replays headless to the same file and the same closing line.
  EditFolder replay;
  std::vector<std::string> lines;
  std::istringstream text(rec);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  EXPECT_EQ(replay.Run(lines), 0) << replay.Errors();
  EXPECT_EQ(replay.ReadFile("zklevel.3"), level);
  EXPECT_EQ(replay.Output(), ReadWhole(dir / "out.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowLayouts,
    ::testing::Values(
        WindowCase{"German", "de", "", "press Z \"y\"", "y", "plus", "minus"},
        WindowCase{"French", "fr", "", "press 3 \"3\"", "y", "plus", "minus"},
        // A layout of ours on a US desktop: the German keys by their US labels.
        WindowCase{"GermanOfOurOwn", "us", "--keyboard de", "press Z \"y\"", "z",
                   "bracketright", "slash"}),
    CaseName);

}  // namespace
}  // namespace edittest
