// Each libretro core in a frontend of the tests' own (dlopen): the frames it shows for
// scripted RetroPad buttons and keyboard events are the headless host's at the same machine
// times, a level as content is played alone after the title menu, the editor's saves land in
// the player's folder, and closing a modified level keeps it as an ending signal does, named
// at the next start.
#include <gtest/gtest.h>
#include <libretro.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "host/live_core.h"
#include "frontend.h"

namespace retrotest {
namespace {

namespace fs = std::filesystem;

const std::string kGameCore = ZKGAME_CORE_PATH;
const std::string kEditCore = ZKEDIT_CORE_PATH;

// The frontend's folders: an empty save directory, and the shipped art in the system
// directory's zarvo-krenith folder, as a player who has no installed data puts it there.
struct Folders {
  runtest::ScratchFolder Root{"zk-retro"};
  std::string Save = Root / "save", System = Root / "system";
  std::string Player = Save + "/zarvo-krenith", Shipped = System + "/zarvo-krenith";
  Folders() {
    fs::create_directories(Save);
    fs::create_directories(Shipped);
    for (const auto& entry : fs::directory_iterator(std::string(ZK_BUILD_DIR) + "/assets")) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".pcx") || name.starts_with("zklevel."))
        fs::copy_file(entry.path(), fs::path(Shipped) / name);
    }
  }
  // A headless run's folder: the shipped files as its one game folder.
  void FillGameFolder(runtest::ScratchFolder& folder) const {
    for (const auto& entry : fs::directory_iterator(Shipped))
      fs::copy_file(entry.path(), folder.Path() / entry.path().filename());
  }
};

// What happens before frame F (1-based) is run: a RetroPad button, or a keyboard event; each
// with the headless script's line that does the same.
struct Step {
  int Frame;
  std::optional<unsigned> Button;  // RETRO_DEVICE_ID_JOYPAD_*
  bool Down;
  KeyboardEvent Key{};
  std::string ScriptLine;  // "press Return", "release Z"...
};
Step Pad(int frame, unsigned id, bool down, const std::string& key) {
  return {frame, id, down, {}, std::string(down ? "press " : "release ") + key};
}
Step Keyboard(int frame, bool down, unsigned keycode, uint32_t character, const std::string& line,
              uint16_t mods = 0) {
  return {frame, std::nullopt, down, {down, keycode, character, mods}, line};
}

std::string Milliseconds(int64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%06lld", (long long)(ns / 1000000),
                (long long)(ns % 1000000));
  return text;
}

struct CoreRun {
  std::vector<Frame> Shown;  // the frame after each run whose number is in ShotFrames
  std::vector<int> ShotFrames;
  int64_t FrameNs = 0;
  std::vector<std::string> Recording;  // the session as the core recorded it
};

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    std::string text = line;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  std::fclose(file);
  return lines;
}

// Runs `frames` frames of a loaded core with the steps, keeping every `every`-th frame, and
// closes the content; the core records the session in the player's folder.
// A frame numbered `pauseFrame` says it lasted ten seconds.
CoreRun Drive(Frontend& f, const Folders& folders, const std::string& name,
              const std::vector<Step>& steps, int frames, int every, int pauseFrame = 0) {
  CoreRun run;
  run.FrameNs = f.FrameMicroseconds() * 1000;
  for (int n = 1; n <= frames; ++n) {
    for (const Step& s : steps) {
      if (s.Frame != n) continue;
      if (s.Button) f.Hold(*s.Button, s.Down);
      else f.Key(s.Key);
    }
    f.RunFrame(n == pauseFrame ? 10'000'000 : 0);
    if (n % every == 0 || n == frames) {
      run.Shown.push_back(f.LastFrame());
      run.ShotFrames.push_back(n);
    }
  }
  f.Unload();
  run.Recording = Lines(folders.Player + "/" + name + "-session-0001.txt");
  return run;
}

