// The window host under Xvfb: the window opens and shows the program, Print Screen and the
// script's shots write the expected pixels, a close request ends the program, and a session
// driven with xdotool and recorded replays headless to the same end. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <sstream>

#include "host_test_util.h"

namespace {

using hosttest::ReadPng;
using hosttest::ReadText;
using hosttest::TempDir;
using hosttest::WriteText;

// Runs the shell script `drive` in `dir` under a fresh X server; the script gets the demo's
// path as $1 and leaves the demo's exit status in status.txt.
hosttest::Result UnderXvfb(const TempDir& dir, const std::string& drive) {
  WriteText(dir / "drive.sh", drive);
  // In a sanitizer build, the leak check stays off for the window: the display libraries SDL
  // loads (D-Bus, GL drivers it loads and unloads again) keep allocations of their own.
  // Tests run in parallel: each starts looking for a free display at a number of its own.
  std::string first = std::to_string(200 + getpid() % 700);
  // The window's remembered settings stay in the test's folder.
  return hosttest::Run({"env", "ASAN_OPTIONS=detect_leaks=0", "XDG_CONFIG_HOME=" + dir / "config",
                        "timeout", "60", "xvfb-run", "-a",
                        "-n", first, "-s", "-screen 0 1024x768x24", "sh", "drive.sh",
                        hosttest::DemoPath()},
                       dir.Path.string());
}

int Status(const TempDir& dir) {
  std::string s = ReadText(dir / "status.txt");
  return s.empty() ? -1 : std::stoi(s);
}

// Waits for the demo's window and gives it the keyboard.
const char* const kFindWindow =
    "wid=$(timeout 20 xdotool search --sync --name '^zk_host_demo' | head -1)\n"
    "xdotool windowfocus --sync \"$wid\"\n"
    "sleep 0.3\n";

bool HasWindow() {
#ifdef ZK_HOST_HAS_WINDOW
  return true;
#else
  return false;
#endif
}

class Window : public testing::Test {
 protected:
  void SetUp() override {
    if (!HasWindow()) GTEST_SKIP() << "built without SDL2: no window host";
    if (!hosttest::Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

TEST_F(Window, ReplayShowsTheProgramAndWritesItsShots) {
  const std::string script =
      "clock 01:02:03.04\nwait 100\nshot a.png\ntype xx\nwait 2500\nshot b.png\n"
      "tap Escape\nwait 50\nshot c.png\ntype ok\ntap Return\n";
  TempDir headless;
  WriteText(headless / "s.txt", script);
  hosttest::Result h =
      hosttest::Run({hosttest::DemoPath(), "--headless", "s.txt"}, headless.Path.string());
  ASSERT_EQ(h.Status, 42) << h.Err;

  TempDir window;
  WriteText(window / "s.txt", script);
  // A screenshot file is there already: Print Screen must take the next number.
  WriteText(window / "zk_host_demo-0001.png", "keep");
  bool xdotool = hosttest::Installed("xdotool");
  std::string drive = "\"$1\" --replay s.txt > out.txt 2> err.txt &\npid=$!\n";
  if (xdotool) drive += std::string(kFindWindow) + "sleep 0.2\nxdotool key Print\n";
  drive += "wait $pid\necho $? > status.txt\n";
  UnderXvfb(window, drive);
  EXPECT_EQ(Status(window), 42) << ReadText(window / "err.txt");

  // The window's replay wrote the very pictures the headless run wrote.
  for (const char* name : {"a.png", "b.png", "c.png", "demo.txt"}) {
    SCOPED_TRACE(name);
    std::string w = ReadText(window / name);
    EXPECT_FALSE(w.empty());
    EXPECT_EQ(w, ReadText(headless / name));
  }
  std::string out = ReadText(window / "out.txt");
  EXPECT_NE(out.find("DEMO 2\n\nok\nBYE ok\n"), std::string::npos) << out;

  if (xdotool) {
    EXPECT_EQ(ReadText(window / "zk_host_demo-0001.png"), "keep");
    EXPECT_NE(out.find("zk_host_demo-0002.png\n"), std::string::npos) << out;
    hosttest::Png p = ReadPng(window / "zk_host_demo-0002.png");
    ASSERT_EQ(p.Width, 1280);  // 4:3
    ASSERT_EQ(p.Height, 960);
    EXPECT_EQ(p.At(0, 0), 0xFF0000u);
    EXPECT_EQ(p.At(1279, 470), 0xFF0000u);
    EXPECT_EQ(p.At(0, 490), 0x0000AAu);
  }
}

TEST_F(Window, CloseRequestEndsTheProgram) {
  TempDir dir;
  // SIGTERM reaches the window as the same quit event a window manager's close button sends.
  UnderXvfb(dir, "\"$1\" --record rec.txt > out.txt 2> err.txt &\npid=$!\n"
                 "timeout 20 xdotool search --sync --name '^zk_host_demo' > /dev/null 2>&1 || "
                 "sleep 2\nsleep 0.5\nkill -TERM $pid\nwait $pid\necho $? > status.txt\n");
  EXPECT_EQ(Status(dir), 0) << ReadText(dir / "err.txt");
  std::string rec = ReadText(dir / "rec.txt");
  EXPECT_EQ(rec.substr(0, 6), "clock ");
  EXPECT_NE(rec.find("\nclose\n"), std::string::npos) << rec;

  // The recorded close replays headless to the same end.
  hosttest::Result r =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt"}, dir.Path.string());
  EXPECT_EQ(r.Status, 0) << r.Err;
}

TEST_F(Window, RecordedSessionReplaysHeadless) {
  if (!hosttest::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TempDir dir;
  UnderXvfb(dir, std::string("\"$1\" --record rec.txt > out.txt 2> err.txt &\npid=$!\n") +
                     kFindWindow +
                     // Hotkeys: fullscreen there and back, a screenshot.
                     "xdotool key --delay 120 x x alt+Return\nsleep 0.3\n"
                     "xdotool key alt+Return Print\nsleep 0.2\n"
                     // Z held while the window loses the focus: the program sees it let go.
                     "xdotool keydown z\nsleep 0.2\n"
                     "xdotool windowfocus $(xwininfo -root | awk '/Window id:/ { print $4 }')\n"
                     "sleep 0.2\nxdotool keyup z\nxdotool windowfocus --sync \"$wid\"\nsleep 0.2\n"
                     "xdotool key x Escape\nsleep 0.3\n"
                     "xdotool type --delay 120 'go on'\nxdotool key Return\n"
                     "wait $pid\necho $? > status.txt\n");
  ASSERT_EQ(Status(dir), 45) << ReadText(dir / "err.txt");
  std::string windowOut = ReadText(dir / "out.txt"), windowFile = ReadText(dir / "demo.txt");
  EXPECT_NE(windowOut.find("DEMO 3\n\ngo on\nBYE go on\n"), std::string::npos) << windowOut;
  // What the program was given: no hotkey, and Z released when the focus went.
  std::string rec = ReadText(dir / "rec.txt"), keys;
  std::istringstream lines(rec);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("wait ", 0) != 0 && line.rfind("clock ", 0) != 0) keys += line + "|";
  EXPECT_EQ(keys,
            "press X|release X|press X|release X|press Left Alt|release Left Alt|"
            "press Left Alt|release Left Alt|press Z|release Z|press X|release X|"
            "press Escape|release Escape|press G|release G|press O|release O|press Space|"
            "release Space|press O|release O|press N|release N|press Return|");
  windowOut = windowOut.substr(windowOut.find("DEMO"));  // after the screenshot's name

  std::filesystem::remove(dir / "demo.txt");
  hosttest::Result r =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt"}, dir.Path.string());
  EXPECT_EQ(r.Status, 45) << r.Err;
  EXPECT_EQ(r.Out, windowOut);                      // the same last screen
  EXPECT_EQ(ReadText(dir / "demo.txt"), windowFile);  // the same file, to the tick
}

TEST(WindowWithoutDisplay, SaysSoAndFails) {
  if (!HasWindow()) GTEST_SKIP() << "built without SDL2: no window host";
  TempDir dir;
  // SDL would fall back to a driver that shows nothing; the host refuses it.
  hosttest::Result r = hosttest::Run(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy",
       hosttest::DemoPath()},
      dir.Path.string());
  EXPECT_NE(r.Status, 0);
  EXPECT_NE(r.Err.find("no display"), std::string::npos) << r.Err;
  hosttest::Result fallback = hosttest::Run(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
       hosttest::DemoPath()},
      dir.Path.string());
  EXPECT_NE(fallback.Status, 0);
  EXPECT_NE(fallback.Err.find("no display"), std::string::npos) << fallback.Err;
}

}  // namespace
