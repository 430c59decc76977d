// Opening and saving levels by number through the editor's forms: the saved bytes, the order
// a saved level opens to, the overwrite question, level numbers that are not numbers, files
// that do not open or cannot be written, and a level file without enemies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "edit_run.h"

namespace edittest {
namespace {

// The list is kept newest first: the enemy moved last, at (2, 0), heads the file and the first
// one, at (0, 0), ends it. Level 6 is the same level after a round trip through the file, so it
// shows both the order and which enemy is selected after opening.
TEST(SaveLevel, ThreeEnemiesMakeFiftyBytesThatOpenInTheSameOrder) {
  EditFolder folder;
  Lines script = Script({ThreeEnemies, SaveAs("5"), Taps({"F2"}), OpenNumber("5"),
                         {"wait 100", "dump open.bin"}, Taps({"Down"}), SaveAs("6"),
                         Taps({"Escape"})});
  ASSERT_EQ(folder.Run(script), 0) << folder.Errors();
  const auto saved = folder.ReadFile("zklevel.5");
  // The size is 14 bytes plus 12 for each enemy, so three enemies make 14 + 36 = 50.
  EXPECT_EQ(saved.size(), 50u);
  EXPECT_EQ(saved, LevelBytes(SavedList({{2, 0}, {1, 0}, {0, 0}})));
  // Opened again: the head is selected, the level is named and not modified.
  EXPECT_EQ(StatusLine(folder.ReadDump("open.bin")), "X:2 Y:0         LEVEL:5");
  // Down after opening moved the first entry from (2, 0) to (2, 1) and left the others alone, so
  // opening selects the head of the list.
  EXPECT_EQ(folder.ReadFile("zklevel.6"), LevelBytes(SavedList({{2, 1}, {1, 0}, {0, 0}})));
  EXPECT_EQ(folder.WrittenFiles(), (Lines{"zklevel.5", "zklevel.6"}));
}

// "+" steps from the head (2, 0) to the second entry (1, 0). Down comes after the first save and
// must still move that entry, to (1, 1). If saving put the selection back on the head, level 6
// would hold (2, 1) and (1, 0) instead.
TEST(SaveLevel, KeepsTheSelectionAtItsPlaceInTheList) {
  EditFolder folder;
  Lines script = Script({ThreeEnemies, {"type +"}, SaveAs("5"), Taps({"Down"}), SaveAs("6"),
                         Taps({"Escape"})});
  ASSERT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.6"), LevelBytes(SavedList({{2, 0}, {1, 1}, {0, 0}})));
}

TEST(SaveLevel, FormLinesForAnUntitledLevel) {
  EditFolder folder;
  folder.Run(Script({Taps({"F6"}), {"wait 100", "screen s.txt"}, Taps({"Return", "Escape"})}));
  const auto lines = folder.ReadScreen("s.txt");
  EXPECT_EQ(lines[0], "- SAVE -");
  // An untitled level offers 0 as its number, yet Enter on the empty line does not take that
  // offer: no zklevel.0 may appear.
  EXPECT_EQ(lines[1], "Level (0):");
  EXPECT_TRUE(folder.WrittenFiles().empty());  // an empty line saves nothing
}

struct OverwriteCase {
  const char* Name;
  Lines Answer;
  // True when the file must hold the new level, false when it must keep its old bytes.
  bool Overwritten;
  Lines Then;  // to leave the editor afterwards
};

// An empty line leaves the form; the level is still modified, so quitting asks.
const Lines LeaveUnsaved = Taps({"Return", "Escape", "N"});

class OverwriteQuestion : public ::testing::TestWithParam<OverwriteCase> {};

// The old file has its enemy at (50, 50) and the level in memory has one at (1, 0), so the bytes
// tell which of them the file holds after the answer.
TEST_P(OverwriteQuestion, ForAnExistingFile) {
  const OverwriteCase& c = GetParam();
  EditFolder folder;
  Level old;
  old.Enemies = {{50, 50}};
  folder.WriteLevel(5, old);
  // After a "no" the number is asked again; an empty line then leaves the form.
  Lines script = Script({Taps({"Right"}), SaveAs("5"), {"wait 100", "screen q.txt"}, c.Answer,
                         {"wait 100", "screen a.txt"}, c.Then});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const auto asked = folder.ReadScreen("q.txt");
  EXPECT_EQ(asked[1], "Level (0):5");
  EXPECT_EQ(asked[2], "Level exists! Overwrite?");
  // The second screen matters after a refusal alone: there the form is still open and has added a
  // line. After a yes the level is saved and unmodified, so one Esc quits.
  if (c.Overwritten) {
    EXPECT_EQ(folder.ReadFile("zklevel.5"), LevelBytes(SavedList({{1, 0}})));
  } else {
    const auto after = folder.ReadScreen("a.txt");
    // The form writes out the answer, and Esc leaves the same "No" behind as the N key does.
    EXPECT_EQ(after[2], "Level exists! Overwrite?No");
    EXPECT_EQ(after[3], "Level (0):");
    EXPECT_EQ(folder.ReadFile("zklevel.5"), LevelBytes(old));
  }
  EXPECT_FALSE(folder.Exists("zklevel.5.tmp"));
}

// Enter counts as yes here, as it does in the question about the settings. The last case types the
// character y where the first taps the key N.
INSTANTIATE_TEST_SUITE_P(Answers, OverwriteQuestion,
                         ::testing::Values(
                             OverwriteCase{"No", Taps({"N"}), false, LeaveUnsaved},
                             OverwriteCase{"Escape", Taps({"Escape"}), false, LeaveUnsaved},
                             OverwriteCase{"Enter", Taps({"Return"}), true, Taps({"Escape"})},
                             OverwriteCase{"LowerY", {"type y"}, true, Taps({"Escape"})}),
                         CaseName);

// Letters are read as 0, for saving and opening alike, and level 0 shows as untitled. F2 between
// the two clears the level, whose enemy would then stand at X:0, so X:1 in the second dump comes
// from the file.
TEST(SaveLevel, LettersAsTheNumberSaveAndOpenLevelZero) {
  EditFolder folder;
  Lines script = Script({Taps({"Right"}), SaveAs("abc"), {"wait 100", "dump saved.bin"},
                         Taps({"F2"}), OpenNumber("abc"), {"wait 100", "dump open.bin"},
                         Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.0"), LevelBytes(SavedList({{1, 0}})));
  EXPECT_EQ(StatusLine(folder.ReadDump("saved.bin")), "X:1 Y:0     LEVEL:(UNTITLED)");
  EXPECT_EQ(StatusLine(folder.ReadDump("open.bin")), "X:1 Y:0     LEVEL:(UNTITLED)");
}

// Space dismisses the error line and returns to editing. The failed save must neither give the
// level the number 5 nor clear its modified mark, so Esc still asks and N is needed to quit.
TEST(SaveLevel, AFileThatCannotBeWrittenKeepsItsBytesAndTheLevelStaysModified) {
  EditFolder folder;
  Level old;
  old.Enemies = {{50, 50}};
  folder.WriteLevel(5, old);
  folder.MakeReadOnly("zklevel.5");
  Lines script = Script({Taps({"Right"}), SaveAs("5"), {"wait 100", "screen e.txt"},
                         Taps({"Space"}), {"wait 100", "dump back.bin"}, Taps({"Escape"}),
                         {"wait 100", "dump q.bin"}, Taps({"N"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const auto lines = folder.ReadScreen("e.txt");
  // A read-only file is not asked about; the write fails and the line waits to be read.
  EXPECT_EQ(lines[1], "Level (0):5");
  EXPECT_EQ(lines[2], "Error! Can't save level");
  EXPECT_EQ(StatusLine(folder.ReadDump("back.bin")), "X:1 Y:0     LEVEL:(UNTITLED)    MODIFIED");
  EXPECT_EQ(CentreText(folder.ReadDump("q.bin")), "SAVE LEVEL?");
  EXPECT_EQ(folder.ReadFile("zklevel.5"), LevelBytes(old));
  // The old file itself is in this list. The check is that the failed save added no other file
  // beside it.
  EXPECT_EQ(folder.WrittenFiles(), Lines{"zklevel.5"});
}

TEST(SaveLevel, ADiskWithoutRoomForTheLevelKeepsTheOldFileAndTheLevelModified) {
  EditFolder folder;
  Level old;
  // 5500 enemies make 14 + 5500 * 12 = 66 014 bytes, 478 more than 64 KiB. The file is written
  // here by the test, before the limit below is set for the editor's shell.
  for (int k = 0; k < 5500; ++k) old.Enemies.push_back({double(k % 300), double(k % 180)});
  folder.WriteLevel(5, old);
  // Files may grow to 64 KiB only: a dump fits, the 66 014 bytes of the level do not.
  Lines script = Script({OpenNumber("5"), Taps({"Right"}), SaveAs("5"), Taps({"Y"}),
                         {"wait 100", "screen e.txt"}, Taps({"Space"}), {"wait 100", "dump back.bin"},
                         Taps({"Escape"}), {"wait 100", "dump q.bin"}, Taps({"N"})});
  // The limit counts blocks of 512 bytes, so 128 of them make 65 536. Going past it raises XFSZ,
  // which would end the editor; with the signal ignored the write returns an error that the editor
  // can report.
  EXPECT_EQ(folder.Run(script, "trap '' XFSZ; ulimit -f 128; "), 0) << folder.Errors();
  // This file is writable, so the question comes first and the error follows it on the same line.
  // For a read-only file the error stands there alone.
  EXPECT_EQ(folder.ReadScreen("e.txt")[2], "Level exists! Overwrite?Error! Can't save level");
  const std::string status = StatusLine(folder.ReadDump("back.bin"));
  EXPECT_EQ(status.substr(status.size() - 8), "MODIFIED") << status;
  EXPECT_EQ(CentreText(folder.ReadDump("q.bin")), "SAVE LEVEL?");
  EXPECT_EQ(folder.ReadFile("zklevel.5"), LevelBytes(old));
  EXPECT_EQ(folder.WrittenFiles(), Lines{"zklevel.5"});  // no scratch file left behind
}

// A save must keep what the player set up around the file: its permissions for level 5 and the
// link for level 6. Putting a fresh file in place of the name would lose either one.
TEST(SaveLevel, ASavedLevelStaysWhatItWasPrivateOrALink) {
  EditFolder folder;
  Level old;
  old.Enemies = {{50, 50}};
  folder.WriteLevel(5, old);
  chmod((folder.Path() / "zklevel.5").c_str(), 0600);
  std::filesystem::create_directory(folder.Path() / "shared");
  folder.WriteLevel(6, old);
  std::filesystem::rename(folder.Path() / "zklevel.6", folder.Path() / "shared" / "zklevel.6");
  std::filesystem::create_symlink("shared/zklevel.6", folder.Path() / "zklevel.6");
  // The second question appears because the link leads to an existing file. The level does not
  // change between the saves, so both files must end up with the same bytes.
  Lines script = Script({Taps({"Right"}), SaveAs("5"), Taps({"Y"}), SaveAs("6"), Taps({"Y"}),
                         Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const auto saved = LevelBytes(SavedList({{1, 0}}));
  EXPECT_EQ(folder.ReadFile("zklevel.5"), saved);
  // The comparison is exact, so a save that opened the file to group or others fails here too.
  EXPECT_EQ(std::filesystem::status(folder.Path() / "zklevel.5").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Both checks are needed: the link must still be a link, and the new bytes must have gone
  // through it into the shared folder.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "zklevel.6"));
  EXPECT_EQ(folder.ReadFile("shared/zklevel.6"), saved);
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SaveLevel, TwoEditorsSavingOneLevelLeaveOneOfTheirLevelsWhole) {
  EditFolder folder;
  // Two levels of different lengths, each saved 200 times as level 5 by its own editor.
  Lines many = {"tap Down"};
  // Each Insert adds an enemy to the one a new level starts with, so this level has 121, or 1466
  // bytes against the 50 of the other.
  for (int k = 0; k < 120; ++k) many.insert(many.end(), {"tap Insert", "tap Right"});
  auto saves = [](const Lines& level) {
    Lines script = level;
    for (int k = 0; k < 200; ++k) {
      for (const std::string& line : SaveAs("5")) script.push_back(line);
      script.push_back("tap Y");  // the overwrite question (a stray Y on the first save)
    }
    script.insert(script.end(), {"tap Escape", "wait 500"});
    return script;
  };
  for (const auto& [name, level] : {std::pair<const char*, Lines>{"a.txt", ThreeEnemies},
                                    std::pair<const char*, Lines>{"b.txt", many}}) {
    std::ofstream out(folder.Path() / name);
    for (const std::string& line : saves(level)) out << line << '\n';
  }
  // Each writes alone the level it leaves behind; then both run at once, again and again.
  const std::string editor = std::string("'") + ZKEDIT_PATH + "' --headless ";
  const std::string cd = "cd '" + folder.Path().string() + "' || exit 9; ";
  // The solo runs give the reference bytes. Moving each result away also lets the next run, and
  // the shared one after them, start without a zklevel.5.
  ASSERT_EQ(std::system((cd + editor + "a.txt >/dev/null && mv zklevel.5 a.level && " + editor +
                         "b.txt >/dev/null && mv zklevel.5 b.level")
                            .c_str()),
            0);
  // Both editors run in the background of one shell. The two waits joined by && make the whole
  // command fail if either editor ends with an error.
  EXPECT_EQ(std::system((cd + editor + "a.txt >/dev/null 2>a.err & a=$!; " + editor +
                         "b.txt >/dev/null 2>b.err & b=$!; wait $a && wait $b")
                            .c_str()),
            0)
      << Text(folder.ReadFile("a.err")) << Text(folder.ReadFile("b.err"));
  EXPECT_EQ(folder.ReadFile("a.err").size() + folder.ReadFile("b.err").size(), 0u);
  const auto result = folder.ReadFile("zklevel.5");
  // Either level may win, depending on which editor saves last. A file mixed from both, or cut
  // short, equals neither reference.
  EXPECT_TRUE(result == folder.ReadFile("a.level") || result == folder.ReadFile("b.level"));
  // Were the two references equal, the check above could not tell one editor's level from the
  // other's.
  EXPECT_NE(folder.ReadFile("a.level"), folder.ReadFile("b.level"));
  // The scripts a.txt and b.txt are not counted in this list. Any scratch file left from the 400
  // saves would show up here.
  EXPECT_EQ(folder.WrittenFiles(), (Lines{"a.err", "a.level", "b.err", "b.level", "zklevel.5"}));
}

TEST(OpenLevel, AMissingNumberOffersTheCurrentNumberAgain) {
  EditFolder folder;
  Level level;
  level.Enemies = {{30, 40}};
  folder.WriteLevel(5, level);
  Lines script = Script({OpenNumber("5"), Taps({"F5", "7", "Return"}),
                         {"wait 100", "screen s.txt"}, Taps({"Return"}),
                         {"wait 100", "dump d.bin"}, Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  const auto lines = folder.ReadScreen("s.txt");
  EXPECT_EQ(lines[0], "- LOAD -");
  EXPECT_EQ(lines[1], "Level (5):7");
  EXPECT_EQ(lines[2], "Error: Can not load level!");
  // The failed 7 is not taken over as the current number, so the new line offers 5 again.
  EXPECT_EQ(lines[3], "Level (5):");
  // The level in memory is the one opened before.
  EXPECT_EQ(StatusLine(folder.ReadDump("d.bin")), "X:30 Y:40       LEVEL:5");
}

// N drops the moved enemy and goes on to the load form that F5 asked for, so the 9 is typed
// without a second F5. The three settings differ from the defaults 800, 0.8 and 0.005, so the form
// shows whether they came from the file.
TEST(OpenLevel, ReplacesTheLevelSettingsAndAModifiedLevelAsksFirst) {
  EditFolder folder;
  Level level;
  level.RandomShoot = 123;
  level.EnemyXOffset = 2;
  level.EnemyYOffset = 0.5;
  level.Enemies = {{30, 40}, {60, 40}};
  folder.WriteLevel(9, level);
  Lines script = Script({Taps({"Right", "F5"}), {"wait 100", "dump q.bin"}, Taps({"N"}),
                         Taps({"9", "Return", "F4", "Return", "Return"}),
                         {"wait 100", "screen s.txt"}, Taps({"Return", "Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(CentreText(folder.ReadDump("q.bin")), "SAVE LEVEL?");
  const auto lines = folder.ReadScreen("s.txt");
  EXPECT_EQ(lines[1], "Random shoot (123):");
  EXPECT_EQ(lines[2], "Enemy X offset (2):");
  EXPECT_EQ(lines[3], "Enemy Y offset (0.5):");
}

TEST(OpenLevel, AFileWithoutEnemiesOpensWithOneEnemyAtTheOrigin) {
  EditFolder folder;
  Level empty;
  empty.RandomShoot = 9;
  folder.WriteLevel(4, empty);
  Lines script = Script({OpenNumber("4"), {"wait 100", "dump d.bin"}, Taps({"Right"}),
                         SaveAs("6"), Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  // The added enemy does not count as a change: the status line has no MODIFIED.
  EXPECT_EQ(StatusLine(folder.ReadDump("d.bin")), "X:0 Y:0         LEVEL:4");
  // Copying the empty level keeps its 9 for the random shoot, which must survive opening and
  // saving along with the new enemy.
  Level expected = empty;
  expected.Enemies = {{1, 0}};
  EXPECT_EQ(folder.ReadFile("zklevel.6"), LevelBytes(expected));
}

// The first Up takes Y from 0.5 to -0.5, and the second finds it below zero and leaves it there.
// The dump between them shows Y:0 although the level holds -0.5, so the saved file is what settles
// the value.
TEST(OpenLevel, UpFromAFractionalYGoesBelowZeroOnce) {
  EditFolder folder;
  Level level;
  level.Enemies = {{10, 0.5}};
  folder.WriteLevel(3, level);
  Lines script = Script({OpenNumber("3"), Taps({"Up"}), {"wait 100", "dump d.bin"},
                         Taps({"Up"}), SaveAs("8"), Taps({"Escape"})});
  EXPECT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(StatusLine(folder.ReadDump("d.bin")), "X:10 Y:0        LEVEL:3         MODIFIED");
  Level expected = level;
  expected.Enemies = {{10, -0.5}};
  EXPECT_EQ(folder.ReadFile("zklevel.8"), LevelBytes(expected));
}

}  // namespace
}  // namespace edittest
