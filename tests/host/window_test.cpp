// The window host under Xvfb: the window opens and shows the program, Print Screen and the
// script's shots write the expected pixels, a close request ends the program, and a session
// driven with xdotool and recorded replays headless to the same end. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "host_test_util.h"

namespace {

using hosttest::ReadPng;
using hosttest::ReadText;
using hosttest::TempDir;
using hosttest::WriteText;

// Runs the shell script `drive` in `dir` under a fresh X server; the script gets the demo's
// path as $1 and leaves the demo's exit status in status.txt.
hosttest::Result UnderXvfb(const TempDir& dir, const std::string& drive,
                           const std::string& screen = "1024x768x24") {
  WriteText(dir / "drive.sh", drive);
  // In a sanitizer build, the leak check stays off for the window: the display libraries SDL
  // loads (D-Bus, GL drivers it loads and unloads again) keep allocations of their own.
  // Tests run in parallel: each starts looking for a free display at a number of its own.
  std::string first = std::to_string(200 + getpid() % 700);
  // The window's remembered settings stay in the test's folder.
  return hosttest::Run({"env", "ASAN_OPTIONS=detect_leaks=0", "XDG_CONFIG_HOME=" + dir / "config",
                        "timeout", "60", "xvfb-run", "-a",
                        "-n", first, "-s", "-screen 0 " + screen, "sh", "drive.sh",
                        hosttest::DemoPath()},
                       dir.Path().string());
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
      hosttest::Run({hosttest::DemoPath(), "--headless", "s.txt"}, headless.Path().string());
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
    std::string err = ReadText(window / "err.txt");
    EXPECT_NE(err.find("zk_host_demo: screenshot zk_host_demo-0002.png\n"), std::string::npos)
        << err;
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
  // SIGTERM ends the program through its halt, with the status a shell gives a signal's end.
  UnderXvfb(dir, "\"$1\" --record rec.txt > out.txt 2> err.txt &\npid=$!\n"
                 "timeout 20 xdotool search --sync --name '^zk_host_demo' > /dev/null 2>&1 || "
                 "sleep 2\nsleep 0.5\nkill -TERM $pid\nwait $pid\necho $? > status.txt\n");
  EXPECT_EQ(Status(dir), 128 + 15) << ReadText(dir / "err.txt");
  std::string rec = ReadText(dir / "rec.txt");
  EXPECT_EQ(rec.substr(0, 6), "clock ");
  EXPECT_NE(rec.find("\nclose\n"), std::string::npos) << rec;

  // The end is recorded as a close, which replays headless to the same end of the program.
  hosttest::Result r =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt"}, dir.Path().string());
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
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt"}, dir.Path().string());
  EXPECT_EQ(r.Status, 45) << r.Err;
  EXPECT_EQ(r.Out, windowOut);                      // the same last screen
  EXPECT_EQ(ReadText(dir / "demo.txt"), windowFile);  // the same file, to the tick
}

// Starts the demo with `args`, waits for its window and leaves its id in $wid.
std::string StartDemo(const std::string& args) {
  return "\"$1\" " + args + " > out.txt 2> err.txt &\npid=$!\n" +
         "wid=$(timeout 20 xdotool search --sync --name '^zk_host_demo' | head -1)\nsleep 0.5\n";
}
const char* const kEndDemo = "kill -TERM $pid\nwait $pid\necho $? > status.txt\n";

// The picture's extent in a picture of the window (the bars are black), and the lengths of
// the runs of red and of blue pixels along one row or column of it.
struct Measured {
  int X0 = -1, Y0 = -1, X1 = -1, Y1 = -1;
};
Measured Extent(const hosttest::Png& p) {
  Measured m;
  for (int y = 0; y < p.Height; y++)
    for (int x = 0; x < p.Width; x++)
      if (p.At(x, y) != 0) {
        if (m.X0 < 0 || x < m.X0) m.X0 = x;
        if (m.Y0 < 0) m.Y0 = y;
        m.X1 = std::max(m.X1, x + 1), m.Y1 = y + 1;
      }
  return m;
}
std::vector<int> Runs(const hosttest::Png& p, int x0, int y0, int dx, int dy, int count) {
  std::vector<int> runs;
  int last = -1;
  for (int i = 0; i < count; i++) {
    int red = (p.At(x0 + i * dx, y0 + i * dy) >> 16) >= 128;
    if (red == last) runs.back()++;
    else runs.push_back(1);
    last = red;
  }
  return runs;
}

// How many pixels along the line are blends, neither the red nor the blue of the stripes.
int Blends(const hosttest::Png& p, int x0, int y0, int dx, int dy, int count) {
  int n = 0;
  for (int i = 0; i < count; i++) {
    uint32_t v = p.At(x0 + i * dx, y0 + i * dy);
    n += v != 0xFF0000u && v != 0x0000AAu;
  }
  return n;
}

class WindowTools : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    if (IsSkipped()) return;
    if (!hosttest::Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (!hosttest::Installed("import")) GTEST_SKIP() << "ImageMagick's import is not installed";
  }
};

