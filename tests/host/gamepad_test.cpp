// Pads in the window: the key each settings byte names, the counting that makes many controls
// one key, and the real window host driven by SDL's virtual joysticks, its bytes read back at
// the keyboard controller (grey keys with their E0h prefix, Pause's six bytes on press).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "host/pad_map.h"
#include "host/live_core.h"
#include "host_test_util.h"

namespace {

using host::PadControl;
using host::PadKey;
using hosttest::ReadText;
using hosttest::TempDir;
using hosttest::WriteText;

TEST(PadSettings, EachScanCodeBecomesTheKeyThatSendsIt) {
  const struct {
    uint8_t Code;
    uint16_t Usage;
  } cases[] = {
      {0x4B, 80},   // Left: the grey key, not keypad 4
      {0x4D, 79},   // Right
      {0x48, 82},   // Up
      {0x52, 73},   // Insert, not keypad 0
      {0x4C, 93},   // keypad 5: no grey key sends it
      {0x4E, 87},   // keypad +
      {0x1D, 224},  // left Ctrl, not the right one
      {0x38, 226},  // left Alt
      {0x1C, 40},   // the main Return
      {0x39, 44},   // Space
      {0x1E, 4},    // A
      {0x01, 41},   // Escape
      {0x00, 0},    // no key sends these
      {0x54, 0},
      {0x9D, 0},    // a release code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(host::UsageForScanCode(c.Code), c.Usage);
  }
}

// A settings file: the three key codes, then the three speeds (1, 1, 0.1) as the file has them.
std::string Settings(uint8_t left, uint8_t right, uint8_t fire) {
  std::string s{char(left), char(right), char(fire)};
  const uint8_t one[6] = {0x81, 0, 0, 0, 0, 0};
  const uint8_t tenth[6] = {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C};
  for (const uint8_t* r : {one, one, tenth}) s.append(reinterpret_cast<const char*>(r), 6);
  return s;
}

// The pads press the keys the program compares now, as it tells them; none told (a program
// with no settings yet): the usual Left, Right and Ctrl.
TEST(PadSettings, ThePadsPressTheKeysTheProgramComparesNow) {
  static uint32_t now = 0;
  host::ProgramInfo info{"p", "1", host::CloseAction::Quit};
  info.PlayKeys = [] { return now; };
  const struct {
    uint32_t Codes;
    uint16_t Left, Right, Fire;
  } cases[] = {
      {0, 80, 79, 224},                    // no settings yet: the defaults
      {0x39'4D'1E, 4, 79, 44},             // fire on Space, left on A
      {0x1D'4B'4D, 79, 80, 224},           // left and right swapped
      {0x9D'20'1E, 4, 7, 0},               // a code no key sends
  };
  for (const auto& c : cases) {
    now = c.Codes;
    host::GameKeys keys = host::PlayKeysOf(host::PlayScansOf(info));
    EXPECT_EQ(keys.MoveLeft, c.Left) << c.Codes;
    EXPECT_EQ(keys.MoveRight, c.Right) << c.Codes;
    EXPECT_EQ(keys.Fire, c.Fire) << c.Codes;
  }
  info.PlayKeys = nullptr;
  EXPECT_EQ(host::PlayScansOf(info), host::kDefaultPlayScans);
}

std::vector<PadKey> Set(host::PadPresses& p, int pad, PadControl control, uint16_t usage) {
  std::vector<PadKey> out;
  p.Set(pad, control, usage, out);
  return out;
}

using Keys = std::vector<PadKey>;

TEST(PadPresses, AKeyIsHeldWhileAnyControlOfAnyPadHoldsIt) {
  host::PadPresses p;
  EXPECT_EQ(Set(p, 0, PadControl::DpadRight, 79), (Keys{{79, true}}));
  EXPECT_EQ(Set(p, 0, PadControl::LeftStickX, 79), Keys{});  // the stick too: still one key
  EXPECT_EQ(Set(p, 1, PadControl::DpadRight, 79), Keys{});   // and the second pad
  EXPECT_EQ(Set(p, 0, PadControl::DpadRight, 0), Keys{});
  EXPECT_EQ(Set(p, 0, PadControl::LeftStickX, 80), (Keys{{80, true}}));  // across the middle
  std::vector<PadKey> out;
  p.Unplug(1, out);
  EXPECT_EQ(out, (Keys{{79, false}}));
  out.clear();
  p.Unplug(0, out);
  EXPECT_EQ(out, (Keys{{80, false}}));
  // After the host let go of everything, a control's release is no key and its next press is.
  Set(p, 0, PadControl::South, 224);
  p.Forget();
  EXPECT_EQ(Set(p, 0, PadControl::South, 0), Keys{});
  EXPECT_EQ(Set(p, 0, PadControl::South, 224), (Keys{{224, true}}));
}

TEST(PadMap, TheDeadZoneIsAQuarterOfTheRange) {
  EXPECT_EQ(host::AxisDirection(8192), 0);
  EXPECT_EQ(host::AxisDirection(8193), 1);
  EXPECT_EQ(host::AxisDirection(-8192), 0);
  EXPECT_EQ(host::AxisDirection(-8193), -1);
  EXPECT_EQ(host::AxisDirection(-32768), -1);
}

#ifdef ZK_PAD_PROBE_PATH
const char* const kProbe = ZK_PAD_PROBE_PATH;
#else
const char* const kProbe = nullptr;
#endif

bool HasWindow() { return kProbe != nullptr; }

// The virtual controller's buttons and axes, in SDL's game controller order.
enum { A = 0, B = 1, X = 2, Y = 3, Back = 4, Start = 6, LeftShoulder = 9, RightShoulder = 10,
       Up = 11, Down = 12, Left = 13, Right = 14 };
enum { LeftX = 0, LeftY = 1, RightTrigger = 5 };

std::string Press(int pad, int button) {
  return "button " + std::to_string(pad) + " " + std::to_string(button) + " 1\n";
}
std::string Let(int pad, int button) {
  return "button " + std::to_string(pad) + " " + std::to_string(button) + " 0\n";
}
std::string Tap(int button) { return Press(0, button) + Let(0, button); }
std::string Axis(int pad, int axis, int value) {
  return "axis " + std::to_string(pad) + " " + std::to_string(axis) + " " +
         std::to_string(value) + "\n";
}

struct PadRun {
  std::string Log;
  hosttest::Result Result;
};

// Runs the probe on the dummy video driver with the pad file `pads` and the settings file
// `settings` (none when empty); returns what reached the keyboard controller.
PadRun Probe(const std::string& pads, const std::string& settings = "",
             std::vector<std::string> probeOptions = {},
             std::vector<std::string> hostOptions = {}, const std::string& mappings = "") {
  TempDir dir;
  WriteText(dir / "pads.txt", pads);
  if (!mappings.empty()) WriteText(dir / "gamecontrollerdb.txt", mappings);
  if (!settings.empty()) WriteText(dir / "zkrent.cfg", settings);
  std::vector<std::string> argv{"env", "ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=dummy",
                                kProbe};
  argv.insert(argv.end(), probeOptions.begin(), probeOptions.end());
  argv.push_back("pads.txt");
  argv.insert(argv.end(), hostOptions.begin(), hostOptions.end());
  PadRun run;
  run.Result = hosttest::Run(argv, dir.Path().string());
  run.Log = ReadText(dir / "pad.log");
  return run;
}

class PadWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!HasWindow()) GTEST_SKIP() << "built without SDL2: no window host";
  }
};

