// The editor's keys as a user meets them: select, move, copy and erase enemies, then save and
// compare the level file's bytes; the status line; quitting with and without changes; the
// play-test's round trip through zklevel.0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "edit_run.h"

namespace edittest {
namespace {

struct KeysCase {
  const char* Name;
  Lines Keys;
  std::vector<Enemy> List;  // head to tail after the keys
};

class EditingKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(EditingKeys, SavedLevelHoldsTheListInReverse) {
  const KeysCase& c = GetParam();
  EditFolder folder;
  ASSERT_EQ(folder.Run(Script({c.Keys, SaveAs("5"), Taps({"Escape"})})), 0) << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.5"), LevelBytes(SavedList(c.List)));
  EXPECT_EQ(folder.WrittenFiles(), Lines{"zklevel.5"});
}

const Lines Plus = {"type +"};
const Lines Minus = {"tap -"};

INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    ::testing::Values(
        KeysCase{"Arrows", Taps({"Right", "Right", "Down"}), {{2, 1}}},
        KeysCase{"FarEdges", Taps({"End", "PageDown"}), {{304, 184}}},
        KeysCase{"ArrowsStopAtTheFarEdges", Taps({"End", "PageDown", "Right", "Down"}), {{304, 184}}},
        KeysCase{"HomeAndTop", Taps({"Right", "Down", "Down", "Home", "PageUp"}), {{0, 0}}},
        KeysCase{"ArrowsStopAtTheOrigin", Taps({"Left", "Up"}), {{0, 0}}},
        KeysCase{"CopyBecomesTheHead", Taps({"Insert", "Right"}), {{1, 0}, {0, 0}}},
        KeysCase{"PlusStopsAtTheTail",
                 Script({Taps({"Insert", "Right"}), Plus, Plus, Plus, Taps({"Down"})}),
                 {{1, 0}, {0, 1}}},
        KeysCase{"MinusStopsAtTheHead",
                 Script({Taps({"Insert", "Right"}), Minus, Taps({"Down"})}), {{1, 1}, {0, 0}}},
        KeysCase{"KeypadPlusAndMinus",
                 Script({ThreeEnemies, Taps({"Keypad +", "Keypad +", "Keypad -", "Down"})}),
                 {{2, 0}, {1, 1}, {0, 0}}},
        // After Ins the copy is the head: "+" from it goes to the enemy that was the head
        // before, not to the one that was copied.
        KeysCase{"PlusFromACopyGoesToTheOldHead",
                 Script({Taps({"Insert", "Right"}), Plus, Taps({"Insert", "Right", "Right"}),
                         Minus, Plus, Taps({"Down"})}),
                 {{2, 0}, {1, 1}, {0, 0}}},
        KeysCase{"DelOfTheHeadSelectsTheNewHead",
                 Script({ThreeEnemies, Taps({"Delete", "Down"})}), {{1, 1}, {0, 0}}},
        KeysCase{"DelInTheMiddleSelectsTheNext",
                 Script({ThreeEnemies, Plus, Taps({"Delete", "Down"})}), {{2, 0}, {0, 1}}},
        KeysCase{"DelOfTheTailSelectsThePrevious",
                 Script({ThreeEnemies, Plus, Plus, Taps({"Delete", "Down"})}), {{2, 0}, {1, 1}}},
        KeysCase{"DelOfTheOnlyEnemyKeepsIt", Taps({"Delete", "Right"}), {{1, 0}}},
        KeysCase{"OtherKeysDoNothing", Taps({"A", "5", "Tab", "Backspace", "F9", "Right"}), {{1, 0}}}),
    CaseName);

struct StatusCase {
  const char* Name;
  Lines Keys;
  std::string Status;
};

class StatusLineAfter : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineAfter, Keys) {
  const StatusCase& c = GetParam();
  EditFolder folder;
  folder.Run(Script({c.Keys, {"wait 100", "dump s.bin"}, Taps({"Escape", "N"})}));
  EXPECT_EQ(StatusLine(folder.ReadDump("s.bin")), c.Status);
}

