// The editor under a long run of random keys: the editing keys, play-tests, the help page,
// the settings forms with short typed numbers and captured keys, opening and saving levels by
// number (with the overwrite question) and quitting with its save questions, for more than
// ten minutes of machine time over as many runs as the keys make, on the shipped art in a
// scratch folder whose levels and settings carry over from run to run. Each run must end
// normally; at every moment the heap must hold the pictures and exactly the nodes of the
// lists, so neither a play-test nor a form nor a file may leave anything behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/game_scene.h"
#include "core/lists.h"
#include "core/state.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "machine/exit.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/video.h"
#include "../support/scratch_folder.h"
#include "../support/soak_driver.h"
#include "edit_run.h"

namespace edittest {
namespace {

namespace fs = std::filesystem;

enum KeySet : size_t { Editing, Playing, Typing, LineFull, AnyKey };

const std::vector<std::vector<soak::KeyChoice>> EditorKeys = {
    // Editing: moves and selections most, a play-test, the help page, the forms, Esc.
    {{"Left", 12, 400},  {"Right", 12, 400},    {"Up", 12, 400},       {"Down", 12, 400},
     {"Keypad +", 6, 100}, {"Keypad -", 6, 100}, {"=", 2, 100},         {"-", 2, 100},
     {"Home", 2, 100},   {"End", 2, 100},       {"PageUp", 2, 100},    {"PageDown", 2, 100},
     {"Insert", 5, 100}, {"Delete", 4, 100},    {"Return", 2, 100},    {"F1", 2, 100},
     {"F2", 1, 100},     {"F3", 2, 100},        {"F4", 2, 100},        {"F5", 2, 100},
     {"F6", 2, 100},     {"Escape", 2, 100},    {"Y", 8, 100},         {"N", 1, 100}},
    // A play-test: the ship's keys, and Esc to come back before long.
    {{"Left", 20, 1500}, {"Right", 20, 1500}, {"Left Ctrl", 20, 2000}, {"Pause", 1, 100},
     {"F1", 1, 100},     {"Escape", 3, 100}},
    // A number being typed: digits, a point, a sign, a letter now and then, Backspace, Esc.
    {{"0", 3, 60}, {"1", 3, 60}, {"2", 3, 60}, {"3", 2, 60}, {"5", 2, 60}, {"7", 2, 60},
     {"9", 2, 60}, {".", 2, 60}, {"-", 1, 60}, {"A", 1, 60}, {"Space", 1, 60},
     {"Backspace", 2, 60}, {"Escape", 1, 60}, {"Return", 10, 60}},
    // Four characters typed: the line is ended (or shortened).
    {{"Return", 5, 60}, {"Backspace", 1, 60}},
    // A key field, a yes/no question or a message: any key.
    {{"Return", 4, 100}, {"Y", 4, 100}, {"N", 3, 100}, {"Escape", 2, 100}, {"Left", 1, 100},
     {"F9", 1, 100}, {"Space", 1, 100}},
};

// Characters typed on the line being read: those after the prompt's closing ':'.
int TypedOnLine(const pc::TextCursor& cursor) {
  int colon = -1;
  for (int col = 0; col < cursor.Col; ++col)
    if (pc::g_memory[pc::kTextBase + (cursor.Row * 80 + col) * 2] == ':') colon = col;
  return cursor.Col - colon - 1;
}

std::string TextRow(int row) {
  std::string line;
  for (int col = 0; col < 80; ++col)
    line += char(pc::g_memory[pc::kTextBase + (row * 80 + col) * 2]);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

size_t PickSet() {
  if (pc::VideoMode() == 0x03) {
    pc::TextCursor cursor = pc::GetTextCursor();
    if (!cursor.Shown) return AnyKey;
    return TypedOnLine(cursor) >= 4 ? LineFull : Typing;
  }
  if (pc::GetVector(0x09) != SavedKeyboardVector) return Playing;
  return Editing;
}

TEST(EditorSoak, RandomKeysForTenMinutesOfMachineTimeLeaveNothingBehind) {
  testsupport::ScratchFolder scratch("zk_editor_soak");
  const fs::path folder = scratch.Path();
  if (!soak::CopyShippedArt(folder, true)) GTEST_SKIP() << "the shipped art is not built (zk_assets)";
  const fs::path before = fs::current_path();
  fs::current_path(folder);

  const int64_t wanted = soak::Minutes() * soak::kMinute + soak::kMinute / 2;
  soak::Totals t;
  int arithmeticEnds = 0;
  int64_t time[5] = {}, last = 0;
  uint32_t baseline = 0;
  std::string firstMismatch;
  auto prepare = [&](soak::RandomKeys& keys) {
    keys.Mode = PickSet;
    last = 0;
    keys.Observe = [&](int64_t now) {
      time[PickSet()] += now - last;
      last = now;
      // Once the pictures are loaded, the heap holds them and the lists' nodes, nothing else.
      if (ExplosionSprite.Pixels == nullptr || !firstMismatch.empty()) return;
      const uint32_t seen = MemAvail() + scene::ListBytes();
      if (baseline == 0) baseline = seen;
      if (seen != baseline)
        firstMismatch = "at " + std::to_string(now / soak::kMs) + " ms of run " +
                        std::to_string(t.Runs) + ": " + std::to_string(seen) + " free, " +
                        std::to_string(baseline) + " before";
    };
    // The editor's own state as a new process has it.
    SelectedEnemy = nullptr;
    LevelModified = SettingsModified = false;
  };
  auto ended = [&](int code, const soak::RandomKeys& keys, uint32_t seed, int run) {
    // Typed settings may be extreme: no shot moving and one fired by every enemy on every
    // tick fills the heap (203), a huge speed leaves the 32-bit range (207). Those are the
    // runtime's own ends; the settings file is then put aside so the next run starts sane.
    const std::string line = TextRow(0);
    if (code == 255 && (line.rfind("Run-time error 203 at ", 0) == 0 ||
                        line.rfind("Run-time error 205 at ", 0) == 0 ||
                        line.rfind("Run-time error 207 at ", 0) == 0)) {
      ++arithmeticEnds;
      fs::remove(folder / "zkrent.cfg");
    } else {
      ASSERT_EQ(code, 0) << "run " << run << " (seed " << seed << ") ended with " << code
                         << " after " << keys.Now() / soak::kMs << " ms: " << line;
    }
    ASSERT_TRUE(firstMismatch.empty()) << firstMismatch;
  };
  ASSERT_NO_FATAL_FAILURE(
      soak::SoakInProcess(RunEditor, 1999, EditorKeys, wanted, prepare, ended, t));
  fs::current_path(before);
  int levels = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("zklevel.", 0) == 0) ++levels;
  const bool settings = fs::exists(folder / "zkrent.cfg");
  EXPECT_GE(t.Time, soak::Minutes() * soak::kMinute);
  EXPECT_LE(arithmeticEnds * 4, t.Runs) << "extreme settings ended too many runs";
  EXPECT_GT(time[Playing], soak::kMinute) << "hardly any play-test";
  EXPECT_GT(time[Typing] + time[LineFull] + time[AnyKey], soak::kMinute) << "hardly any form";
  std::printf("soak: %d runs (%d ended by extreme settings), %lld s of machine time: %lld editing, %lld playing, %lld in forms;"
              " %d level files, %s\n",
              t.Runs, arithmeticEnds, static_cast<long long>(t.Time / 1000 / soak::kMs),
              static_cast<long long>(time[Editing] / 1000 / soak::kMs),
              static_cast<long long>(time[Playing] / 1000 / soak::kMs),
              static_cast<long long>((time[Typing] + time[LineFull] + time[AnyKey]) / 1000 /
                                     soak::kMs),
              levels, settings ? "settings saved" : "no settings saved");
}

// The built editor, through the headless host, on scripts of random keys from every set
// above together, until ten minutes of machine time are used up over its runs, in one folder
// whose saved levels and settings carry over. Each run ends by a quit, with its script, or
// with the runtime's own end for extreme typed settings, and without a sanitizer report.
TEST(EditorSoak, BuiltEditorOnRandomScriptsForTenMinutes) {
  EditFolder folder;  // fixture pictures; the shipped levels
  if (!soak::CopyShippedArt(folder.Path(), false))
    GTEST_SKIP() << "the shipped art is not built (zk_assets)";
  std::vector<soak::KeyChoice> keys;
  for (const std::vector<soak::KeyChoice>& set : EditorKeys)
    for (const soak::KeyChoice& key : set)
      if (key.Name != "Escape") keys.push_back(key);
  keys.push_back({"Escape", 4, 100});
  soak::Totals t;
  int quits = 0, runtimeEnds = 0;
  auto ended = [&](int status, uint32_t seed, int run) {
    if (status == 255) {
      const std::string& out = folder.Output();
      const bool runtimeEnd = out.find("Run-time error 203 at ") != std::string::npos ||
                              out.find("Run-time error 205 at ") != std::string::npos ||
                              out.find("Run-time error 207 at ") != std::string::npos;
      ASSERT_TRUE(runtimeEnd) << "run " << run << " (seed " << seed << "): " << out;
      ++runtimeEnds;
      fs::remove(folder.Path() / "zkrent.cfg");
    } else {
      ASSERT_EQ(status, 0) << "run " << run << " (seed " << seed << "): " << folder.Output()
                           << folder.Errors();
      ++quits;
    }
  };
  ASSERT_NO_FATAL_FAILURE(soak::SoakBuilt(folder, 11, keys, ended, t));
  EXPECT_LE(runtimeEnds * 4, t.Runs) << "extreme settings ended too many runs";
  std::printf("soak: %d runs of the built editor (%d quit, %d ended by extreme settings), "
              "%lld s covered\n",
              t.Runs, quits, runtimeEnds, static_cast<long long>(t.Time / 1000));
}

}  // namespace
}  // namespace edittest