TEST_F(PadWindow, EveryControlOfTheGameGivesItsKeysMakeAndBreakCodes) {
  PadRun run = Probe("attach controller\nwait 50\n"
                     "mark south\n" + Tap(A) +
                     "mark trigger\n" + Axis(0, RightTrigger, 0) + Axis(0, RightTrigger, -32768) +
                     "mark dpad\n" + Tap(Left) + Tap(Right) + Tap(Up) + Tap(Down) +
                     "mark start back\n" + Tap(Start) + Tap(Back) +
                     "mark north west\n" + Tap(Y) + Tap(X) +
                     "mark unmapped\n" + Tap(B) + Tap(LeftShoulder) + Axis(0, LeftY, 30000) +
                     Axis(0, LeftY, 0) +
                     "mark dead zone\n" + Axis(0, LeftX, 8192) + Axis(0, LeftX, -8192) +
                     "mark stick\n" + Axis(0, LeftX, 8193) + Axis(0, LeftX, -20000) +
                     Axis(0, LeftX, -8000));
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Log,
            "south: 1D 9D\n"
            "trigger: 1D 9D\n"
            "dpad: E0 4B E0 CB E0 4D E0 CD E0 48 E0 C8 E0 50 E0 D0\n"
            "start back: 1C 9C 01 81\n"
            "north west: 3B BB E1 1D 45 E1 9D C5\n"
            "unmapped:\n"
            "dead zone:\n"
            "stick: E0 4D E0 CD E0 4B E0 CB\n");
}

