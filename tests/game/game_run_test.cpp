// Whole-program behaviour of zkgame through the headless host: the menu and its cursor, the
// way out, the credits, a game over fixture levels and its three endings, and the failures
// that end the program with a message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/credits.h"
#include "headless_run.h"
#include "pc/video.h"

namespace gametest {
namespace {

const std::string TitleText = "ZARVO KRENITH V2.0 BY TOVAN QUELLBRINA";
const std::string QuitLine = "Zarvo Krenith v2.0 (22 Feb. 1999)";

// Shoots the enemy straight above the ship's start (x 151, bullets at 158).
const Enemy Target{150, 20};
// Sits on the ship's start: the first tick costs a life and destroys it.
const Enemy Rammer{151, 183};
// Out of the way of everything; with the fixtures' fire chance it never fires in time.
const Enemy Bystander{10, 10};

// One screen read back from a dump: the centred message while no game frame is on the
// screen, otherwise the status line.
std::string ScreenToken(const Dump& dump) {
  std::string status = StatusLine(dump);
  return status.empty() ? CentreText(dump) : status;
}

// The tokens of a run of dumps, each change once.
std::vector<std::string> Tokens(const GameFolder& folder, const std::string& prefix, int count) {
  std::vector<std::string> tokens;
  for (int i = 0; i < count; ++i) {
    std::string token = ScreenToken(folder.ReadDump(DumpName(prefix, i)));
    if (tokens.empty() || tokens.back() != token) tokens.push_back(token);
  }
  return tokens;
}

void Append(std::vector<std::string>& script, const std::vector<std::string>& more) {
  script.insert(script.end(), more.begin(), more.end());
}

TEST(GameMenu, EscapeLeavesTheTitleLineAndExitCodeZero) {
  GameFolder folder;
  int rc = folder.Run({"wait 300", "dump menu.bin", "tap Escape", "wait 200"});
  EXPECT_EQ(rc, 0);
  EXPECT_NE(folder.Output().find(QuitLine), std::string::npos) << folder.Output();
  Dump menu = folder.ReadDump("menu.bin");
  int x = -1;
  EXPECT_EQ(ReadText(menu, 191, &x), TitleText);
  EXPECT_EQ(x, 7);  // (319 - 38 * 8) div 2
  EXPECT_EQ(ArrowEntry(menu), 0);
  EXPECT_EQ(menu.Pixel((319 - MenuWidth) / 2, (199 - MenuHeight) / 2), MenuColour);
}

// The game's start names a rewrite's copy it finds that is not provably ours to put back, and
// leaves it and the level as they are.
TEST(GameMenu, AStartNamesACopyItLeavesAlone) {
  GameFolder folder;
  folder.WriteFile("zklevel.1.~old", {'o', 'l', 'd'});
  const std::vector<uint8_t> level = folder.ReadFile("zklevel.1");
  EXPECT_EQ(folder.Run({"wait 300", "tap Escape", "wait 200"}), 0);
  EXPECT_NE(folder.Errors().find("zkgame: zklevel.1.~old was left as it is, and zklevel.1 too: it "
                                 "is not a copy this program made\n"),
            std::string::npos)
      << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.1"), level);
  EXPECT_EQ(folder.ReadFile("zklevel.1.~old"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(GameMenu, CursorStopsAtBothEndsAndTheQuitEntryEndsTheProgram) {
  GameFolder folder;
  int rc = folder.Run({"wait 300", "tap Up", "dump top.bin", "tap F1", "dump f1.bin",
                       "tap Down", "dump middle.bin", "tap Down", "tap Down", "tap Down",
                       "dump bottom.bin", "tap Return", "wait 200"});
  EXPECT_EQ(rc, 0);
  EXPECT_NE(folder.Output().find(QuitLine), std::string::npos) << folder.Output();
  EXPECT_EQ(ArrowEntry(folder.ReadDump("top.bin")), 0);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("f1.bin")), 0);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("middle.bin")), 1);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("bottom.bin")), 2);
}