// Each scaling mode at three window sizes (set through the remembered settings), measured in
// a picture of the window: every source row and column within a pixel of its neighbours, the
// rows all alike in integer mode, and the settings written back as the window had them.
TEST_F(WindowTools, ScaledRowsAndColumnsMeasuredInTheWindow) {
  TempDir dir;
  struct Case {
    const char* Mode;
    int W, H;
    Measured Expected;    // where the picture is
    bool Renderer = false;  // through SDL's renderer, as with a GPU, not the window surface
  };
  const Case cases[] = {
      {"sharp", 960, 720, {0, 0, 960, 720}},        {"sharp", 1280, 1024, {0, 32, 1280, 992}},
      {"sharp", 1920, 1080, {240, 0, 1680, 1080}},  {"nearest", 960, 720, {0, 0, 960, 720}},
      {"nearest", 1280, 1024, {0, 32, 1280, 992}},  {"nearest", 1920, 1080, {240, 0, 1680, 1080}},
      {"integer", 960, 720, {80, 60, 880, 660}},    {"integer", 1280, 1024, {106, 112, 1173, 912}},
      {"integer", 1920, 1080, {293, 40, 1626, 1040}},
      {"sharp", 960, 720, {0, 0, 960, 720}, true},
      {"integer", 1920, 1080, {293, 40, 1626, 1040}, true},
  };
  auto nameOf = [](const Case& c) {
    return std::string(c.Mode) + "-" + std::to_string(c.W) + (c.Renderer ? "-renderer" : "");
  };
  std::string drive = "mkdir -p config/zarvo-krenith\n";
  for (const Case& c : cases) {
    std::string name = nameOf(c);
    drive += "printf 'width = " + std::to_string(c.W) + "\\nheight = " + std::to_string(c.H) +
             "\\nx = 0\\ny = 0\\nscale = " + c.Mode + "\\n' > config/zarvo-krenith/host.cfg\n" +
             (c.Renderer ? "export SDL_RENDER_DRIVER=software\n" : "unset SDL_RENDER_DRIVER\n") +
             StartDemo("--pattern") + "import -window \"$wid\" " + name + ".png\n" + kEndDemo +
             "cp config/zarvo-krenith/host.cfg " + name + ".cfg\n";
  }
  UnderXvfb(dir, drive, "1920x1080x24");
  for (const Case& c : cases) {
    std::string name = nameOf(c);
    SCOPED_TRACE(name);
    hosttest::Png p = ReadPng(dir / (name + ".png"));
    ASSERT_EQ(p.Width, c.W);
    ASSERT_EQ(p.Height, c.H);
    Measured m = Extent(p);
    EXPECT_EQ(m.X0, c.Expected.X0);
    EXPECT_EQ(m.Y0, c.Expected.Y0);
    EXPECT_EQ(m.X1, c.Expected.X1);
    EXPECT_EQ(m.Y1, c.Expected.Y1);
    int w = m.X1 - m.X0, h = m.Y1 - m.Y0;
    // Rows down the top half (the last run is cut off), columns across the bottom half.
    std::vector<int> rows = Runs(p, m.X0 + w / 2, m.Y0, 0, 1, h * 9 / 20);
    rows.pop_back();
    std::vector<int> columns = Runs(p, m.X0, m.Y0 + h * 3 / 4, 1, 0, w);
    EXPECT_GE(rows.size(), 80u);
    EXPECT_EQ(columns.size(), 320u);
    auto [rlo, rhi] = std::minmax_element(rows.begin(), rows.end());
    auto [clo, chi] = std::minmax_element(columns.begin(), columns.end());
    EXPECT_LE(*rhi - *rlo, 1);
    EXPECT_LE(*chi - *clo, 1);
    if (std::string(c.Mode) == "integer") {
      EXPECT_EQ(*rhi, *rlo);
      EXPECT_EQ(*rlo * 200, h);
    }
    // Filtered where the size is no whole multiple, crisp where it is, never with nearest.
    bool nearest = std::string(c.Mode) == "nearest";
    int rowBlends = Blends(p, m.X0 + w / 2, m.Y0, 0, 1, h * 9 / 20);
    int columnBlends = Blends(p, m.X0, m.Y0 + h * 3 / 4, 1, 0, w);
    EXPECT_EQ(rowBlends > 0, !nearest && h % 200 != 0) << rowBlends;
    EXPECT_EQ(columnBlends > 0, !nearest && w % 320 != 0) << columnBlends;
    // The window's settings came back as they went in.
    std::string cfg = ReadText(dir / (name + ".cfg"));
    EXPECT_NE(cfg.find("width = " + std::to_string(c.W) + "\nheight = " + std::to_string(c.H) +
                       "\n"),
              std::string::npos)
        << cfg;
    EXPECT_NE(cfg.find(std::string("scale = ") + c.Mode + "\n"), std::string::npos) << cfg;
  }
}

