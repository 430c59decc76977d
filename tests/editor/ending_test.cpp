// The editor ended from outside: by a signal (in the window, under Xvfb, and headless with
// several signals back to back or a closed terminal), by a second close while the first is
// unanswered, or by a recording that cannot be written; a modified level is kept in
// zklevel.<n>.save as the save form would have written it, changed settings in
// zkrent.cfg.save, and no rescue replaces another. And what the next start finds: kept files
// named on standard error, scratch files of interrupted saves removed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The settings form with its first field changed to A, as "SAVE SETTINGS?" answered Y writes.
const Lines NewSettings = Taps({"F3", "A", "Escape", "Escape", "Return", "Return", "Return"});
std::vector<uint8_t> SettingsSavedAtQuit() {
  EditFolder folder;
  EXPECT_EQ(folder.Run(Script({NewSettings, Taps({"Escape", "Y"})})), 0) << folder.Errors();
  return folder.ReadFile("zkrent.cfg");
}

TEST(Ending, RescuesNeverReplaceOneAnotherAndChangedSettingsAreKeptToo) {
  EditFolder folder;
  const Lines closes = {"close", "wait 100", "close", "wait 100"};
  EXPECT_EQ(folder.Run(Script({Edits, NewSettings, closes})), 0) << folder.Errors();
  EXPECT_NE(folder.Errors().find("the changed game settings were kept in zkrent.cfg.save"),
            std::string::npos)
      << folder.Errors();
  // A second editor ended on the same level, its rescue beside the first, each named.
  EXPECT_EQ(folder.Run(Script({Edits, Taps({"Insert"}), closes})), 0) << folder.Errors();
  EXPECT_NE(folder.Errors().find("zklevel.0.save holds a modified level"), std::string::npos)
      << folder.Errors();
  EXPECT_NE(folder.Errors().find("the modified level was kept in zklevel.0.2.save"),
            std::string::npos)
      << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm());
  EXPECT_GT(folder.ReadFile("zklevel.0.2.save").size(), SavedByTheForm().size());
  EXPECT_EQ(folder.ReadFile("zkrent.cfg.save"), SettingsSavedAtQuit());
  EXPECT_EQ(folder.WrittenFiles(), (Lines{"zklevel.0.2.save", "zklevel.0.save", "zkrent.cfg.save"}));
}

// Headless, so that the signals come at once: the edits are done within the first half
// second, then the script waits.
struct SignalsCase {
  const char* Name;
  const char* Signals;  // sent back to back ("sleep" waits a little)
  // 128 + the first one's number; signals that arrive together are one moment, and any of
  // theirs may count as the first.
  std::vector<int> Statuses;
};

class SignalsBackToBack : public ::testing::TestWithParam<SignalsCase> {};

TEST_P(SignalsBackToBack, KeepTheLevelAndTheSettings) {
  const SignalsCase& c = GetParam();
  EditFolder folder;
  {
    std::ofstream script(folder.Path() / "h.txt");
    for (const std::string& line : Script({Edits, NewSettings, {"wait 100000000"}}))
      script << line << '\n';
  }
  std::string kills;
  for (const char* signal = c.Signals; *signal;) {
    const char* end = std::strchr(signal, ' ');
    const std::string name = end ? std::string(signal, end) : std::string(signal);
    kills += name == "sleep" ? "sleep 0.02; " : "kill -" + name + " $p; ";
    signal = end ? end + 1 : signal + name.size();
  }
  const std::string command = "cd '" + folder.Path().string() + "' && { '" + ZKEDIT_PATH +
                              "' --headless h.txt 2> err.txt & p=$!; sleep 0.5; " + kills +
                              "wait $p; echo $? > status.txt; }";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string errors = Text(folder.ReadFile("err.txt"));
  const std::string status = Text(folder.ReadFile("status.txt"));
  EXPECT_TRUE(std::any_of(c.Statuses.begin(), c.Statuses.end(),
                          [&](int s) { return status == std::to_string(s) + "\n"; }))
      << status << errors;
  EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm()) << errors;
  EXPECT_EQ(folder.ReadFile("zkrent.cfg.save"), SettingsSavedAtQuit()) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Ending, SignalsBackToBack,
    ::testing::Values(SignalsCase{"TwoHangups", "HUP HUP", {129}},
                      SignalsCase{"LogoutTermThenHup", "TERM HUP", {143, 129}},
                      SignalsCase{"HupWhileEndingFromTerm", "TERM sleep HUP", {143}},
                      SignalsCase{"ManyOfEveryKind", "INT HUP TERM INT HUP TERM", {130, 129, 143}}),
    CaseName);