TEST(GameMenu, KeysTypedTogetherAreTakenOnePerPass) {
  GameFolder folder;
  // Both presses land in the middle of one 50 ms pass; the next pass takes the first, the
  // pass after it the second.
  int rc = folder.Run({"wait 325", "press Down", "release Down", "press Down", "release Down",
                       "wait 50", "dump one.bin", "wait 50", "dump two.bin", "tap Escape"});
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("one.bin")), 1);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("two.bin")), 2);
}

TEST(GameMenu, ArrowAnimatesThroughItsFramesAndStarsFly) {
  GameFolder folder;
  std::vector<std::string> script = {"wait 325"};
  Append(script, DumpEvery("a", 50, 500));
  script.push_back("tap Escape");
  ASSERT_EQ(folder.Run(script), 0);
  const int column = (319 - MenuWidth) / 2 - ArrowSide - 2 + 1;
  const int row = (199 - ArrowSide) / 2 - MenuHeight / 3 + 1;
  int previous = -1;
  std::vector<uint8_t> before;
  for (int i = 0; i < 10; ++i) {
    Dump dump = folder.ReadDump(DumpName("a", i));
    int frame = dump.Pixel(column, row) - ArrowColour;
    ASSERT_TRUE(frame >= 0 && frame < ArrowFrames) << i;
    if (previous >= 0) { EXPECT_EQ(frame, (previous + 1) % ArrowFrames) << i; }
    previous = frame;
    // Stars: some grey-ramp pixels, and the picture changes from pass to pass.
    int stars = 0;
    for (size_t p = 0; p < 64000; ++p) stars += dump.Bytes[p] >= 236;
    EXPECT_GT(stars, 50) << i;
    std::vector<uint8_t> now(dump.Bytes.begin(), dump.Bytes.begin() + 64000);
    if (!before.empty()) { EXPECT_NE(now, before) << i; }
    before = now;
    // The ramp replaces the top twenty colours of the arrow's palette.
    const uint8_t* dac = dump.Bytes.data() + 64000;
    EXPECT_EQ(dac[255 * 3], 0);
    EXPECT_EQ(dac[236 * 3 + 1], 57);
  }
}

TEST(GameMenu, AnArrowLowerThanWideIsShownWholeAsItsOnlyFrame) {
  GameFolder folder;
  folder.WritePicture("arrow.pcx", ArrowSide, ArrowSide / 2,
                      std::vector<uint8_t>(ArrowSide * ArrowSide / 2, ArrowColour));
  int rc = folder.Run({"wait 300", "dump top.bin", "tap Down", "dump middle.bin", "tap Escape"});
  EXPECT_EQ(rc, 0) << folder.Errors();
  EXPECT_EQ(ArrowEntry(folder.ReadDump("top.bin")), 0);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("middle.bin")), 1);
}