// The keys the recording holds, without their times: what the steps press, in order.
std::vector<std::string> RecordedKeys(const CoreRun& run) {
  std::vector<std::string> keys;
  for (const std::string& line : run.Recording)
    if (line.starts_with("press ") || line.starts_with("release ")) keys.push_back(line);
  return keys;
}
std::vector<std::string> StepKeys(const std::vector<Step>& steps) {
  std::vector<std::string> keys;
  for (const Step& s : steps) keys.push_back(s.ScriptLine);
  return keys;
}

// The recording as a headless script with a shot at the end of each kept frame, up to the
// last of them (a close and what follows it are left out).
std::vector<std::string> WithShots(const CoreRun& run) {
  std::vector<std::string> lines;
  int64_t at = 0;
  size_t shot = 0;
  auto shotsUpTo = [&](int64_t t) {
    for (; shot < run.ShotFrames.size() && run.ShotFrames[shot] * run.FrameNs <= t; ++shot) {
      const int64_t due = run.ShotFrames[shot] * run.FrameNs;
      if (due > at) lines.push_back("wait " + Milliseconds(due - at)), at = due;
      lines.push_back("shot frame" + std::to_string(run.ShotFrames[shot]) + ".png");
    }
  };
  for (const std::string& line : run.Recording) {
    if (line.starts_with("wait ")) {
      const double ms = std::stod(line.substr(5));
      const int64_t until = at + int64_t(ms * 1e6 + 0.5);
      shotsUpTo(until - 1);
      if (until > at) lines.push_back("wait " + Milliseconds(until - at)), at = until;
      continue;
    }
    if (line == "close") break;
    shotsUpTo(at);
    lines.push_back(line);
  }
  shotsUpTo(INT64_MAX);
  return lines;
}

std::optional<Frame> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Frame frame{int(image.width), int(image.height), {}};
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    frame.Pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  return frame;
}

// The text cursor blinks in the frontend and always shows in a headless shot: text frames are
// compared only while the blink shows it.
bool Comparable(const Frame& frame, int64_t t) {
  return frame.Width == 320 || host::CursorBlinkOn(t);
}

// Every kept frame of the core equals the headless shot at the same machine time.
void ExpectSameAsHeadless(const CoreRun& run, const runtest::ScratchFolder& folder) {
  int compared = 0;
  for (size_t i = 0; i < run.Shown.size(); ++i) {
    const int n = run.ShotFrames[i];
    std::optional<Frame> shot = ReadPng(folder / ("frame" + std::to_string(n) + ".png"));
    ASSERT_TRUE(shot) << "no headless shot of frame " << n;
    if (!Comparable(run.Shown[i], n * run.FrameNs)) continue;
    ASSERT_EQ(run.Shown[i].Width, shot->Width) << "frame " << n;
    ASSERT_TRUE(run.Shown[i].Pixels == shot->Pixels) << "frame " << n << " differs";
    ++compared;
  }
  EXPECT_GT(compared, int(run.Shown.size()) / 2);
}

bool SameFrame(const Frame& a, const Frame& b) { return a.Width == b.Width && a.Pixels == b.Pixels; }

TEST(LibretroCore, TellsTheFrontendItsFacts) {
  for (const std::string& core : {kGameCore, kEditCore}) {
    Folders folders;
    Frontend f(core, folders.Save, folders.System);
    ASSERT_TRUE(f.Load()) << core;
    f.RunFrame();
    EXPECT_TRUE(f.SupportsNoGame()) << core;
    EXPECT_DOUBLE_EQ(f.Fps(), 70.086) << core;
    EXPECT_EQ(f.FrameMicroseconds(), 14268) << core;  // 1 / 70.086 s
    EXPECT_EQ(f.SerializeSize(), 0u) << core;         // no save states
    EXPECT_EQ(f.LastFrame().Width, 320) << core;
    EXPECT_EQ(f.LastFrame().Height, 200) << core;
    EXPECT_TRUE(fs::is_directory(folders.Player)) << core;
  }
}