TEST_F(PadWindow, TheGameKeysComeFromTheSettingsFile) {
  // Move left on A, right on keypad 6, fire on Space.
  PadRun run = Probe("attach controller\nwait 50\nmark south\n" + Tap(A) + "mark trigger\n" +
                         Axis(0, RightTrigger, 0) + Axis(0, RightTrigger, -32768) +
                         "mark moves\n" + Tap(Left) + Tap(Right),
                     Settings(0x1E, 0x4D, 0x39));
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Log, "south: 39 B9\ntrigger: 39 B9\nmoves: 1E 9E E0 4D E0 CD\n");
}

TEST_F(PadWindow, TheEditorHasItsOwnTable) {
  PadRun run = Probe("attach controller\nwait 50\n"
                     "mark dpad\n" + Tap(Left) + Tap(Right) + Tap(Up) + Tap(Down) +
                     "mark stick\n" + Axis(0, LeftY, -9000) + Axis(0, LeftY, 9000) +
                     Axis(0, LeftY, 0) + Axis(0, LeftX, 9000) + Axis(0, LeftX, 0) +
                     "mark shoulders\n" + Tap(LeftShoulder) + Tap(RightShoulder) +
                     "mark south east\n" + Tap(A) + Tap(B) +
                     "mark unmapped\n" + Tap(Start) + Tap(X) + Axis(0, RightTrigger, 0) +
                     Axis(0, RightTrigger, -32768),
                     Settings(0x1E, 0x4D, 0x39), {"--name", "zkedit"});
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Log,
            "dpad: E0 4B E0 CB E0 4D E0 CD E0 48 E0 C8 E0 50 E0 D0\n"
            "stick: E0 48 E0 C8 E0 50 E0 D0 E0 4D E0 CD\n"
            "shoulders: 4A CA 4E CE\n"
            "south east: 1C 9C 01 81\n"
            "unmapped:\n");
}

TEST_F(PadWindow, APlainJoystickPlaysWithItsFirstAxesHatAndButtons) {
  PadRun run = Probe("attach joystick\nwait 50\n"
                     "mark axis\n" + Axis(0, 0, -30000) + Axis(0, 0, 0) +
                     "mark hat\nhat 0 8\nhat 0 9\nhat 0 0\n"  // left, left and up, centred
                     "mark buttons\n" + Tap(0) + Tap(7) + Tap(6));
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Log,
            "axis: E0 4B E0 CB\n"
            "hat: E0 4B E0 48 E0 C8 E0 CB\n"
            "buttons: 1D 9D 1C 9C 01 81\n");
}

