// The editor ended from outside: by a signal (in the window, under Xvfb), or by a second
// close while the first is unanswered; a modified level is kept in zklevel.<n>.save as the
// save form would have written it. And what the next start finds: kept levels named on
// standard error, scratch files of interrupted saves removed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../support/installed.h"
#include "edit_run.h"

namespace edittest {
namespace {

// The edits every case makes: three enemies, the middle one moved down.
const Lines Edits = Script({ThreeEnemies, {"type +"}, Taps({"Down"})});

// The bytes the save form writes for those edits.
std::vector<uint8_t> SavedByTheForm() {
  EditFolder folder;
  EXPECT_EQ(folder.Run(Script({Edits, SaveAs("7"), Taps({"Escape"})})), 0) << folder.Errors();
  return folder.ReadFile("zklevel.7");
}

TEST(Ending, ASecondCloseWhileTheFirstIsUnansweredEndsTheEditorKeepingTheLevel) {
  EditFolder folder;
  // The first close moves the level settings form on; the second, with no key between,
  // ends the editor through its exit handling.
  EXPECT_EQ(folder.Run(Script({Edits, Taps({"F4"}), {"close", "wait 100", "close", "wait 100"}})),
            0)
      << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm());
  EXPECT_NE(folder.Errors().find("zkedit: the modified level was kept in zklevel.0.save"),
            std::string::npos)
      << folder.Errors();
  EXPECT_EQ(folder.WrittenFiles(), Lines{"zklevel.0.save"});

  // During a play-test the level kept is the one edited, not what the game has shot of it.
  EditFolder playing;
  EXPECT_EQ(playing.Run(Script({Edits, Taps({"Return"}), {"press Left Ctrl", "wait 3000"},
                                {"close", "close", "wait 100"}})),
            0)
      << playing.Errors();
  EXPECT_EQ(playing.ReadFile("zklevel.0.save"), SavedByTheForm());

  // A key between two closes answers the first: the second asks again.
  EditFolder again;
  EXPECT_EQ(again.Run(Script({Edits, {"close", "wait 100"}, Taps({"Escape"}),
                              {"close", "wait 100"}, Taps({"N"})})),
            0)
      << again.Errors();
  EXPECT_TRUE(again.WrittenFiles().empty());
}

TEST(Ending, AStartTellsOfKeptLevelsAndRemovesWhatInterruptedSavesLeft) {
  EditFolder folder;
  for (const char* name : {"zklevel.5.~1.tmp", "zklevel.5.tmp", "zkrent.cfg.~3.tmp"})
    folder.WriteFile(name, {1, 2, 3});
  folder.WriteFile("zklevel.3.save", {1, 2, 3});
  folder.WriteFile("mine.~1.tmp", {1});
  // Left by saves that ended before this editor started.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, entry.path().c_str(), past, 0);
  }
  EXPECT_EQ(folder.Run(Taps({"Escape"})), 0) << folder.Errors();
  EXPECT_NE(folder.Errors().find("zklevel.3.save holds a modified level"), std::string::npos)
      << folder.Errors();
  EXPECT_EQ(folder.WrittenFiles(), (Lines{"mine.~1.tmp", "zklevel.3.save"}));
}

// Under a fresh X server: zkedit replays the edits in its window, the test sends a signal
// while the replay still waits, and the editor's status and files are looked at.
struct SignalCase {
  const char* Name;
  const char* Signal;
  int Status;
  Lines Before;  // what is on the screen when the signal comes
  bool Kept;     // a modified level is kept
};

class SignalEnd : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalEnd, EndsTheEditorWithTheSignalsStatus) {
  const SignalCase& c = GetParam();
  if (!testsupport::Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  EditFolder folder;
  {
    std::ofstream script(folder.Path() / "replay.txt");
    for (const std::string& line : Script({c.Before, {"wait 60000"}})) script << line << '\n';
  }
  {
    // The signal comes once the replay has done its keys (they take about two seconds).
    std::ofstream drive(folder.Path() / "drive.sh");
    drive << "\"$1\" --replay replay.txt > out.txt 2> err.txt &\npid=$!\nsleep 4\n"
          << "kill -" << c.Signal << " $pid\nwait $pid\necho $? > status.txt\n";
  }
  const std::string first = std::to_string(150 + getpid() % 10);
  const std::string command = "cd '" + folder.Path().string() +
                              "' && ASAN_OPTIONS=detect_leaks=0 timeout 60 xvfb-run -a -n " +
                              first + " -s '-screen 0 1024x768x24' sh drive.sh '" + ZKEDIT_PATH +
                              "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto err = folder.ReadFile("err.txt");
  const std::string errors(err.begin(), err.end());
  if (errors.find("has no window") != std::string::npos) GTEST_SKIP() << "built without a window";
  const auto status = folder.ReadFile("status.txt");
  EXPECT_EQ(std::string(status.begin(), status.end()), std::to_string(c.Status) + "\n") << errors;
  if (c.Kept) {
    EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm());
    EXPECT_NE(errors.find("kept in zklevel.0.save"), std::string::npos) << errors;
  } else {
    EXPECT_FALSE(folder.Exists("zklevel.0.save"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalEnd,
    ::testing::Values(
        SignalCase{"TermWithAFormOpen", "TERM", 143, Script({Edits, Taps({"F4"})}), true},
        SignalCase{"HupWhileEditing", "HUP", 129, Edits, true},
        SignalCase{"IntWithNothingChanged", "INT", 130, Taps({"F3"}), false}),
    CaseName);

}  // namespace
}  // namespace edittest