// Without the shipped pictures the game ends on its own error, and the frontend shows what it
// said and where the pictures were looked for; then it is asked to close.
TEST(LibretroCore, MissingPicturesAreSaidInTheFrontend) {
  Folders folders;
  fs::remove_all(folders.Shipped);
  Frontend f(kGameCore, folders.Save, folders.System);
  ASSERT_TRUE(f.Load());
  for (int n = 0; n < 20 && !f.ShutdownAsked(); ++n) f.RunFrame();
  EXPECT_TRUE(f.ShutdownAsked());
  std::string log;
  for (const std::string& line : f.LogLines()) log += line + "\n";
  EXPECT_NE(log.find("pictures are neither installed nor in " + folders.Shipped), std::string::npos) << log;
  EXPECT_NE(log.find("Error! Can't load"), std::string::npos) << log;
}

// A frontend that sorts saves by core hands each core a folder named after it: both find the
// one player's folder beside those.
TEST(LibretroCore, SavesSortedByCoreShareOnePlayersFolder) {
  for (auto [core, name] : {std::pair{kGameCore, "Zarvo Krenith"},
                            std::pair{kEditCore, "Zarvo Krenith level editor"}}) {
    Folders folders;
    const std::string sorted = folders.Save + "/" + name;
    fs::create_directories(sorted);
    Frontend f(core, sorted, folders.System);
    ASSERT_TRUE(f.Load()) << name;
    f.RunFrame();
    EXPECT_TRUE(fs::is_directory(folders.Player)) << name;
    EXPECT_FALSE(fs::exists(sorted + "/zarvo-krenith")) << name;
  }
}

// The frontend paused (its menu open, say) calls no frame; the frame after it says it lasted
// ten seconds, and the machine goes on from where it stood, as after any other frame: the
// title menu's stars are where the headless host has them one frame on.
TEST(LibretroCore, AFrontendsPauseStandsTheMachineStill) {
  Folders folders;
  CoreRun run;
  {
    Frontend f(kGameCore, folders.Save, folders.System);
    ASSERT_TRUE(f.Load());
    run = Drive(f, folders, "zkgame", {}, 160, 4, /*pauseFrame=*/100);
  }
  runtest::ScratchFolder folder("zk-retro-paused");
  folders.FillGameFolder(folder);
  EXPECT_EQ(folder.Run(ZKGAME_PATH, WithShots(run)), 124) << folder.Errors();
  ExpectSameAsHeadless(run, folder);
}

// The game from its title menu: RetroPad Start plays, the pad's right and the keyboard's
// Ctrl and the pad's B move and fire, Select goes back to the menu.
TEST(LibretroCore, TheGamesFramesAreTheHeadlessHostsAtTheSameMachineTimes) {
  Folders folders;
  const std::vector<Step> steps{
      Pad(25, RETRO_DEVICE_ID_JOYPAD_START, true, "Return"),
      Pad(29, RETRO_DEVICE_ID_JOYPAD_START, false, "Return"),
      Pad(120, RETRO_DEVICE_ID_JOYPAD_RIGHT, true, "Right"),
      Pad(160, RETRO_DEVICE_ID_JOYPAD_RIGHT, false, "Right"),
      Keyboard(170, true, RETROK_LCTRL, 0, "press Left Ctrl", RETROKMOD_CTRL),
      Keyboard(174, false, RETROK_LCTRL, 0, "release Left Ctrl"),
      Pad(200, RETRO_DEVICE_ID_JOYPAD_B, true, "Left Ctrl"),
      Pad(203, RETRO_DEVICE_ID_JOYPAD_B, false, "Left Ctrl"),
      Keyboard(230, true, RETROK_LEFT, 0, "press Left"),
      Keyboard(250, false, RETROK_LEFT, 0, "release Left"),
      Pad(280, RETRO_DEVICE_ID_JOYPAD_SELECT, true, "Escape"),
      Pad(283, RETRO_DEVICE_ID_JOYPAD_SELECT, false, "Escape"),
  };
  CoreRun run;
  {
    Frontend f(kGameCore, folders.Save, folders.System);
    ASSERT_TRUE(f.Load());
    run = Drive(f, folders, "zkgame", steps, 330, 6);
  }
  ASSERT_FALSE(run.Recording.empty());
  EXPECT_EQ(RecordedKeys(run), StepKeys(steps));
  runtest::ScratchFolder folder("zk-retro-headless");
  folders.FillGameFolder(folder);
  EXPECT_EQ(folder.Run(ZKGAME_PATH, WithShots(run)), 124) << folder.Errors();
  ExpectSameAsHeadless(run, folder);
}