TEST_F(PadWindow, AMappingFileInTheGameFolderMakesAJoystickAController) {
  PadRun first = Probe("attach joystick\nmark\nguid 0\n");
  ASSERT_EQ(first.Result.Status, 0) << first.Result.Err;
  std::string guid = first.Log.substr(first.Log.find("guid ") + 5, 32);
  guid.replace(4, 4, "0000");  // mapping files leave out the checksum of the pad's name
  // South on the joystick's button 5, Start on button 2; button 0 is no longer south. SDL
  // takes a line of a mapping file only for its own platform.
  PadRun mapped = Probe("attach joystick\nwait 50\nmark buttons\n" + Tap(5) + Tap(2) + Tap(0),
                        "", {}, {}, guid + ",Probe Stick,a:b5,start:b2,platform:Linux,\n");
  ASSERT_EQ(mapped.Result.Status, 0) << mapped.Result.Err;
  EXPECT_EQ(mapped.Log, "buttons: 1D 9D 1C 9C\n");
}

TEST_F(PadWindow, TwoPadsPlayAsOneAndUnpluggingOrLosingTheFocusLetsGo) {
  PadRun run = Probe("attach controller\nattach controller\nwait 50\n"
                     "mark both hold right\n" + Press(0, Right) + Press(1, Right) +
                     "mark first lets go\n" + Let(0, Right) +
                     "mark second lets go\n" + Let(1, Right) +
                     "mark unplugged holding right\n" + Press(0, Right) + "detach 0\n" +
                     "mark the other still plays\n" + Tap(0) + Press(1, A) + Let(1, A) +
                     "mark focus lost holding right twice\n" + Press(1, Right) +
                     Axis(1, LeftX, 30000) + "unfocus\n" +
                     "mark pressed again\n" + Let(1, Right) + Press(1, Right) +
                     "mark both let go\n" + Axis(1, LeftX, 0) + Let(1, Right));
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Log,
            "both hold right: E0 4D\n"
            "first lets go:\n"
            "second lets go: E0 CD\n"
            "unplugged holding right: E0 4D E0 CD\n"
            "the other still plays: 1D 9D\n"
            "focus lost holding right twice: E0 4D E0 CD\n"
            "pressed again: E0 4D\n"
            "both let go: E0 CD\n");
}

// The keyboard is one more source under the same rule: a key the keyboard and a pad both hold
// goes down once and up when the last of them lets go, whichever that is.
TEST_F(PadWindow, AKeyHeldOnTheKeyboardAndAPadGoesUpWhenTheLastLetsGo) {
  PadRun run = Probe("attach controller\nwait 50\n"
                     "mark keyboard then pad\nkeydown 79\nwait 20\n" + Press(0, Right) +
                     "mark keyboard lets go\nkeyup 79\nwait 20\n"
                     "mark pad lets go\n" + Let(0, Right) +
                     "mark pad then keyboard\n" + Press(0, Right) + "keydown 79\nwait 20\n" +
                     Let(0, Right) + "mark keyboard lets go last\nkeyup 79\nwait 20\n");
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Log,
            "keyboard then pad: E0 4D\n"
            "keyboard lets go:\n"
            "pad lets go: E0 CD\n"
            "pad then keyboard: E0 4D\n"
            "keyboard lets go last: E0 CD\n");
}

TEST_F(PadWindow, APadPluggedInBeforeTheWindowOpensIsOpenedAndNoPadLeavesItAlone) {
  const std::string pads = "wait 50\nmark south\n" + Tap(A);
  PadRun plugged = Probe(pads, "", {"--plugged"});
  ASSERT_EQ(plugged.Result.Status, 0) << plugged.Result.Err;
  EXPECT_EQ(plugged.Log, "south: 1D 9D\n");
  PadRun off = Probe(pads + "attach controller\nwait 50\nmark plugged in later\n" + Tap(A), "",
                     {"--plugged"}, {"--no-pad"});
  ASSERT_EQ(off.Result.Status, 0) << off.Result.Err;
  EXPECT_EQ(off.Log, "south:\nplugged in later:\n");
}

}  // namespace