TEST(GameCredits, ShowsPictureAndLinesThenReturnsOnTheCreditsEntry) {
  GameFolder folder;
  // A cursor key ends the credits with its first code; its second code is read by the menu
  // as a key of its own and ignored.
  int rc = folder.Run({"wait 300", "tap Down", "tap Return", "wait 300", "dump credits.bin",
                       "tap Down", "wait 300", "dump back.bin", "tap Escape"});
  EXPECT_EQ(rc, 0);
  Dump credits = folder.ReadDump("credits.bin");
  for (int y = 0; y < CreditsPicture.Height; ++y)
    for (int x = 0; x < CreditsPicture.Width; ++x)
      ASSERT_EQ(credits.Pixel(x, y), CreditsPicture.Pixels[y * CreditsPicture.Width + x])
          << x << "," << y;
  const uint8_t* dac = credits.Bytes.data() + 64000;
  for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], CreditsPicture.Palette[i]) << i;
  // Every character in its BIOS cell, in colour 253 on black.
  const uint8_t* font = pc::Font8x8();
  for (const CreditLine& line : CreditLines) {
    std::string text = line.Text;
    // Right of the picture 25 columns are left, below it the whole row of 40.
    EXPECT_LE(line.X / 8 + text.size(), 40u) << text;
    if (line.X > 0) { EXPECT_LE(text.size(), 25u) << text; }
    for (size_t k = 0; k < text.size(); ++k) {
      int cellX = (line.X / 8 + int(k)) * 8, cellY = line.Y / 8 * 8;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          bool set = font[uint8_t(text[k]) * 8 + r] & (0x80 >> c);
          ASSERT_EQ(credits.Pixel(cellX + c, cellY + r), set ? CreditsTextColour : 0)
              << text << " char " << k;
        }
    }
  }
  EXPECT_EQ(CreditLines[0].X / 8 * 8, 120);
  EXPECT_EQ(CreditLines[15].Y / 8 * 8, 152);

  Dump back = folder.ReadDump("back.bin");
  EXPECT_EQ(ArrowEntry(back), 1);
  EXPECT_EQ(TitleRow(back), TitleText);
}

TEST(GameLevels, NoFirstLevelCongratulatesAtOnceAndWaitsForAKey) {
  GameFolder folder;
  int rc = folder.Run({"wait 300", "tap Return", "wait 200", "dump now.bin", "wait 3000",
                       "dump later.bin", "tap Space", "wait 300", "dump menu.bin",
                       "tap Escape"});
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(CentreText(folder.ReadDump("now.bin")), "CONGRATULATIONS!");
  EXPECT_EQ(CentreText(folder.ReadDump("later.bin")), "CONGRATULATIONS!");
  Dump menu = folder.ReadDump("menu.bin");
  EXPECT_EQ(ArrowEntry(menu), 0);
  EXPECT_EQ(TitleRow(menu), TitleText);
}

TEST(GameLevels, ClearedLevelsFollowInTurnWithTheirLivesThenCongratulations) {
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Target, Rammer}});  // costs a life, then is cleared
  folder.WriteLevel(2, {65535, 0, 0, {Target}});
  std::vector<std::string> script = {"wait 300", "tap Return"};
  for (int i = 0; i < 120; ++i) {
    if (i == 12) script.push_back("press Left Ctrl");  // after the first banner, held on
    script.push_back("dump " + DumpName("p", i));
    script.push_back("wait 100");
  }
  script.insert(script.end(), {"release Left Ctrl", "wait 100", "tap Space", "wait 300",
                               "dump menu.bin", "tap Escape"});
  ASSERT_EQ(folder.Run(script), 0) << folder.Errors();
  std::vector<std::string> tokens = Tokens(folder, "p", 120);
  // The first frame of level 1 may show the three lives before the first tick takes one.
  if (tokens.size() > 1 && tokens[1] == "LIFES:3 LEVEL:1") tokens.erase(tokens.begin() + 1);
  EXPECT_EQ(tokens, (std::vector<std::string>{"LEVEL 1", "LIFES:2 LEVEL:1", "LEVEL 2",
                                              "LIFES:2 LEVEL:2", "CONGRATULATIONS!"}));
  EXPECT_EQ(ArrowEntry(folder.ReadDump("menu.bin")), 0);
}