// An interactive shell on a real pseudo-terminal runs the editor in the foreground; the
// terminal is closed (the shell and the kernel each send a hangup).
TEST(Ending, AClosedTerminalKeepsTheLevel) {
  if (std::system("command -v python3 > /dev/null 2>&1 && command -v bash > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 or bash is not installed";
  EditFolder folder;
  {
    std::ofstream script(folder.Path() / "h.txt");
    for (const std::string& line : Script({Edits, {"wait 100000000"}})) script << line << '\n';
  }
  {
    std::ofstream drive(folder.Path() / "terminal.py");
    drive << "import os, pty, sys, time\n"
             "pid, fd = pty.fork()\n"
             "if pid == 0:\n"
             "    os.execvp('bash', ['bash', '--norc', '--noprofile', '-i'])\n"
             "os.write(fd, b\"sh -c 'echo $$ > pid.txt; exec \\\"$0\\\" --headless h.txt 2> err.txt' \" + "
             "sys.argv[1].encode() + b'\\n')\n"
             "for _ in range(100):\n"
             "    if os.path.exists('pid.txt') and open('pid.txt').read().strip(): break\n"
             "    time.sleep(0.05)\n"
             "editor = int(open('pid.txt').read())\n"
             "time.sleep(0.5)\n"
             "os.close(fd)\n"
             "os.waitpid(pid, 0)\n"
             "for _ in range(200):\n"
             "    if not os.path.exists('/proc/%d' % editor): break\n"
             "    time.sleep(0.05)\n"
             "print('ended' if not os.path.exists('/proc/%d' % editor) else 'running')\n";
  }
  const std::string command = "cd '" + folder.Path().string() + "' && timeout 30 python3 terminal.py '" +
                              ZKEDIT_PATH + "' > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Text(folder.ReadFile("out.txt"));
  EXPECT_EQ(Text(folder.ReadFile("out.txt")), "ended\n");
  EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm()) << Text(folder.ReadFile("err.txt"));
}

// A recording that stops fitting under a file-size limit ends the run with its line, and the
// level is kept as a signal would keep it.
TEST(Ending, ARecordingPastTheSizeLimitKeepsTheLevel) {
  EditFolder folder;
  Lines keys = Edits;
  for (int k = 0; k < 400; ++k) keys.push_back("tap A");  // a key the editor does nothing with
  const int status = folder.Run(keys, "ulimit -f 8; sh -c 'exec \"$0\" --record rec.txt \"$@\"' ");
  EXPECT_EQ(status, 1) << folder.Errors();
  EXPECT_NE(folder.Errors().find("cannot write the recording rec.txt"), std::string::npos)
      << folder.Errors();
  EXPECT_NE(folder.Errors().find("the modified level was kept in zklevel.0.save"), std::string::npos)
      << folder.Errors();
  EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm());
}