// The level text is centred on 319 pixels, "MODIFIED" ends at column 318; an enemy in the
// bottom right corner covers its last two letters.
INSTANTIATE_TEST_SUITE_P(
    Status, StatusLineAfter,
    ::testing::Values(
        StatusCase{"StartUp", {}, "X:0 Y:0     LEVEL:(UNTITLED)"},
        StatusCase{"ArrowAtTheBorder", Taps({"Left"}), "X:0 Y:0     LEVEL:(UNTITLED)    MODIFIED"},
        StatusCase{"HomeAtTheEdge", Taps({"Home"}), "X:0 Y:0     LEVEL:(UNTITLED)    MODIFIED"},
        StatusCase{"PageUpAtTheEdge", Taps({"PageUp"}), "X:0 Y:0     LEVEL:(UNTITLED)    MODIFIED"},
        StatusCase{"DelOfTheOnlyEnemy", Taps({"Delete"}), "X:0 Y:0     LEVEL:(UNTITLED)    MODIFIED"},
        StatusCase{"SelectingChangesNothing", Script({Plus, Minus}), "X:0 Y:0     LEVEL:(UNTITLED)"},
        StatusCase{"Moved", Taps({"End", "PageDown"}), "X:304 Y:184 LEVEL:(UNTITLED)    MODIFI"},
        StatusCase{"NewLevelClearsTheFlag", Taps({"Right", "F2", "N"}), "X:0 Y:0     LEVEL:(UNTITLED)"},
        StatusCase{"SavedAsFive", Script({Taps({"Right"}), SaveAs("5")}), "X:1 Y:0         LEVEL:5"}),
    CaseName);

TEST(Quit, WithNothingChangedQuitsAtOnceWithTheTitleLine) {
  EditFolder folder;
  EXPECT_EQ(folder.Run(Taps({"Escape"})), 0);
  EXPECT_NE(folder.Output().find("Level Editor v1.0 (22 Feb. 1999)"), std::string::npos)
      << folder.Output();
  EXPECT_TRUE(folder.WrittenFiles().empty());
}

struct AnswerCase {
  const char* Name;
  Lines Answer;  // the answer and what the user does after it
  Lines Files;   // written once the program has ended
};

class SaveLevelQuestion : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SaveLevelQuestion, AtQuit) {
  const AnswerCase& c = GetParam();
  EditFolder folder;
  EXPECT_EQ(folder.Run(Script({Taps({"Right", "Escape"}), {"wait 100", "dump q.bin"}, c.Answer})),
            0)
      << folder.Errors();
  EXPECT_EQ(CentreText(folder.ReadDump("q.bin")), "SAVE LEVEL?");
  EXPECT_EQ(folder.WrittenFiles(), c.Files);
  if (folder.Exists("zklevel.3")) {
    EXPECT_EQ(folder.ReadFile("zklevel.3"), LevelBytes(SavedList({{1, 0}})));
  }
  if (folder.Exists("zklevel.2")) {  // the changes survived the cancelled quit
    EXPECT_EQ(folder.ReadFile("zklevel.2"), LevelBytes(SavedList({{2, 0}})));
  }
}

// Yes and Enter run the save form (answered with 3), then quit; Esc goes back to editing,
// where one more step right is saved as 2 before quitting.
INSTANTIATE_TEST_SUITE_P(
    Answers, SaveLevelQuestion,
    ::testing::Values(
        AnswerCase{"Escape", Script({Taps({"Escape", "Right"}), SaveAs("2"), Taps({"Escape"})}),
                   {"zklevel.2"}},
        AnswerCase{"No", Taps({"N"}), {}},
        AnswerCase{"OtherKey", Taps({"Space"}), {}},
        AnswerCase{"Yes", Taps({"Y", "3", "Return"}), {"zklevel.3"}},
        AnswerCase{"Enter", Taps({"Return", "3", "Return"}), {"zklevel.3"}}),
    CaseName);

TEST(SaveLevelQuestion, AnsweredNoBeforeANewLevelDropsTheChanges) {
  EditFolder folder;
  EXPECT_EQ(folder.Run(Script({Taps({"Right", "F2"}), {"wait 100", "dump q.bin"},
                               Taps({"N", "Down"}), SaveAs("1"), Taps({"Escape"})})),
            0);
  EXPECT_EQ(CentreText(folder.ReadDump("q.bin")), "SAVE LEVEL?");
  EXPECT_EQ(folder.ReadFile("zklevel.1"), LevelBytes(SavedList({{0, 1}})));
}

