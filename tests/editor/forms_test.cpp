// The settings forms through the whole program: their lines for the default settings, fields
// answered with Esc and Enter, numbers that are not numbers, 16-bit values out of range, key
// fields, and zkrent.cfg written at quit (or not, when it is read-only).
#include <gtest/gtest.h>

#include "edit_run.h"
#include "machine/runtime.h"

namespace edittest {
namespace {

std::vector<uint8_t> SettingsBytes(uint8_t left, uint8_t right, uint8_t fire, double player,
                                   double bullet, double delay) {
  std::vector<uint8_t> bytes = {left, right, fire};
  for (double value : {player, bullet, delay}) {
    Real48 r = EncodeReal48(value);
    bytes.insert(bytes.end(), r.Bytes, r.Bytes + 6);
  }
  return bytes;
}

// Esc on every key field and Enter on every number field.
const Lines GameFormUnchanged = Taps({"Escape", "Escape", "Escape", "Return", "Return"});

TEST(GameSettingsForm, DefaultsAreShownAndEscAndEnterChangeNothing) {
  EditFolder folder;
  // The last field is left waiting for the dump; Esc then quits at once: nothing was entered.
  Lines script = Script({Taps({"F3"}), GameFormUnchanged, {"wait 100", "screen s.txt"},
                         Taps({"Return"}), {"wait 100", "dump back.bin"}, Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const Lines expected = {"- GAME SETTINGS -",   "Move left (Left):",  "Move rigth (Right):",
                          "Fire (Ctrl):",        "Bullet offset (1):", "Player offset (1):",
                          "Frame delay (0.1):"};
  const auto lines = folder.ReadScreen("s.txt");
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 7), expected);
  EXPECT_EQ(StatusLine(folder.ReadDump("back.bin")), "X:0 Y:0     LEVEL:(UNTITLED)");
  EXPECT_TRUE(folder.WrittenFiles().empty());
}

TEST(GameSettingsForm, EnteredValuesAreSavedAtQuitAndReadBackNextTime) {
  EditFolder folder;
  // Enter is a key like any other; the same key may serve two actions; letters store 0.
  Lines script = Script({Taps({"F3", "A", "Return", "A"}),
                         {"type abc", "tap Return", "type  2.5", "tap Return", "type 1e-3",
                          "wait 100", "screen s.txt"},
                         Taps({"Return", "Escape"}), {"wait 100", "dump q.bin"}, Taps({"Y"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const auto lines = folder.ReadScreen("s.txt");
  EXPECT_EQ(lines[1], "Move left (Left):A");
  EXPECT_EQ(lines[2], "Move rigth (Right):Enter");
  EXPECT_EQ(lines[3], "Fire (Ctrl):A");
  EXPECT_EQ(lines[4], "Bullet offset (1):abc");
  EXPECT_EQ(lines[5], "Player offset (1): 2.5");
  EXPECT_EQ(lines[6], "Frame delay (0.1):1e-3");
  EXPECT_EQ(CentreText(folder.ReadDump("q.bin")), "SAVE SETTINGS?");
  EXPECT_EQ(folder.ReadFile("zkrent.cfg"), SettingsBytes(0x1E, 0x1C, 0x1E, 2.5, 0, 0.001));
  EXPECT_EQ(folder.WrittenFiles(), Lines{"zkrent.cfg"});

  // The next run starts with these settings, and shows them on its help page too.
  script = Script({Taps({"F1"}), {"wait 100", "dump h.bin"}, Taps({"Space", "F3"}),
                   GameFormUnchanged, {"wait 100", "screen s.txt"}, Taps({"Return", "Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const Lines expected = {"- GAME SETTINGS -",   "Move left (A):",     "Move rigth (Enter):",
                          "Fire (A):",           "Bullet offset (0):", "Player offset (2.5):",
                          "Frame delay (0.001):"};
  const auto again = folder.ReadScreen("s.txt");
  EXPECT_EQ(Lines(again.begin(), again.begin() + 7), expected);
  const Dump help = folder.ReadDump("h.bin");
  EXPECT_EQ(ReadText(help, 152), "A:MOVE LEFT");
  EXPECT_EQ(ReadText(help, 160), "ENTER:MOVE RIGHT");
  EXPECT_EQ(ReadText(help, 168), "A:SHOOT");
}

// The ISO keyboards' key left of Z sends its own make code, 56h, so it can be a game key; on a
// German layout it types "<", and ">" with Shift. (The form has no name to show for it.)
TEST(GameSettingsForm, TheIsoKeyLeftOfZIsAKeyLikeAnyOther) {
  EditFolder folder;
  Lines script = Script({{"layout de"}, Taps({"F3", "NonUSBackslash", "Escape", "Escape"}),
                         Taps({"NonUSBackslash"}), {"press Left Shift"}, Taps({"NonUSBackslash"}),
                         {"release Left Shift", "wait 100", "screen s.txt"},
                         Taps({"Return", "Return", "Return", "Escape"}), {"wait 100", "type y"}});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(folder.ReadScreen("s.txt")[4], "Bullet offset (1):<>");
  const std::vector<uint8_t> settings = folder.ReadFile("zkrent.cfg");
  ASSERT_EQ(settings.size(), 21u);
  EXPECT_EQ(settings[0], 0x56);
  EXPECT_EQ(settings[1], 0x4D);
}

struct SettingsAnswer {
  const char* Name;
  Lines Answer;
  bool Saved;
};

class SaveSettingsQuestion : public ::testing::TestWithParam<SettingsAnswer> {};

TEST_P(SaveSettingsQuestion, AtQuit) {
  const SettingsAnswer& c = GetParam();
  EditFolder folder;
  Lines script = Script({Taps({"F3", "B"}), Taps({"Escape", "Escape", "Return", "Return", "Return"}),
                         Taps({"Escape"}), c.Answer});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(folder.Exists("zkrent.cfg"), c.Saved);
  if (c.Saved) {
    EXPECT_EQ(folder.ReadFile("zkrent.cfg"), SettingsBytes(0x30, 0x4D, 0x1D, 1, 1, 0.1));
  }
}

// Esc goes back to editing; the next Esc asks again.
INSTANTIATE_TEST_SUITE_P(Answers, SaveSettingsQuestion,
                         ::testing::Values(SettingsAnswer{"Yes", Taps({"Y"}), true},
                                           SettingsAnswer{"Enter", Taps({"Return"}), true},
                                           SettingsAnswer{"No", Taps({"N"}), false},
                                           SettingsAnswer{"EscapeThenYes",
                                                          Taps({"Escape", "Escape", "Y"}), true}),
                         CaseName);

TEST(SaveSettings, AReadOnlyFileIsReportedAndKeptAndTheEditorStillQuits) {
  EditFolder folder;
  const auto old = SettingsBytes(0x4B, 0x4D, 0x1D, 3, 3, 0.5);
  folder.WriteFile("zkrent.cfg", old);
  folder.MakeReadOnly("zkrent.cfg");
  Lines script = Script({Taps({"F3", "B"}), Taps({"Escape", "Escape", "Return", "Return", "Return"}),
                         Taps({"Escape", "Y"}), {"wait 100", "dump e.bin"}, Taps({"Space"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(CentreText(folder.ReadDump("e.bin")), "ERROR! CAN'T SAVE SETTINGS!");
  EXPECT_EQ(folder.ReadFile("zkrent.cfg"), old);
  EXPECT_EQ(folder.WrittenFiles(), Lines{"zkrent.cfg"});
  EXPECT_NE(folder.Output().find("Level Editor v1.0 (22 Feb. 1999)"), std::string::npos);
}

TEST(LevelSettingsForm, DefaultsAreShownAndEnterChangesNothing) {
  EditFolder folder;
  Lines script = Script({Taps({"F4", "Return", "Return"}), {"wait 100", "screen s.txt"},
                         Taps({"Return", "Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();  // not modified: quits at once
  const auto lines = folder.ReadScreen("s.txt");
  EXPECT_EQ(lines[0], "- LEVEL SETTINGS -");
  EXPECT_EQ(lines[1], "Random shoot (800):");
  EXPECT_EQ(lines[2], "Enemy X offset (0.8):");
  EXPECT_EQ(lines[3], "Enemy Y offset (0.005):");
}

struct RandomShootCase {
  const char* Name;
  const char* Typed;
  uint16_t Stored;
  bool Modified;
};

class RandomShootField : public ::testing::TestWithParam<RandomShootCase> {};

TEST_P(RandomShootField, StoresTheRoundedLow16Bits) {
  const RandomShootCase& c = GetParam();
  EditFolder folder;
  Lines script = Script({Taps({"F4"}), {std::string("type ") + c.Typed},
                         Taps({"Return", "Return", "Return"}), {"wait 100", "dump d.bin"},
                         SaveAs("1"), Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const std::string status = StatusLine(folder.ReadDump("d.bin"));
  EXPECT_EQ(status.find("MODIFIED") != std::string::npos, c.Modified) << status;
  Level expected;
  expected.RandomShoot = c.Stored;
  expected.Enemies = {{0, 0}};
  EXPECT_EQ(folder.ReadFile("zklevel.1"), LevelBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RandomShootField,
    ::testing::Values(RandomShootCase{"HalfRoundsUp", "799.5", 800, true},
                      RandomShootCase{"NegativeHalfWraps", "-0.5", 65535, true},
                      RandomShootCase{"Wraps", "65536", 0, true},
                      RandomShootCase{"Letters", "abc", 0, true},
                      RandomShootCase{"SameValueStillCounts", "800", 800, true},
                      RandomShootCase{"BeyondThirtyTwoBitsKeepsTheValue", "1e12", 800, false}),
    CaseName);

}  // namespace
}  // namespace edittest