TEST(Ending, AStartTellsOfKeptFilesAndRemovesOnlyWhatInterruptedSavesLeft) {
  EditFolder folder;
  for (const char* name : {"zklevel.5.~1.tmp", "zkrent.cfg.~3.tmp"}) folder.WriteFile(name, {1, 2, 3});
  for (const char* name : {"zklevel.3.save", "zklevel.3.2.save", "zkrent.cfg.save"})
    folder.WriteFile(name, {1, 2, 3});
  // The player's own files, named like scratch files of other programs.
  for (const char* name : {"mine.~1.tmp", "zklevel.5.tmp", "zkrent.cfg.tmp", "zklevel.5.bak"})
    folder.WriteFile(name, {1});
  // Left by saves that ended before this editor started.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, entry.path().c_str(), past, 0);
  }
  EXPECT_EQ(folder.Run(Taps({"Escape"})), 0) << folder.Errors();
  for (const char* line : {"zklevel.3.save holds a modified level",
                           "zklevel.3.2.save holds a modified level",
                           "zkrent.cfg.save holds game settings"})
    EXPECT_NE(folder.Errors().find(line), std::string::npos) << line << "\n" << folder.Errors();
  EXPECT_EQ(folder.WrittenFiles(),
            (Lines{"mine.~1.tmp", "zklevel.3.2.save", "zklevel.3.save", "zklevel.5.bak",
                   "zklevel.5.tmp", "zkrent.cfg.save", "zkrent.cfg.tmp"}));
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

// The display goes away under a window editor with a modified level and changed settings:
// the X server killed, or the window's connection to it closed by the server (xkill), which
// breaks SDL's connection while the window's own one stays. Both kept, said in one line, and
// the status a hang-up gives.
struct LostCase {
  const char* Name;
  const char* Lose;  // the shell line that makes the display go away ($x: the server's pid)
};

class DisplayLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(DisplayLost, KeepsTheLevelAndTheSettingsAndEndsAsAHangup) {
  for (const char* tool : {"Xvfb", "xdotool", "xkill"})
    if (!testsupport::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  EditFolder folder;
  {
    std::ofstream script(folder.Path() / "replay.txt");
    for (const std::string& line : Script({Edits, NewSettings, {"wait 60000"}})) script << line << '\n';
  }
  const std::string display = ":" + std::to_string(700 + getpid() % 200);
  {
    std::ofstream drive(folder.Path() / "drive.sh");
    drive << "Xvfb " << display << " -screen 0 1024x768x24 -nolisten tcp > xvfb.txt 2>&1 &\nx=$!\n"
          << "for i in $(seq 50); do xdpyinfo -display " << display
          << " > /dev/null 2>&1 && break; sleep 0.1; done\n"
          << "DISPLAY=" << display
          << " \"$1\" --replay replay.txt --record rec.txt > out.txt 2> err.txt &\npid=$!\n"
          << "sleep 4\n" << GetParam().Lose << "\nwait $pid\necho $? > status.txt\n"
          << "kill $x 2> /dev/null; wait $x; exit 0\n";
  }
  const std::string command = "cd '" + folder.Path().string() +
                              "' && ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + display +
                              " timeout 60 sh drive.sh '" + ZKEDIT_PATH + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string errors = Text(folder.ReadFile("err.txt"));
  if (errors.find("has no window") != std::string::npos) GTEST_SKIP() << "built without a window";
  EXPECT_EQ(Text(folder.ReadFile("status.txt")), "129\n") << errors;
  EXPECT_EQ(errors, "zkedit: the display " + display +
                        " went away; the modified level was kept in zklevel.0.save; the changed "
                        "game settings were kept in zkrent.cfg.save\n");
  EXPECT_EQ(folder.ReadFile("zklevel.0.save"), SavedByTheForm());
  EXPECT_EQ(folder.ReadFile("zkrent.cfg.save"), SettingsSavedAtQuit());
  // The recording written whole, ending with the close the hang-up is recorded as.
  const std::string rec = Text(folder.ReadFile("rec.txt"));
  EXPECT_NE(rec.find("\nclose\n"), std::string::npos) << rec;
}

INSTANTIATE_TEST_SUITE_P(
    Ending, DisplayLost,
    ::testing::Values(LostCase{"ServerKilled", "kill -KILL $x"},
                      LostCase{"WindowsConnectionClosed",
                               "xkill -id $(xdotool search --pid $pid | head -1) > /dev/null"}),
    CaseName);

}  // namespace
}  // namespace edittest