// The window puts its own pictures on an X server with shared memory, and takes SDL's window
// surface without it: both show the same pixels, the whole first picture and the small
// changes after it (three squares drawn for three keys) alike. Only the bottom source row,
// where the tick line grows with the run's own time, is left out of the compare.
TEST_F(WindowTools, OwnPutAndWindowSurfaceShowTheSame) {
  const std::string drive =
      "mkdir -p config/zarvo-krenith\n"
      "printf 'width = 960\\nheight = 720\\nx = 0\\ny = 0\\nscale = sharp\\n' > "
      "config/zarvo-krenith/host.cfg\n" +
      StartDemo("--pattern") + "xdotool windowfocus --sync \"$wid\"\nsleep 0.3\n" +
      "xdotool key --delay 150 x x x\nsleep 0.4\nimport -window \"$wid\" shot.png\n" + kEndDemo;
  TempDir shared, plain;
  UnderXvfb(shared, drive);
  UnderXvfb(plain, drive, "1024x768x24 -extension MIT-SHM");
  hosttest::Png a = ReadPng(shared / "shot.png"), b = ReadPng(plain / "shot.png");
  ASSERT_EQ(a.Width, 960);
  ASSERT_EQ(a.Height, 720);
  ASSERT_EQ(b.Width, 960);
  ASSERT_EQ(b.Height, 720);
  // Source rows 10 to 19 hold the squares, 12 source columns apart: 3.6 window rows and 3
  // window columns each.
  for (const hosttest::Png* p : {&a, &b})
    for (int square = 0; square < 3; square++) EXPECT_EQ(p->At(square * 36 + 15, 54), 0xFFFF00u);
  EXPECT_NE(a.At(3 * 36 + 15, 54), 0xFFFF00u);
  const int kept = 720 - 8;  // above the tick line and its blend with the row over it
  int differing = 0;
  for (int y = 0; y < kept; y++)
    for (int x = 0; x < 960; x++) differing += a.At(x, y) != b.At(x, y);
  EXPECT_EQ(differing, 0);
}

// The presenter takes the server's note of every put before it draws into the shared memory
// again: after 300 pictures drawn back to back, at most the last put's note waits on its
// connection, no picture was drawn while the server could still be reading the memory, and
// every put but the last had its note taken.
TEST_F(Window, PresenterTakesEveryPutsNoteBeforeDrawingAgain) {
#ifndef ZK_PRESENT_PROBE_PATH
  GTEST_SKIP() << "built without libX11's shared-memory extension: no X presenter";
#else
  TempDir dir;
  UnderXvfb(dir, std::string("'") + ZK_PRESENT_PROBE_PATH +
                     "' 300 > out.txt 2> err.txt\necho $? > status.txt\n");
  ASSERT_EQ(Status(dir), 0) << ReadText(dir / "err.txt");
  int puts = -1, completions = -1, overdrawn = -1, waiting = -1;
  std::string out = ReadText(dir / "out.txt");
  ASSERT_EQ(std::sscanf(out.c_str(), "puts=%d completions=%d overdrawn=%d waiting=%d", &puts,
                        &completions, &overdrawn, &waiting),
            4)
      << out;
  EXPECT_EQ(puts, 300);
  EXPECT_LE(waiting, 1);
  EXPECT_EQ(overdrawn, 0);
  EXPECT_EQ(completions, puts - 1);  // the last put's note is taken before the next picture
#endif
}

