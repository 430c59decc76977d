// The programs as a new player meets them: zkgame in its window under Xvfb, where Alt+P, the
// window's Pause for keyboards without one, pauses the game, as the replay of the session
// shows (skipped without Xvfb or xdotool); and what --help tells.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/installed.h"
#include "headless_run.h"

namespace gametest {
namespace {

using testsupport::Installed;

std::string Text(const GameFolder& folder, const std::string& name) {
  std::vector<uint8_t> bytes = folder.ReadFile(name);
  return std::string(bytes.begin(), bytes.end());
}

// Runs the folder's drive.sh on a display of its own, with `programs` (quoted) as its words;
// its exit status.
int DriveUnderXvfb(const GameFolder& folder, const std::string& programs) {
  std::string first = std::to_string(200 + getpid() % 700);
  std::string command = "cd '" + folder.Path().string() +
                        "' && env ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=\"$PWD/config\" "
                        "timeout 60 xvfb-run -a -n " + first +
                        " -s '-screen 0 1024x768x24' sh drive.sh " + programs + " > /dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(GameWindow, AltPPausesTheGame) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "no xvfb-run or xdotool";
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Enemy{10, 10}}});  // out of the way, never firing
  std::ofstream(folder.Path() / "drive.sh")
      << "\"$1\" --record rec.txt > out.txt 2> err.txt &\npid=$!\n"
         "wid=$(timeout 20 xdotool search --sync --name '^Zarvo Krenith$' | head -1)\n"
         "xdotool windowfocus --sync \"$wid\"\nsleep 0.5\nxdotool key Return\nsleep 2\n"
         "xdotool key alt+p\nsleep 0.5\nkill -TERM $pid\nwait $pid\necho $? > status.txt\n";
  ASSERT_EQ(DriveUnderXvfb(folder, "'" ZKGAME_PATH "'"), 0);
  if (Text(folder, "err.txt").find("has no window") != std::string::npos)
    GTEST_SKIP() << "built without a window";
  ASSERT_EQ(Text(folder, "status.txt"), "143\n") << Text(folder, "err.txt");

  // The game was handed Pause, never P; replayed headless, the screen says so at the end.
  std::string rec = Text(folder, "rec.txt");
  size_t press = rec.find("press Pause\n");
  EXPECT_NE(press, std::string::npos) << rec;
  EXPECT_NE(rec.find("release Pause\n", press), std::string::npos) << rec;
  EXPECT_EQ(rec.find("press P\n"), std::string::npos) << rec;
  size_t close = rec.find("close\n");
  ASSERT_NE(close, std::string::npos) << rec;
  std::vector<std::string> script;
  std::istringstream lines(rec.substr(0, close) + "dump paused.bin\n" + rec.substr(close));
  for (std::string line; std::getline(lines, line);) script.push_back(line);
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(StatusLine(folder.ReadDump("paused.bin")), "PAUSED");
}

// Each program's window carries its own icon, the 16 x 16 design doubled: the game's ship and
// the editor's, never one for both.
TEST(GameWindow, EachProgramHasItsOwnWindowIcon) {
  if (!Installed("xvfb-run") || !Installed("xdotool") || !Installed("xprop"))
    GTEST_SKIP() << "no xvfb-run, xdotool or xprop";
  GameFolder folder;
  std::ofstream(folder.Path() / "drive.sh")
      << "for p in \"$1\" \"$2\"; do \"$p\" > out.txt 2>> err.txt & pid=$!\n"
         "  wid=$(timeout 20 xdotool search --sync --pid $pid | head -1)\n  sleep 0.5\n"
         "  xprop -id \"$wid\" -notype -f _NET_WM_ICON 32c ' = $0+\\n' _NET_WM_ICON >> icons.txt\n"
         "  kill -TERM $pid\n  wait $pid\ndone\nexit 0\n";
  ASSERT_EQ(DriveUnderXvfb(folder, "'" ZKGAME_PATH "' '" ZKEDIT_PATH "'"), 0);
  if (Text(folder, "err.txt").find("has no window") != std::string::npos)
    GTEST_SKIP() << "built without a window";
  std::vector<std::vector<unsigned long>> icons;
  std::istringstream lines(Text(folder, "icons.txt"));
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find(" = ");
    if (at == std::string::npos) continue;
    std::vector<unsigned long> values;
    std::istringstream words(line.substr(at + 3));
    for (std::string word; std::getline(words, word, ',');) values.push_back(std::stoul(word));
    icons.push_back(values);
  }
  ASSERT_EQ(icons.size(), 2u) << Text(folder, "icons.txt") << Text(folder, "err.txt");
  for (const std::vector<unsigned long>& icon : icons) {
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++)
        EXPECT_EQ(icon[2 + y * 32 + x], icon[2 + (y & ~1) * 32 + (x & ~1)]) << x << "," << y;
  }
  EXPECT_NE(icons[0], icons[1]);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// --help tells a new player the keys of each program, the window's own keys, the game folder