TEST(GameLevels, GameOverComesOnlyAfterTheLastExplosion) {
  GameFolder folder;
  // Three rammers take all three lives in the first tick; the bystander keeps the level from
  // being cleared.
  folder.WriteLevel(1, {65535, 0, 0, {Rammer, Rammer, Rammer, Bystander}});
  std::vector<std::string> script = {"wait 300", "tap Return", "wait 1000"};
  Append(script, DumpEvery("g", 20, 2000));
  script.insert(script.end(), {"tap Space", "wait 300", "dump menu.bin", "tap Escape"});
  ASSERT_EQ(folder.Run(script), 0) << folder.Errors();
  bool sawExplosion = false, sawGameOver = false;
  for (int i = 0; i < 100; ++i) {
    Dump dump = folder.ReadDump(DumpName("g", i));
    bool exploding = dump.Contains(ExplosionColour);
    bool gameOver = CentreText(dump) == "GAME OVER" && StatusLine(dump).empty();
    if (exploding) {
      EXPECT_FALSE(sawGameOver) << "explosion after GAME OVER, dump " << i;
      EXPECT_EQ(StatusLine(dump), "LIFES:0 LEVEL:1") << i;
      sawExplosion = true;
    }
    if (gameOver) sawGameOver = true;
    if (sawGameOver) { EXPECT_TRUE(gameOver) << "GAME OVER waits for a key, dump " << i; }
  }
  EXPECT_TRUE(sawExplosion);
  EXPECT_TRUE(sawGameOver);
  EXPECT_EQ(ArrowEntry(folder.ReadDump("menu.bin")), 0);
}

TEST(GameLevels, EscapeInALevelReturnsToTheMenuAndTheNextGameStartsAfresh) {
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Target}});
  folder.WriteLevel(2, {65535, 0, 0, {Rammer, Bystander}});
  std::vector<std::string> script = {"wait 300", "tap Return", "wait 1200", "press Left Ctrl",
                                     "wait 6000", "dump level2.bin", "release Left Ctrl",
                                     "tap Escape", "wait 300", "dump menu.bin", "tap Return",
                                     "wait 300", "dump banner.bin", "wait 1500",
                                     "dump again.bin", "tap Escape", "wait 300", "tap Escape"};
  ASSERT_EQ(folder.Run(script), 0) << folder.Errors();
  EXPECT_EQ(StatusLine(folder.ReadDump("level2.bin")), "LIFES:2 LEVEL:2");
  Dump menu = folder.ReadDump("menu.bin");
  EXPECT_EQ(ArrowEntry(menu), 0);
  EXPECT_EQ(TitleRow(menu), TitleText);
  EXPECT_EQ(CentreText(folder.ReadDump("banner.bin")), "LEVEL 1");
  EXPECT_EQ(StatusLine(folder.ReadDump("again.bin")), "LIFES:3 LEVEL:1");
}

TEST(GameLevels, ALevelFileThatCannotBeOpenedEndsTheProgram) {
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Target}});
  folder.MakeReadOnly("zklevel.1");
  EXPECT_EQ(folder.Run({"wait 300", "tap Return", "wait 500"}), 255);
  EXPECT_NE(folder.Output().find("Can't load level 1!"), std::string::npos) << folder.Output();
}

TEST(GameLevels, ALevelFileCutShortEndsWithTheRunTimeErrorReport) {
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Target}});
  // Five bytes of a second enemy record follow the first.
  std::filesystem::resize_file(folder.Path() / "zklevel.1", 14 + 12 + 5);
  EXPECT_EQ(folder.Run({"wait 300", "tap Return", "wait 500"}), 255);
  EXPECT_NE(folder.Output().find("Run-time error 100 at "), std::string::npos) << folder.Output();
  // Beside it, on standard error, the file that ran out and where it is.
  EXPECT_NE(folder.Errors().find("zkgame: run-time error 100: zklevel.1 in " +
                                 folder.Path().string() + " ends before all of it was read"),
            std::string::npos)
      << folder.Errors();
}