// Away from the window, the machine's time stands still: the tick line the demo draws does not
// grow in two seconds, and goes on once the window has the focus again; with
// --no-focus-pause it runs on.
TEST_F(WindowTools, UnfocusedTheMachineStandsStill) {
  TempDir dir;
  const std::string root = "xdotool windowfocus $(xwininfo -root | awk '/Window id:/ { print $4 }')\n";
  std::string drive;
  for (const char* run : {"paused", "running"}) {
    std::string r = run;
    drive += StartDemo(r == "running" ? "--no-focus-pause --record rec-" + r + ".txt"
                                      : "--record rec-" + r + ".txt") +
             "xdotool windowfocus --sync \"$wid\"\nsleep 0.3\n" + root + "sleep 0.3\n" +
             "import -window \"$wid\" " + r + "-a.png\nsleep 2\nimport -window \"$wid\" " + r +
             "-b.png\nxdotool windowfocus --sync \"$wid\"\nsleep 0.5\nimport -window \"$wid\" " +
             r + "-c.png\n" + kEndDemo + "cp status.txt status-" + r + ".txt\n";
  }
  UnderXvfb(dir, drive);
  hosttest::Png a = ReadPng(dir / "paused-a.png"), b = ReadPng(dir / "paused-b.png"),
                c = ReadPng(dir / "paused-c.png");
  ASSERT_GT(a.Width, 0);
  EXPECT_TRUE(a.Rgb == b.Rgb) << "the picture changed while the window was away";
  EXPECT_FALSE(b.Rgb == c.Rgb) << "the machine did not go on with the focus back";
  hosttest::Png ra = ReadPng(dir / "running-a.png"), rb = ReadPng(dir / "running-b.png");
  ASSERT_GT(ra.Width, 0);
  EXPECT_FALSE(ra.Rgb == rb.Rgb) << "--no-focus-pause stood still";
  EXPECT_EQ(ReadText(dir / "status-paused.txt"), "143\n");

  // The recording of the paused run knows nothing of the pause: it replays headless to the
  // same end, the machine time the recording ends at less than the run's wall time by the
  // pause.
  hosttest::Result replay =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec-paused.txt"}, dir.Path().string());
  EXPECT_EQ(replay.Status, 0) << replay.Err;
}

// The window's own keys: Alt+P sends the program Pause (and never P), F12 saves a screenshot,
// and the recording replays headless.
TEST_F(WindowTools, HotkeysPressPauseAndTakeScreenshots) {
  TempDir dir;
  UnderXvfb(dir, StartDemo("--record rec.txt") + "xdotool windowfocus --sync \"$wid\"\n" +
                     "sleep 0.3\nxdotool key alt+p\nsleep 0.2\nxdotool key F12\nsleep 0.3\n" +
                     kEndDemo);
  EXPECT_EQ(Status(dir), 143) << ReadText(dir / "err.txt");
  std::string rec = ReadText(dir / "rec.txt");
  EXPECT_NE(rec.find("press Left Alt\n"), std::string::npos) << rec;
  size_t press = rec.find("press Pause\n");
  EXPECT_NE(press, std::string::npos) << rec;
  EXPECT_NE(rec.find("release Pause\n", press), std::string::npos) << rec;
  EXPECT_EQ(rec.find("press P\n"), std::string::npos) << rec;
  EXPECT_EQ(rec.find("F12"), std::string::npos) << rec;
  EXPECT_NE(ReadText(dir / "err.txt").find("screenshot zk_host_demo-0001.png\n"), std::string::npos);
  EXPECT_EQ(ReadPng(dir / "zk_host_demo-0001.png").Width, 1280);
  hosttest::Result replay =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt"}, dir.Path().string());
  EXPECT_EQ(replay.Status, 0) << replay.Err;
}