TEST(PlayTest, OverwritesTheScratchLevelAndKeepsTheListAndSelection) {
  EditFolder folder;
  Level old;
  old.RandomShoot = 7;
  old.Enemies = {{100, 100}};
  folder.WriteLevel(0, old);
  // Select the middle enemy, play, quit the game, then move the selection down.
  Lines script = Script({ThreeEnemies, Plus, Taps({"Return"}), {"wait 300", "dump play.bin"},
                         Taps({"Escape"}), {"wait 200", "dump back.bin"}, Taps({"Down"}),
                         SaveAs("5"), Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const std::vector<Enemy> list = {{2, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(folder.ReadFile("zklevel.0"), LevelBytes(SavedList(list)));
  EXPECT_EQ(ReadText(folder.ReadDump("play.bin"), 192), "LIFES:3 LEVEL:0");
  EXPECT_EQ(StatusLine(folder.ReadDump("back.bin")), "X:1 Y:0     LEVEL:(UNTITLED)    MODIFIED");
  EXPECT_EQ(folder.ReadFile("zklevel.5"), LevelBytes(SavedList({{2, 0}, {1, 1}, {0, 0}})));
}

TEST(PlayTest, ShowsTheEditorsLevelNumber) {
  EditFolder folder;
  Level level;
  level.Enemies = {{40, 20}};
  folder.WriteLevel(6, level);
  folder.Run(Script({OpenNumber("6"), Taps({"Return"}), {"wait 300", "dump play.bin"},
                     Taps({"Escape"}), {"wait 200"}, Taps({"Escape"})}));
  EXPECT_EQ(ReadText(folder.ReadDump("play.bin"), 192), "LIFES:3 LEVEL:6");
}

TEST(PlayTest, AScratchLevelThatCannotBeWrittenGoesBackToEditing) {
  EditFolder folder;
  Level level;
  level.Enemies = {{40, 20}, {60, 20}};
  folder.WriteLevel(5, level);
  folder.WriteLevel(0, level);
  folder.MakeReadOnly("zklevel.0");
  // The play-test says why it cannot start, waits for a key, and the level is still the
  // editor's: the selection (the second enemy) and MODIFIED as they were.
  Lines script = Script({OpenNumber("5"), {"type +"}, Taps({"Right", "Return"}),
                         {"wait 300", "screen e.txt"}, Taps({"Space"}),
                         {"wait 200", "dump back.bin"}, SaveAs("6"), Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(folder.ReadScreen("e.txt")[0], "Error! Can't save level");
  EXPECT_EQ(StatusLine(folder.ReadDump("back.bin")), "X:41 Y:20       LEVEL:5         MODIFIED");
  EXPECT_EQ(folder.ReadFile("zklevel.0"), LevelBytes(level));
  EXPECT_EQ(folder.ReadFile("zklevel.6"), LevelBytes(SavedList({{60, 20}, {41, 20}})));
}

TEST(PlayTest, LinksAtTheScratchNamesLeaveTheirTargetsAlone) {
  EditFolder folder;
  folder.WriteFile("victim", {'k', 'e', 'e', 'p'});
  for (const char* name : {"zklevel.0.tmp", "zklevel.0.~1.tmp", "zklevel.0.~2.tmp"})
    std::filesystem::create_symlink("victim", folder.Path() / name);
  Lines script = Script({Taps({"Right", "Return"}), {"wait 300"}, Taps({"Escape"}),
                         {"wait 200"}, Taps({"Escape", "N"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(folder.ReadFile("victim"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(folder.ReadFile("zklevel.0"), LevelBytes(SavedList({{1, 0}})));
}

TEST(Screen, MarkerFramesTheSelectedEnemyInOneColourPerFrame) {
  EditFolder folder;
  folder.Run(Script({Taps({"Right", "Down"}), {"dump a.bin", "wait 100", "dump b.bin"},
                     Taps({"Escape", "N"})}));
  const int corners[12][2] = {{1, 1},   {2, 1},   {1, 2},   {16, 1},  {15, 1},  {16, 2},
                              {1, 16},  {1, 15},  {2, 16},  {16, 16}, {15, 16}, {16, 15}};
  uint8_t colours[2];
  int k = 0;
  for (const char* name : {"a.bin", "b.bin"}) {
    Dump dump = folder.ReadDump(name);
    const uint8_t colour = dump.Pixel(corners[0][0], corners[0][1]);
    for (const auto& p : corners) EXPECT_EQ(dump.Pixel(p[0], p[1]), colour) << name;
    EXPECT_EQ(dump.Pixel(3, 1), EnemyColour);
    EXPECT_EQ(dump.Pixel(2, 2), EnemyColour);
    EXPECT_EQ(dump.Pixel(0, 0), BackgroundColour);
    colours[k++] = colour;
  }
  EXPECT_NE(colours[0], colours[1]);
}

TEST(Screen, HelpPageRowsAndKeysInForce) {
  EditFolder folder;
  // Closed with a cursor key: only its first code is taken, and its scan code, read next as
  // a first code, matches nothing.
  folder.Run(Script({Taps({"F1"}), {"wait 100", "dump h.bin"}, Taps({"Up"}),
                     {"wait 100", "dump e.bin"}, Taps({"Escape"})}));
  Dump help = folder.ReadDump("h.bin");
  int x = -1;
  EXPECT_EQ(ReadText(help, 0, &x), "LEVEL EDITOR V1.0 FOR ZARVO KRENITH V2.0");
  EXPECT_EQ(x, 0);
  EXPECT_EQ(ReadText(help, 8).substr(0, 20), "BY TOVAN QUELLBRINA ");
  EXPECT_EQ(ReadText(help, 8).size(), 40u);
  EXPECT_EQ(ReadText(help, 24, &x), "- HELP -");
  EXPECT_EQ(x, 115);  // placed as if it had 11 characters
  EXPECT_EQ(ReadText(help, 40), "(EDTING MODE)");
  EXPECT_EQ(ReadText(help, 48, &x), "ESC:QUIT EDITOR   ENTER:PLAY");
  EXPECT_EQ(x, 8);
  EXPECT_EQ(ReadText(help, 56), "+:SELECT NEXT       -:SELECT PREVIOUS");
  EXPECT_EQ(ReadText(help, 72), "PGUP:MOVE TO TOP    PGDN:MOVE TO BOTTOM");
  EXPECT_EQ(ReadText(help, 104), "F5:OPEN LEVEL       F6:SAVE LEVEL");
  EXPECT_EQ(ReadText(help, 120, &x), "USE THE ARROW KEYS TO MOVE THE CURSOR");
  EXPECT_EQ(x, 11);
  EXPECT_EQ(ReadText(help, 136), "(PLAYING MODE)");
  EXPECT_EQ(ReadText(help, 144), "ESC:QUIT GAME");
  EXPECT_EQ(ReadText(help, 152), "LEFT:MOVE LEFT");
  EXPECT_EQ(ReadText(help, 160), "RIGHT:MOVE RIGHT");
  EXPECT_EQ(ReadText(help, 168), "CTRL:SHOOT");
  EXPECT_EQ(ReadText(help, 16), "");
  // The key that closes the page does nothing else: not even "MODIFIED".
  EXPECT_EQ(StatusLine(folder.ReadDump("e.bin")), "X:0 Y:0     LEVEL:(UNTITLED)");
  EXPECT_NE(folder.Output().find("Level Editor v1.0"), std::string::npos);
}

}  // namespace
}  // namespace edittest

namespace edittest {
namespace {

// Two editors play-testing different levels at once in one folder: zklevel.0 is written by
// both, but each editor's level stays its own, and each saves what it would have saved alone.
TEST(PlayTest, TwoEditorsPlayTestingAtOnceEachKeepTheirOwnLevel) {
  EditFolder folder;
  Lines many = {"tap Down"};
  for (int k = 0; k < 40; ++k) many.insert(many.end(), {"tap Insert", "tap Right"});
  auto plays = [](const Lines& level, const char* number) {
    Lines script = level;
    for (int k = 0; k < 60; ++k) script.insert(script.end(), {"tap Return", "wait 30", "tap Escape", "wait 30"});
    for (const std::string& line : SaveAs(number)) script.push_back(line);
    script.insert(script.end(), {"tap Escape", "wait 500"});
    return script;
  };
  for (const auto& [name, level, number] :
       {std::tuple<const char*, Lines, const char*>{"a.txt", ThreeEnemies, "5"},
        std::tuple<const char*, Lines, const char*>{"b.txt", many, "6"}}) {
    std::ofstream out(folder.Path() / name);
    for (const std::string& line : plays(level, number)) out << line << '\n';
  }
  const std::string editor = std::string("'") + ZKEDIT_PATH + "' --headless ";
  const std::string cd = "cd '" + folder.Path().string() + "' || exit 9; ";
  // Alone first, for the levels they save; then both at once, a few times over.
  ASSERT_EQ(std::system((cd + editor + "a.txt >/dev/null && " + editor +
                         "b.txt >/dev/null && mv zklevel.5 a.level && mv zklevel.6 b.level")
                            .c_str()),
            0);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(std::system((cd + "rm -f zklevel.5 zklevel.6; " + editor + "a.txt >/dev/null & a=$!; " +
                           editor + "b.txt >/dev/null & b=$!; wait $a && wait $b")
                              .c_str()),
              0);
    EXPECT_EQ(folder.ReadFile("zklevel.5"), folder.ReadFile("a.level"));
    EXPECT_EQ(folder.ReadFile("zklevel.6"), folder.ReadFile("b.level"));
  }
}

}  // namespace
}  // namespace edittest