// A level of one enemy that never shoots, right above the ship: one shot clears it.
std::vector<uint8_t> OneShotLevel() {
  runtest::Level level;
  level.RandomShoot = 65535;
  level.EnemyXOffset = 0, level.EnemyYOffset = 0;
  level.Enemies = {{150, 100}};
  return runtest::LevelBytes(level);
}

TEST(LibretroCore, ALevelAsContentIsPlayedAloneAfterTheTitleMenu) {
  Folders folders;
  const std::string content = folders.Root / "friend.zklevel";
  folders.Root.WriteFile("friend.zklevel", OneShotLevel());
  const std::vector<Step> steps{
      Pad(21, RETRO_DEVICE_ID_JOYPAD_START, true, "Return"),
      Pad(24, RETRO_DEVICE_ID_JOYPAD_START, false, "Return"),
      Pad(130, RETRO_DEVICE_ID_JOYPAD_B, true, "Left Ctrl"),
      Pad(133, RETRO_DEVICE_ID_JOYPAD_B, false, "Left Ctrl"),
  };
  CoreRun run;
  {
    Frontend f(kGameCore, folders.Save, folders.System);
    ASSERT_TRUE(f.Load(content));
    run = Drive(f, folders, "zkgame", steps, 480, 8);
  }
  // The player's levels are left alone: only the session's recording is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(folders.Player), fs::directory_iterator()), 1);
  EXPECT_EQ(RecordedKeys(run), StepKeys(steps));
  // The same as the game with --level: the title menu, that level, and no other after it.
  runtest::ScratchFolder alone("zk-retro-alone");
  folders.FillGameFolder(alone);
  EXPECT_EQ(alone.Run(ZKGAME_PATH, WithShots(run), "", {"--level", content}), 124)
      << alone.Errors();
  ExpectSameAsHeadless(run, alone);
  // With the level as the first of the shipped ones, the second follows it: another screen.
  runtest::ScratchFolder first("zk-retro-first");
  folders.FillGameFolder(first);
  first.WriteFile("zklevel.1", OneShotLevel());
  EXPECT_EQ(first.Run(ZKGAME_PATH, WithShots(run)), 124) << first.Errors();
  std::optional<Frame> next = ReadPng(first / "frame480.png");
  ASSERT_TRUE(next);
  EXPECT_FALSE(SameFrame(*next, run.Shown.back())) << "the level as content was followed by another";
}