// A recording notes every file the game read; replayed where a level changed since, the
// run says which one on standard error and still goes on.
TEST(GameRecording, NotesTheFilesReadAndAReplaySaysWhichDiffers) {
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Bystander}});
  auto run = [&](const std::string& args) {
    std::string command = "cd '" + folder.Path().string() + "' && timeout 120 '" ZKGAME_PATH "' " +
                          args + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    std::vector<uint8_t> err = folder.ReadFile("err.txt");
    return std::pair<int, std::string>{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                                       std::string(err.begin(), err.end())};
  };
  {
    std::ofstream("" + (folder.Path() / "s.txt").string())
        << "wait 300\ntap Return\nwait 1500\ntap Escape\nwait 300\ntap Escape\nwait 100\n";
  }
  auto [recorded, recordErr] = run("--headless s.txt --record rec.txt");
  ASSERT_EQ(recorded, 0) << recordErr;
  std::vector<uint8_t> bytes = folder.ReadFile("rec.txt");
  std::string rec(bytes.begin(), bytes.end());
  for (const char* name : {"font.pcx", "backgrnd.pcx", "zklevel.1"})
    EXPECT_NE(rec.find(std::string("# file ") + name + " fnv1a64:"), std::string::npos) << rec;

  auto [same, sameErr] = run("--headless rec.txt");
  EXPECT_EQ(same, 0);
  EXPECT_EQ(sameErr, "");

  folder.WriteLevel(1, {65535, 0, 0, {Bystander, Target}});
  auto [changed, changedErr] = run("--headless rec.txt");
  EXPECT_EQ(changed, 0);
  // The level --level plays is the game's level 1: a replay without --level says to add it.
  EXPECT_EQ(changedErr,
            "zkgame: zklevel.1 differs from the file the recording was made with; if it was "
            "recorded with --level FILE, add the same --level FILE; the replay may go another "
            "way\n");
  // Recorded with --level, replayed with the same --level: nothing to say.
  folder.WriteFile("friend.lvl", folder.ReadFile("zklevel.1"));
  folder.WriteLevel(1, {65535, 0, 0, {Bystander}});
  auto [alone, aloneErr] = run("--level friend.lvl --headless s.txt --record alone.txt");
  ASSERT_EQ(alone, 0) << aloneErr;
  auto [again, againErr] = run("--level friend.lvl --headless alone.txt");
  EXPECT_EQ(again, 0);
  EXPECT_EQ(againErr, "");
  auto [without, withoutErr] = run("--headless alone.txt");
  EXPECT_NE(withoutErr.find("add the same --level FILE"), std::string::npos) << withoutErr;
}

TEST(GameFailures, ASettingsFileCutShortSaysDeletingItBringsTheDefaultsBack) {
  GameFolder folder;
  folder.WriteFile("zkrent.cfg", {1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(folder.Run({"wait 300", "tap Return", "wait 500"}), 255);
  EXPECT_NE(folder.Output().find("Run-time error 100 at "), std::string::npos) << folder.Output();
  EXPECT_NE(folder.Errors().find("zkrent.cfg in " + folder.Path().string() +
                                 " ends before all of it was read; deleting zkrent.cfg brings "
                                 "the default settings back"),
            std::string::npos)
      << folder.Errors();
}

TEST(GameFailures, AMissingPictureEndsTheProgramWithItsName) {
  for (const char* name : {"font.pcx", "menu.pcx", "arrow.pcx", "backgrnd.pcx", "explode.pcx"}) {
    GameFolder folder;
    folder.Remove(name);
    EXPECT_EQ(folder.Run({"wait 300", "tap Return", "wait 500"}), 255) << name;
    EXPECT_NE(folder.Output().find("Error! Can't load \"" + std::string(name) + "\""),
              std::string::npos)
        << name << ": " << folder.Output();
    EXPECT_EQ(folder.Output().find("Run-time error"), std::string::npos) << name;
    // The program's own line stays as it is; standard error says where it looked.
    EXPECT_NE(folder.Errors().find("zkgame: " + std::string(name) + " was looked for in " +
                                   folder.Path().string() + "; start the program in its game folder"),
              std::string::npos)
        << name << ": " << folder.Errors();
  }
}

}  // namespace
}  // namespace gametest