// Without a window manager, Alt+Enter covers the screen with the window and the whole picture,
// a second one puts the window back as it was, and a run ended on the full screen keeps the
// window beneath it.
TEST_F(WindowTools, FullscreenWithoutAWindowManager) {
  TempDir dir;
  UnderXvfb(dir, StartDemo("") + "xdotool windowfocus --sync \"$wid\"\nsleep 0.2\n" +
                     "xdotool key alt+Return\nsleep 0.6\nxwininfo -id \"$wid\" > full.txt\n" +
                     "import -window root full.png\nxdotool key alt+Return\nsleep 0.6\n" +
                     "xwininfo -id \"$wid\" > back.txt\nimport -window \"$wid\" back.png\n" +
                     "xdotool key alt+Return\nsleep 0.6\n" + kEndDemo);
  EXPECT_EQ(Status(dir), 143) << ReadText(dir / "err.txt");
  std::string full = ReadText(dir / "full.txt"), back = ReadText(dir / "back.txt");
  EXPECT_NE(full.find("Width: 1024\n"), std::string::npos) << full;
  EXPECT_NE(full.find("Height: 768\n"), std::string::npos) << full;
  hosttest::Png f = ReadPng(dir / "full.png");
  ASSERT_EQ(f.Width, 1024);
  // The demo's red top half and blue bottom half, over the whole screen: no cropped corner.
  EXPECT_EQ(f.At(0, 0), 0xFF0000u);
  EXPECT_EQ(f.At(1023, 370), 0xFF0000u);
  EXPECT_EQ(f.At(0, 400), 0x0000AAu);
  EXPECT_EQ(f.At(1023, 760), 0x0000AAu);
  EXPECT_NE(back.find("Width: 640\n"), std::string::npos) << back;
  hosttest::Png b = ReadPng(dir / "back.png");
  ASSERT_EQ(b.Width, 640);
  EXPECT_EQ(b.At(639, 0), 0xFF0000u);
  EXPECT_EQ(b.At(0, 470), 0x0000AAu);
  // Closed on the full screen: remembered as fullscreen over the window as it was, not as a
  // window the screen's size.
  std::string cfg = ReadText(dir / "config/zarvo-krenith/host.cfg");
  EXPECT_NE(cfg.find("fullscreen = yes\n"), std::string::npos) << cfg;
  EXPECT_EQ(cfg.find("width"), std::string::npos) << cfg;
  EXPECT_EQ(cfg.find("x = "), std::string::npos) << cfg;
}

