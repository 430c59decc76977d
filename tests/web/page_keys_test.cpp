// The page takes the keys a program reads, by each program's own policy, and leaves the
// browser its shortcuts; the game's move and fire keys follow its settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "editor/description.h"
#include "game/description.h"
#include "host/keys.h"
#include "host/web/page_keys.h"

namespace {

using host::PageKey;
using PageProgram = const host::PageKeyPolicy*;

uint16_t U(const char* name) { return *host::KeyUsage(name); }

TEST(WebPageKeys, EachProgramTakesItsKeysAndLeavesTheBrowserItsShortcuts) {
  const PageProgram G = &GamePageKeys, E = &EditorPageKeys;
  const struct {
    PageProgram Program;
    const char* Key;
    bool Ctrl, Alt, Meta;
    bool Taken;
  } cases[] = {
      // The game: its menu, play and help keys, with the fire key (Ctrl) held as well.
      {G, "Left", false, false, false, true}, {G, "Right", true, false, false, true},
      {G, "Left Ctrl", false, false, false, true}, {G, "Escape", true, false, false, true},
      {G, "Return", false, false, false, true}, {G, "Up", false, false, false, true},
      {G, "F1", false, false, false, true}, {G, "Pause", false, false, false, true},
      {G, "Keypad 4", false, false, false, true},  // the same code as the grey Left
      // ... and not the browser's: reload, zoom, find, developer tools, Tab, fullscreen.
      {G, "F5", false, false, false, false}, {G, "R", true, false, false, false},
      {G, "=", true, false, false, false}, {G, "-", true, false, false, false},
      {G, "0", true, false, false, false}, {G, "F", true, false, false, false},
      {G, "L", true, false, false, false}, {G, "I", true, false, false, false},
      {G, "Tab", false, false, false, false}, {G, "Tab", true, false, false, false},
      {G, "F11", false, false, false, false}, {G, "F12", false, false, false, false},
      {G, "Left GUI", false, false, false, false}, {G, "Left", false, false, true, false},
      {G, "Left", false, true, false, false}, {G, "Right", false, true, false, false},  // Back, Forward
      {G, "Left Alt", false, true, false, true},
      // The editor: every key it reads, F5 (open) among them, but no combination.
      {E, "F5", false, false, false, true}, {E, "Insert", false, false, false, true},
      {E, "A", false, false, false, true}, {E, "=", false, false, false, true},
      {E, "Backspace", false, false, false, true}, {E, "Left Ctrl", false, false, false, true},
      {E, "Left Shift", false, false, false, true}, {E, "R", true, false, false, false},
      {E, "=", true, false, false, false}, {E, "Left", false, true, false, false},
      {E, "Tab", false, false, false, false}, {E, "F12", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Program == G ? "game " : "editor ") + (c.Ctrl ? "Ctrl+" : "") +
                 (c.Alt ? "Alt+" : "") + (c.Meta ? "Meta+" : "") + c.Key);
    PageKey key{U(c.Key), c.Ctrl, c.Alt, c.Meta};
    EXPECT_EQ(host::PageTakesKey(*c.Program, key, host::kDefaultPlayScans), c.Taken);
  }
}

TEST(WebPageKeys, RedefinedPlayKeysAreTakenAndPressed) {
  // Fire on Space, moves on A and D: the game page takes them, even with Ctrl held, and a
  // pad presses those keys.
  const host::PlayScans play = {0x1E, 0x20, 0x39};
  for (const char* name : {"A", "D", "Space"})
    EXPECT_TRUE(host::PageTakesKey(GamePageKeys, PageKey{U(name), true, false, false}, play))
        << name;
  EXPECT_FALSE(host::PageTakesKey(GamePageKeys, PageKey{U("S"), false, false, false}, play));
}

}  // namespace
