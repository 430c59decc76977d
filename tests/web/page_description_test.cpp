// The description the page reads: each program's legend, buttons and files as data, the game's
// play keys named as its settings have them now, and the browser's standard pad buttons as
// the controls of the programs' pad tables.
#include <gtest/gtest.h>

#include <string>

#include "editor/description.h"
#include "formats/level_file.h"
#include "game/description.h"
#include "host/page_description.h"
#include "host/pad_map.h"
#include "host/web/browser_keys.h"

namespace {

// Builds the program data that host::PageDescription turns into JSON text, and checks that text by
// searching for exact fragments, so the order of fields and the spacing inside a fragment count.
// The last test leaves the text aside and follows a pad press in two steps: StandardPadButton
// turns the browser's button number into a control, then PadUsage looks that control up in a
// program's pad table with the current play keys.
host::ProgramInfo Game() {
  host::ProgramInfo info{"zkgame", "1", host::CloseAction::Quit};
  info.Title = "Zarvo Krenith";
  info.Pads = GamePads;
  info.Page = GamePage;
  info.SettingsFile = "zkrent.cfg";
  info.LevelNames = "zklevel.";
  info.HighestLevel = 65535;
  return info;
}

TEST(PageDescription, NamesThePlayKeysAsTheyAreNow) {
  const std::string redefined = host::PageDescription(Game(), host::GameKeys{4, 7, 44});  // A, D, Space
  EXPECT_NE(redefined.find("[\"A / D\",\"move the ship\"]"), std::string::npos) << redefined;
  EXPECT_NE(redefined.find("[\"Space\",\"fire (held)\"]"), std::string::npos);
  // The Fire button carries no fixed usage (0) but play index 2, the third of the GameKeys; only
  // its title names the key now set, Space.
  EXPECT_NE(redefined.find("{\"label\":\"Fire\",\"id\":\"fire\",\"usage\":0,\"play\":2,"
                           "\"title\":\"presses Space\"}"),
            std::string::npos);
  const std::string usual = host::PageDescription(Game(), host::GameKeys{});
  EXPECT_NE(usual.find("[\"Left / Right\",\"move the ship\"]"), std::string::npos) << usual;
  // Game() sets no ScratchLevel, which comes out as null; the editor's scratch level 0 below must
  // come out as 0, so zero can't stand for none.
  EXPECT_NE(usual.find("\"levels\":{\"prefix\":\"zklevel.\",\"highest\":65535,\"scratch\":null}"),
            std::string::npos);
  EXPECT_NE(usual.find("\"typing\":false}"), std::string::npos);
}

TEST(PageDescription, TheEditorsOwn) {
  host::ProgramInfo info{"zkedit", "1", host::CloseAction::Escape};
  info.Page = EditorPage;
  info.ScratchLevel = 0;
  const std::string text = host::PageDescription(info, host::GameKeys{});
  // A button with a fixed key is the reverse of Fire: a real usage, 78 for PageDown, and play -1.
  EXPECT_NE(text.find("{\"label\":\"PgDn\",\"id\":\"PgDn\",\"usage\":78,\"play\":-1,"
                      "\"title\":\"presses PageDown\"}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"scratch\":0}"), std::string::npos);
  EXPECT_NE(text.find("\"typing\":true}"), std::string::npos);
}

// Expected values are key usages, with 0 where the program has no key for the control. Play keys
// follow the settings: button 14 gives the game 4 (A, its left key here) but the editor 80, the
// Left arrow.
TEST(PageDescription, StandardPadButtonsPressByTheProgramsTables) {
  const host::GameKeys keys{4, 7, 44};
  const struct {
    int Button;
    uint16_t Game, Editor;
  } cases[] = {{0, 44, 40}, {1, 0, 41}, {2, 72, 0}, {3, 58, 0}, {4, 0, 86}, {5, 0, 87},
               {7, 44, 0},  {8, 41, 0}, {9, 40, 0}, {12, 82, 82}, {13, 81, 81},
               {14, 4, 80}, {15, 7, 79}};
  for (const auto& c : cases) {
    host::PadControl control;
    ASSERT_TRUE(host::StandardPadButton(c.Button, control)) << c.Button;
    EXPECT_EQ(host::PadUsage(GamePads, keys, control, 1), c.Game) << c.Button;
    EXPECT_EQ(host::PadUsage(EditorPads, keys, control, 1), c.Editor) << c.Button;
  }
  host::PadControl control;
  // In the browser's standard layout these are the left trigger, the two stick presses and the
  // centre button.
  for (int unnamed : {6, 10, 11, 16}) EXPECT_FALSE(host::StandardPadButton(unnamed, control));
  // The sign picks the stick's direction: -1 is left on X, the game's own left key 4, and up on Y,
  // usage 82.
  EXPECT_EQ(host::PadUsage(GamePads, keys, host::PadControl::LeftStickX, -1), 4);
  EXPECT_EQ(host::PadUsage(EditorPads, keys, host::PadControl::LeftStickY, -1), 82);
}

}  // namespace