// The editor: Insert copies the enemy, the cursor keys move it, + selects the next (Shift
// with the = key, as a US keyboard types it), F6 saves as level 5 over the shipped one, whose
// question is answered with the key that types y on a German keyboard (Z's place).
const std::vector<Step> kEdits{
    Keyboard(40, true, RETROK_INSERT, 0, "press Insert"),
    Keyboard(43, false, RETROK_INSERT, 0, "release Insert"),
    Keyboard(50, true, RETROK_RIGHT, 0, "press Right"),
    Keyboard(53, false, RETROK_RIGHT, 0, "release Right"),
    Keyboard(56, true, RETROK_LSHIFT, 0, "press Left Shift", RETROKMOD_SHIFT),
    Keyboard(58, true, RETROK_EQUALS, '+', "press =", RETROKMOD_SHIFT),
    Keyboard(61, false, RETROK_EQUALS, 0, "release =", RETROKMOD_SHIFT),
    Keyboard(63, false, RETROK_LSHIFT, 0, "release Left Shift"),
    Keyboard(66, true, RETROK_DOWN, 0, "press Down"),
    Keyboard(69, false, RETROK_DOWN, 0, "release Down"),
};
const std::vector<Step> kSaveAs5{
    Keyboard(80, true, RETROK_F6, 0, "press F6"),
    Keyboard(83, false, RETROK_F6, 0, "release F6"),
    Keyboard(95, true, RETROK_5, '5', "press 5"),
    Keyboard(98, false, RETROK_5, 0, "release 5"),
    Keyboard(101, true, RETROK_RETURN, '\r', "press Return"),
    Keyboard(104, false, RETROK_RETURN, 0, "release Return"),
    Keyboard(120, true, RETROK_z, 'y', "press Z \"y\""),
    Keyboard(123, false, RETROK_z, 0, "release Z"),
};

TEST(LibretroCore, TheEditorsFramesAndSaveAreTheHeadlessHostsAndItSavesInThePlayersFolder) {
  Folders folders;
  std::vector<Step> steps = kEdits;
  steps.insert(steps.end(), kSaveAs5.begin(), kSaveAs5.end());
  CoreRun run;
  {
    Frontend f(kEditCore, folders.Save, folders.System);
    ASSERT_TRUE(f.Load());
    run = Drive(f, folders, "zkedit", steps, 180, 3);
  }
  EXPECT_EQ(RecordedKeys(run), StepKeys(steps));
  runtest::ScratchFolder folder("zk-retro-edit");
  folders.FillGameFolder(folder);
  EXPECT_EQ(folder.Run(ZKEDIT_PATH, WithShots(run)), 124) << folder.Errors();
  ExpectSameAsHeadless(run, folder);
  ASSERT_TRUE(fs::exists(folders.Player + "/zklevel.5"));
  EXPECT_EQ(ReadBytes(folders.Player + "/zklevel.5"), folder.ReadFile("zklevel.5"));
  EXPECT_NE(folder.ReadFile("zklevel.5"), ReadBytes(folders.Shipped + "/zklevel.5"));
}

TEST(LibretroCore, ClosingAModifiedLevelKeepsItAsAnEndingSignalDoesAndTheNextStartNamesIt) {
  Folders folders;
  CoreRun run;
  {
    Frontend f(kEditCore, folders.Save, folders.System);
    ASSERT_TRUE(f.Load());
    run = Drive(f, folders, "zkedit", kEdits, 90, 90);
  }
  // The headless editor with the same keys, ended from outside (a close, and a second one
  // while the first is unanswered).
  runtest::ScratchFolder folder("zk-retro-ended");
  folders.FillGameFolder(folder);
  std::vector<std::string> script = WithShots(run);
  script.insert(script.end(), {"close", "wait 100", "close", "wait 100"});
  folder.Run(ZKEDIT_PATH, script);
  ASSERT_TRUE(folder.Exists("zklevel.0.save")) << folder.Errors();
  ASSERT_TRUE(fs::exists(folders.Player + "/zklevel.0.save"));
  EXPECT_EQ(ReadBytes(folders.Player + "/zklevel.0.save"), folder.ReadFile("zklevel.0.save"));

  Frontend again(kEditCore, folders.Save, folders.System);
  ASSERT_TRUE(again.Load());
  again.RunFrame();
  bool named = false;
  for (const std::string& line : again.LogLines())
    named = named || line.find("zklevel.0.save holds a modified level") != std::string::npos;
  EXPECT_TRUE(named) << "the next start does not name the kept level";
}

TEST(LibretroCore, TheEditorTakesNoContent) {
  Folders folders;
  Frontend f(kEditCore, folders.Save, folders.System);
  EXPECT_FALSE(f.Load(folders.Shipped + "/zklevel.1"));
}

}  // namespace
}  // namespace retrotest