// and the settings files.
TEST(GameCommandLine, HelpListsKeysFolderSettingsAndHotkeys) {
  struct Case {
    const char* Program;
    std::vector<std::string> Says;
  };
  const Case cases[] = {
      {ZKGAME_PATH, {"Left, Right        move the ship", "Pause              pause", "F1"}},
      {ZKEDIT_PATH, {"+ and -            select the next or the previous enemy", "F6 save"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    std::string command = std::string("'") + c.Program + "' --help";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::vector<std::string> says = c.Says;
    for (const char* common : {"Alt+Enter", "Print Screen, F12", "Alt+P", "game folder",
                               "zkrent.cfg", "host.cfg", "--scale MODE", "--no-focus-pause"})
      says.push_back(common);
    for (const std::string& s : says) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  }
}

// What a command in a shell prints on standard output and standard error, and its status.
struct Ran {
  std::string Out, Err;
  int Status = -1;
};
Ran RunCommand(const std::string& program, const std::string& args) {
  GameFolder scratch;
  std::string command =
      "'" + program + "' " + args + " 2> '" + (scratch.Path() / "err.txt").string() + "'";
  Ran r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.Out.append(buffer, n);
  int status = pclose(pipe);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Err = Text(scratch, "err.txt");
  return r;
}

// Characters, not bytes, of the widest line.
size_t WidestLine(const std::string& text) {
  size_t widest = 0, n = 0;
  for (char c : text) {
    if (c == '\n') {
      widest = std::max(widest, n), n = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      n++;
    }
  }
  return std::max(widest, n);
}

// --help and -h give the same text within 80 columns, with the options for one run; every
// mistake on the command line is one line on standard error that ends pointing to --help,
// status 2.
TEST(GameCommandLine, HelpFitsEightyColumnsAndMistakesPointToIt) {
  for (const char* program : {ZKGAME_PATH, ZKEDIT_PATH}) {
    SCOPED_TRACE(program);
    Ran help = RunCommand(program, "--help"), h = RunCommand(program, "-h");
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(h.Out, help.Out);
    // Within 80 columns (a line of 80 would move a terminal's cursor on), the usage with
    // every option, and no broken line left with one word.
    EXPECT_LE(WidestLine(help.Out), 79u) << help.Out;
    EXPECT_NE(help.Out.find("[--integer-scale]"), std::string::npos);
    std::istringstream lines(help.Out);
    for (std::string line; std::getline(lines, line);) {
      size_t first = line.find_first_not_of(' ');
      bool oneWord = first != std::string::npos &&
                     line.find(' ', first) == std::string::npos;
      EXPECT_FALSE(oneWord && line.find('/') == std::string::npos) << "\"" << line << "\"";
    }
    for (const char* says : {"--size WxH", "--display N", "--aspect SHAPE", "for this run only"})
      EXPECT_NE(help.Out.find(says), std::string::npos) << says;
    for (const char* args : {"--bogus", "--size 640", "--size 100x100", "--display 0",
                             "--aspect wide", "--scale", "--keyboard xx", "--record",
                             "--headless a --replay b"}) {
      SCOPED_TRACE(args);
      Ran bad = RunCommand(program, args);
      EXPECT_EQ(bad.Status, 2);
      EXPECT_TRUE(bad.Out.empty());
      EXPECT_EQ(std::count(bad.Err.begin(), bad.Err.end(), '\n'), 1) << bad.Err;
      EXPECT_NE(bad.Err.find("; try --help\n"), std::string::npos) << bad.Err;
    }
  }
}

}  // namespace
}  // namespace gametest