// The window moved once opens there again on each of the next three starts, its frame
// included, under a window manager (openbox, whose frame adds a title bar above the window)
// and without one; host.cfg keeps the frame's corner, and no corner for a window left where
// it opened.
TEST_F(WindowTools, ReopensWhereItWasLeft) {
  for (bool manager : {true, false}) {
    SCOPED_TRACE(manager ? "openbox" : "no window manager");
    if (manager && !hosttest::Installed("openbox")) {
      std::printf("[  SKIPPED ] openbox is not installed\n");
      continue;
    }
    TempDir dir;
    std::string drive = manager ? "openbox --sm-disable >/dev/null 2>&1 &\nsleep 1\n" : "";
    // A first run left where it opened remembers no position.
    drive += StartDemo("") + kEndDemo + "cp config/zarvo-krenith/host.cfg first.cfg\n";
    for (int start = 1; start <= 4; start++) {
      drive += StartDemo("");
      if (start == 1) drive += "xdotool windowmove \"$wid\" 300 200\nsleep 0.5\n";
      drive += "xwininfo -id \"$wid\" | grep Absolute >> where.txt\n" + std::string(kEndDemo);
    }
    UnderXvfb(dir, drive, "1280x1024x24");
    std::istringstream where(ReadText(dir / "where.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(where, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u) << ReadText(dir / "err.txt");
    for (size_t i = 2; i < lines.size(); i++) EXPECT_EQ(lines[i], lines[i % 2]) << i / 2 + 1;
    // xdotool moved the window to (300, 200): its frame there under openbox, the inside
    // below the title bar.
    std::string cfg = ReadText(dir / "config/zarvo-krenith/host.cfg");
    EXPECT_NE(cfg.find("x = 300\ny = 200\ndisplay = 1\n"), std::string::npos) << cfg;
    EXPECT_EQ(ReadText(dir / "first.cfg").find("x = "), std::string::npos)
        << ReadText(dir / "first.cfg");
    EXPECT_EQ(lines[1].find(" 200"), manager ? std::string::npos : lines[1].size() - 4)
        << lines[1];
  }
}

// Maximised and fullscreen are states over the normal window, under openbox and xfwm4: a
// window sized and moved, then maximised, remembers its normal size and place with the state;
// the next start opens maximised and un-maximising gives the normal window back. The window
// manager's own fullscreen is remembered as fullscreen over the same normal window.
TEST_F(WindowTools, MaximisedAndFullscreenAreStatesOverTheNormalWindow) {
  if (!hosttest::Installed("wmctrl")) GTEST_SKIP() << "wmctrl is not installed";
  for (std::string manager : {"openbox", "xfwm4"}) {
    SCOPED_TRACE(manager);
    if (!hosttest::Installed(manager) ||
        (manager == "xfwm4" && !hosttest::Installed("dbus-run-session"))) {
      std::printf("[  SKIPPED ] %s is not installed\n", manager.c_str());
      continue;
    }
    TempDir dir;
    const std::string look = "xwininfo -id \"$wid\" | grep -E 'Absolute|Width|Height' > ";
    const std::string state = "wmctrl -i -r \"$wid\" -b ";
    std::string drive = manager == "openbox" ? "openbox --sm-disable >/dev/null 2>&1 &\n"
                                             : "dbus-run-session xfwm4 --compositor=off "
                                               ">/dev/null 2>&1 &\n";
    drive += "sleep 1.5\n" + StartDemo("") + "xdotool windowsize \"$wid\" 700 500\nsleep 0.3\n" +
             "xdotool windowmove \"$wid\" 150 100\nsleep 0.5\n" + look + "normal.txt\n" + state +
             "add,maximized_vert,maximized_horz\nsleep 0.7\n" + kEndDemo +
             "cp config/zarvo-krenith/host.cfg maximised.cfg\n" + StartDemo("") + "sleep 0.3\n" +
             look + "reopened.txt\n" + state + "remove,maximized_vert,maximized_horz\nsleep 0.7\n" +
             look + "back.txt\n" + state + "add,fullscreen\nsleep 0.7\n" + look + "full.txt\n" +
             kEndDemo;
    UnderXvfb(dir, drive, "1280x1024x24");
    const std::string normal = ReadText(dir / "normal.txt");
    ASSERT_NE(normal.find("Width: 700\n"), std::string::npos) << normal << ReadText(dir / "err.txt");
    std::string cfg = ReadText(dir / "maximised.cfg");
    EXPECT_NE(cfg.find("width = 700\nheight = 500\nx = 150\ny = 100\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("maximised = yes\n"), std::string::npos) << cfg;
    EXPECT_NE(ReadText(dir / "reopened.txt").find("Width: 1280\n"), std::string::npos)
        << ReadText(dir / "reopened.txt");
    EXPECT_EQ(ReadText(dir / "back.txt"), normal);
    EXPECT_NE(ReadText(dir / "full.txt").find("Height: 1024\n"), std::string::npos)
        << ReadText(dir / "full.txt");
    cfg = ReadText(dir / "config/zarvo-krenith/host.cfg");
    EXPECT_NE(cfg.find("width = 700\nheight = 500\nx = 150\ny = 100\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("fullscreen = yes\nmaximised = no\n"), std::string::npos) << cfg;
  }
}

// A remembered position off every screen (a display that is gone) opens in the middle of the
// screen instead.
TEST_F(WindowTools, APositionOffEveryScreenIsBroughtBack) {
  TempDir dir;
  UnderXvfb(dir, "mkdir -p config/zarvo-krenith\nprintf 'x = 3000\\ny = -900\\n' > "
                 "config/zarvo-krenith/host.cfg\n" +
                     StartDemo("") + "xwininfo -id \"$wid\" > info.txt\n" + kEndDemo);
  std::string info = ReadText(dir / "info.txt");
  EXPECT_NE(info.find("Absolute upper-left X:  192\n"), std::string::npos) << info;  // 1024-640
  EXPECT_NE(info.find("Absolute upper-left Y:  144\n"), std::string::npos) << info;  // 768-480
  // Not moved by the player: the file keeps what it had.
  EXPECT_NE(ReadText(dir / "config/zarvo-krenith/host.cfg").find("x = 3000\ny = -900\n"),
            std::string::npos);
}

// Options on the command line are for that run: --size gives the window's inside, --aspect
// square at 960x600 shows each pixel as 3x3, and neither they nor --scale go into host.cfg;
// --display names a display that is not there; a --size larger than the display fits it.
TEST_F(WindowTools, CommandLineOptionsAreForOneRun) {
  TempDir dir;
  UnderXvfb(dir, StartDemo("--size 640x480 --scale nearest") +
                     "xwininfo -id \"$wid\" > sized.txt\n" + kEndDemo +
                     "cp config/zarvo-krenith/host.cfg sized.cfg\n" +
                     StartDemo("--pattern --aspect square --size 960x600") +
                     "import -window \"$wid\" square.png\n" + kEndDemo +
                     StartDemo("--display 3") + "xwininfo -id \"$wid\" > third.txt\n" + kEndDemo +
                     "cp err.txt third-err.txt\n" + StartDemo("--size 3000x3000") + "xwininfo -id \"$wid\" > big.txt\n" +
                     kEndDemo);
  // A size larger than the display: made to fit it, with a line that says so.
  EXPECT_NE(ReadText(dir / "err.txt").find("zk_host_demo: --size 3000x3000 is larger than "
                                           "display 1 (1024x768); the window opens at "
                                           "1024x768\n"),
            std::string::npos)
      << ReadText(dir / "err.txt");
  EXPECT_NE(ReadText(dir / "big.txt").find("Width: 1024\n"), std::string::npos)
      << ReadText(dir / "big.txt");
  // A display that is not there: the first, and a line that says so.
  EXPECT_NE(ReadText(dir / "third-err.txt").find("zk_host_demo: there is no display 3 (there is "
                                                 "1); the window opens on the first\n"),
            std::string::npos)
      << ReadText(dir / "third-err.txt");
  EXPECT_NE(ReadText(dir / "third.txt").find("Absolute upper-left X:  192\n"), std::string::npos);
  std::string sized = ReadText(dir / "sized.txt");
  EXPECT_NE(sized.find("Width: 640\n"), std::string::npos) << sized;
  EXPECT_NE(sized.find("Height: 480\n"), std::string::npos) << sized;
  std::string cfg = ReadText(dir / "sized.cfg");
  EXPECT_NE(cfg.find("scale = sharp\n"), std::string::npos) << cfg;
  EXPECT_EQ(cfg.find("width"), std::string::npos) << cfg;
  cfg = ReadText(dir / "config/zarvo-krenith/host.cfg");
  EXPECT_NE(cfg.find("aspect = 4:3\n"), std::string::npos) << cfg;
  EXPECT_EQ(cfg.find("width"), std::string::npos) << cfg;

  hosttest::Png p = ReadPng(dir / "square.png");
  ASSERT_EQ(p.Width, 960);
  ASSERT_EQ(p.Height, 600);
  Measured m = Extent(p);
  EXPECT_EQ(m.X0, 0);
  EXPECT_EQ(m.Y0, 0);
  EXPECT_EQ(m.X1, 960);
  EXPECT_EQ(m.Y1, 600);
  std::vector<int> rows = Runs(p, 480, 0, 0, 1, 270), columns = Runs(p, 0, 450, 1, 0, 960);
  rows.pop_back();  // cut off by the end of the line
  EXPECT_EQ(columns, std::vector<int>(320, 3));
  EXPECT_EQ(rows, std::vector<int>(rows.size(), 3));
  EXPECT_GE(rows.size(), 80u);
  EXPECT_EQ(Blends(p, 480, 0, 0, 1, 270) + Blends(p, 0, 450, 1, 0, 960), 0);
}

// A host.cfg with a typo, a display and a width out of range, a height larger than the
// display, binary bytes and a comment: each odd line is named once, the other settings apply
// (square pixels), the window opens on the screen, and after a run that changed the size the
// odd lines and the comment are still there, the size on the lines that held it.
TEST_F(WindowTools, AnOddHostCfgIsForgivenAndKept) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "config/zarvo-krenith");
  const std::string cfg =
      "# mine\naspect = square\nwidht = 700\ndisplay = 999\nwidth = 99999\nheight = 5000\n"
      "\x01\x1b[2Jbinary\n";
  WriteText(dir / "config/zarvo-krenith/host.cfg", cfg);
  UnderXvfb(dir, StartDemo("") + "xwininfo -id \"$wid\" > info.txt\n" +
                     "xdotool windowsize --sync \"$wid\" 700 500\nsleep 0.5\n" + kEndDemo);
  EXPECT_EQ(Status(dir), 143);
  EXPECT_EQ(ReadText(dir / "err.txt"),
            "zk_host_demo: host.cfg line 3: widht = 700 names no setting; left as it is\n"
            "zk_host_demo: host.cfg line 4: display = 999 is out of range (1 to 64); left as it "
            "is\n"
            "zk_host_demo: host.cfg line 5: width = 99999 is out of range (320 to 16384); left "
            "as it is\n"
            "zk_host_demo: host.cfg line 7: \\x01\\x1b[2Jbinary is not name = value; left as it "
            "is\n");
  std::string info = ReadText(dir / "info.txt");
  EXPECT_NE(info.find("Width: 640\n"), std::string::npos) << info;   // square pixels' default
  EXPECT_NE(info.find("Height: 768\n"), std::string::npos) << info;  // 5000 made to fit
  EXPECT_EQ(ReadText(dir / "config/zarvo-krenith/host.cfg"),
            "# mine\naspect = square\nwidht = 700\ndisplay = 999\nwidth = 700\nheight = 500\n"
            "\x01\x1b[2Jbinary\n");
}

// Closed on the full screen, the window remembers the size it had as a window, not the
// screen's; --display opens in the middle of that display whatever place was remembered.
TEST_F(WindowTools, FullscreenAndDisplayLeaveTheWindowsPlaceAlone) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "config/zarvo-krenith");
  WriteText(dir / "config/zarvo-krenith/host.cfg", "width = 700\nheight = 500\nx = 10\ny = 20\n");
  UnderXvfb(dir, StartDemo("") + kFindWindow + "xdotool key alt+Return\nsleep 0.5\n" +
                     "xwininfo -id \"$wid\" > full.txt\n" + kEndDemo +
                     "cp config/zarvo-krenith/host.cfg full.cfg\n" +
                     StartDemo("--display 1 --windowed") +
                     "xwininfo -id \"$wid\" > centred.txt\n" + kEndDemo);
  EXPECT_NE(ReadText(dir / "full.txt").find("Width: 1024\n"), std::string::npos)
      << ReadText(dir / "full.txt");
  std::string cfg = ReadText(dir / "full.cfg");
  EXPECT_NE(cfg.find("width = 700\nheight = 500\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("fullscreen = yes\n"), std::string::npos) << cfg;
  // In the middle of the 1024x768 screen, not at (10, 20).
  std::string centred = ReadText(dir / "centred.txt");
  EXPECT_NE(centred.find("Absolute upper-left X:  162\n"), std::string::npos) << centred;
  EXPECT_NE(centred.find("Absolute upper-left Y:  134\n"), std::string::npos) << centred;
}

// No display, or one nobody serves: one line that says which and why, status 1.
TEST(WindowWithoutDisplay, SaysSoAndFails) {
  if (!HasWindow()) GTEST_SKIP() << "built without SDL2: no window host";
  TempDir dir;
  // SDL would fall back to a driver that shows nothing; the host refuses it.
  hosttest::Result r = hosttest::Run(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy",
       hosttest::DemoPath()},
      dir.Path().string());
  EXPECT_NE(r.Status, 0);
  EXPECT_NE(r.Err.find("no display"), std::string::npos) << r.Err;
  hosttest::Result fallback = hosttest::Run(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
       hosttest::DemoPath()},
      dir.Path().string());
  EXPECT_NE(fallback.Status, 0);
  EXPECT_EQ(fallback.Err,
            "zk_host_demo: cannot open a window: no display is set (DISPLAY is empty); "
            "--headless SCRIPT runs without a display\n");
  // A display nobody serves: one line of ours naming it, none of the display libraries'.
  // (In a sanitizer build the leak check stays off: D-Bus, which SDL starts, keeps its own.)
  // The first display from :77 up that no server holds (a socket or a lock of its number).
  int unserved = 77;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unserved)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(unserved) + "-lock"))
    unserved++;
  const std::string display = ":" + std::to_string(unserved);
  hosttest::Result gone = hosttest::Run(
      {"env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + display,
       "ASAN_OPTIONS=detect_leaks=0", hosttest::DemoPath()},
      dir.Path().string());
  EXPECT_EQ(gone.Status, 1);
  EXPECT_EQ(gone.Err, "zk_host_demo: cannot open a window on display " + display +
                          " (no X server runs there); --headless SCRIPT runs without a display\n");
}

}  // namespace
