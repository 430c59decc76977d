// A game played in the window with SDL's virtual pad and recorded: the recording holds the
// keys the pad pressed and replays headless to the same last screen and exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "../support/installed.h"
#include "headless_run.h"

namespace gametest {
namespace {

#ifdef ZK_PAD_PROBE_PATH
const char* const kProbe = ZK_PAD_PROBE_PATH;
#else
const char* const kProbe = nullptr;
#endif

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PadPlay, ARecordedPadSessionReplaysHeadlessToTheSameEnd) {
  if (!kProbe) GTEST_SKIP() << "built without SDL2: no window host";
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {{150, 20}, {10, 10}}});
  // Buttons 0 A, 4 Back, 6 Start, 12 D-pad down; axes 0 left stick x, 5 right trigger. The
  // waits are wall-clock time, long enough for the menu and the level's banner.
  const std::string tap = " 1\nwait 80\nbutton 0 ";
  std::string pads = "attach controller\nwait 1200\n"
                     "button 0 6" + tap + "6 0\nwait 1800\n"       // Start: the first level
                     "axis 0 0 30000\nwait 300\naxis 0 0 -30000\nwait 300\naxis 0 0 0\n"
                     "axis 0 5 0\nwait 300\naxis 0 5 -32768\nwait 100\n"  // fire held
                     "button 0 0" + tap + "0 0\nwait 300\n"
                     "button 0 3" + tap + "3 0\nwait 800\n"        // Y: the help page
                     "button 0 0" + tap + "0 0\nwait 300\n"        // A: a key closes it
                     "button 0 4" + tap + "4 0\nwait 800\n"        // Back: to the menu
                     "button 0 12" + tap + "12 0\nwait 200\n"
                     "button 0 12" + tap + "12 0\nwait 200\n"
                     "button 0 6" + tap + "6 0\nwait 3000\n";      // Start on "quit"
  folder.WriteFile("pads.txt", std::vector<uint8_t>(pads.begin(), pads.end()));
  // Under Xvfb where it is installed, so the window sleeps on a real display connection, which
  // pad input does not wake; else on SDL's dummy driver. The display libraries keep
  // allocations of their own: no leak check.
  std::string display = "SDL_VIDEODRIVER=dummy";
  if (testsupport::Installed("xvfb-run"))
    display = "xvfb-run -a -n " + std::to_string(200 + getpid() % 700) +
              " -s '-screen 0 1024x768x24'";
  std::string command = "cd '" + folder.Path().string() +
                        "' && ASAN_OPTIONS=detect_leaks=0 timeout 60 " + display + " '" + kProbe +
                        "' --game pads.txt --record rec.txt > out.txt 2> err.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  int windowStatus = WEXITSTATUS(status);
  std::vector<uint8_t> out = folder.ReadFile("out.txt"), err = folder.ReadFile("err.txt");
  std::string windowOut(out.begin(), out.end());
  ASSERT_EQ(windowStatus, 0) << std::string(err.begin(), err.end());
  std::vector<uint8_t> bytes = folder.ReadFile("rec.txt");
  std::string rec(bytes.begin(), bytes.end());
  std::string keys;
  for (const std::string& line : Lines(rec))
    if (line.rfind("wait ", 0) != 0 && line.rfind("clock ", 0) != 0 && line.rfind("# file ", 0) != 0) keys += line + "|";
  EXPECT_EQ(keys,
            "press Return|release Return|press Right|release Right|press Left|release Left|"
            "press Left Ctrl|release Left Ctrl|press Left Ctrl|release Left Ctrl|"
            "press F1|release F1|press Left Ctrl|release Left Ctrl|"
            "press Escape|release Escape|press Down|release Down|press Down|release Down|"
            "press Return|")
      << rec;

  // The replay ends the same way; a dump taken just before the pad's Escape shows the level.
  std::vector<std::string> script;
  for (const std::string& line : Lines(rec)) {
    if (line == "press Escape") script.push_back("dump level.bin");
    script.push_back(line);
  }
  EXPECT_EQ(folder.Run(script), windowStatus) << folder.Errors();
  EXPECT_EQ(folder.Output(), windowOut);
  EXPECT_EQ(StatusLine(folder.ReadDump("level.bin")), "LIFES:3 LEVEL:1");
}

}  // namespace
}  // namespace gametest
