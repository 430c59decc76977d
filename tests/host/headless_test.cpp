// The headless host end to end: the demo program run by scripts, checked through its
// screenshots, text screens, dump, files, terminal output and exit status.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/layouts.h"
#include "host_test_util.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using hosttest::ReadPng;
using hosttest::ReadText;

using hosttest::TempDir;
using hosttest::WriteText;

// Draws, counts two x keys, goes to text mode on Escape, reads "hi there" and ends.
const char* const kSession =
    "# the demo session\n"
    "clock 12:34:56.78\n"
    "wait 100\n"
    "shot a.png\n"
    "dump a.dmp\n"
    "type xx\n"
    "wait 10\n"
    "shot b.png\n"
    "tap Escape\n"
    "wait 50\n"
    "screen c.txt\n"
    "shot c.png\n"
    "type hi there\n"
    "tap Return\n"
    "wait 1000\n";

// Writes the script as s.txt in the test's folder and runs the demo there, so the relative names
// in a script, such as a.png, land in that folder. The extra options go in front of --headless.
hosttest::Result RunScript(const TempDir& dir, const std::string& script,
                           std::vector<std::string> extra = {}) {
  WriteText(dir / "s.txt", script);
  std::vector<std::string> argv = {hosttest::DemoPath()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back("--headless");
  argv.push_back("s.txt");
  return hosttest::Run(argv, dir.Path().string());
}

TEST(Headless, DemoSession) {
  TempDir dir;
  hosttest::Result r = RunScript(dir, kSession);
  // The demo's exit status is 40 plus the length of the line it read: "hi there" has 8 characters,
  // so 48. The other tests that let it read a line rely on the same sum.
  EXPECT_EQ(r.Status, 48) << r.Err;
  // The program ended in text mode: its screen's lines reach the terminal.
  EXPECT_EQ(r.Out, "DEMO 2\n\nhi there\nBYE hi there\n");
  EXPECT_EQ(r.Err, "");
  // Only the start is compared, because what follows the line depends on the tick at which the
  // program ended.
  EXPECT_EQ(ReadText(dir / "demo.txt").substr(0, 9), "hi there\n");

  // Mode 13h through the DAC: colour 1 is red above, colour 2 blue below.
  hosttest::Png a = ReadPng(dir / "a.png");
  ASSERT_EQ(a.Width, 320);
  ASSERT_EQ(a.Height, 200);
  // DAC values have 6 bits and PNG values 8, so 63 becomes FFh and 42 becomes 42 * 255 / 63 = 170,
  // or AAh.
  EXPECT_EQ(a.At(0, 0), 0xFF0000u);
  // Row 99 is the last red row and row 100 the first blue one, so the two checks pin the border
  // between the halves.
  EXPECT_EQ(a.At(319, 99), 0xFF0000u);
  EXPECT_EQ(a.At(0, 100), 0x0000AAu);  // 42 of 63
  EXPECT_EQ(a.At(5, 15), 0xFF0000u);   // no square yet
  hosttest::Png b = ReadPng(dir / "b.png");
  ASSERT_EQ(b.Width, 320);
  EXPECT_EQ(b.At(5, 15), 0xFFFF00u);   // the first x's square
  EXPECT_EQ(b.At(17, 15), 0xFFFF00u);  // the second
  // Squares stand 12 pixels apart: 5, 17, then 29. Two x keys were typed, so the third place still
  // shows the background.
  EXPECT_EQ(b.At(29, 15), 0xFF0000u);

  std::string dump = ReadText(dir / "a.dmp");
  // One byte for each of the 320 * 200 pixels, then 256 DAC entries of 3 bytes each.
  ASSERT_EQ(dump.size(), 64000u + 768u);
  EXPECT_EQ(uint8_t(dump[0]), 1);
  // 320 * 150 is the first pixel of row 150, in the lower half, which holds colour 2.
  EXPECT_EQ(uint8_t(dump[320 * 150]), 2);
  // Entry n starts at 64000 + 3 * n, in the order red, green, blue. The dump keeps the 6-bit
  // values, unlike the picture, where they are widened.
  EXPECT_EQ(uint8_t(dump[64000 + 3]), 63);  // DAC entry 1: red 63, green 0, blue 0
  EXPECT_EQ(uint8_t(dump[64000 + 4]), 0);
  // Entry 2 starts at 64000 + 6, so its blue is at 64000 + 8.
  EXPECT_EQ(uint8_t(dump[64000 + 8]), 42);  // entry 2's blue

  // Text mode: 25 lines, trailing blanks gone; the picture 640x400 in VGA text colours.
  std::string screen = ReadText(dir / "c.txt");
  // The 2 after DEMO is the number of x keys counted. One line with text and 24 empty ones make
  // the 25 rows.
  EXPECT_EQ(screen, "DEMO 2\n" + std::string(24, '\n'));
  hosttest::Png c = ReadPng(dir / "c.png");
  // 80 columns of 8 pixels by 25 rows of 16.
  ASSERT_EQ(c.Width, 640);
  ASSERT_EQ(c.Height, 400);
  // Six cells of 8 by 16 pixels make 768. The loose lower limits leave the exact shape of the
  // letters open, while the sum of the two counts proves that no third colour appears in these
  // cells.
  int yellow = 0, blue = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 48; x++) {  // "DEMO 2": attribute 1Eh, yellow on blue
      yellow += c.At(x, y) == 0xFFFF55u;
      blue += c.At(x, y) == 0x0000AAu;
    }
  EXPECT_GT(yellow, 20);
  EXPECT_GT(blue, 200);
  EXPECT_EQ(yellow + blue, 16 * 48);
  EXPECT_EQ(c.At(100, 100), 0x000000u);
  // The cursor is shown while the line is read: row 2, column 0, rows 14 and 15 of the cell.
  EXPECT_EQ(c.At(3, 2 * 16 + 15), 0xAAAAAAu);
  // The same cell higher up is black, so the cursor is a line at the bottom of the cell and not a
  // full block.
  EXPECT_EQ(c.At(3, 2 * 16 + 8), 0x000000u);
}

// Runs the session in two separate folders, so neither run can pick up the other's files, and
// compares what they leave byte for byte.
TEST(Headless, SameScriptSameBytes) {
  TempDir one, two;
  hosttest::Result r1 = RunScript(one, kSession), r2 = RunScript(two, kSession);
  EXPECT_EQ(r1.Status, r2.Status);
  EXPECT_EQ(r1.Out, r2.Out);
  for (const char* name : {"a.png", "a.dmp", "b.png", "c.txt", "c.png", "demo.txt"}) {
    SCOPED_TRACE(name);
    std::string f1 = ReadText(one / name);
    // Two empty files would also be equal, so the first must hold something for the comparison to
    // mean anything.
    EXPECT_FALSE(f1.empty());
    EXPECT_EQ(f1, ReadText(two / name));
  }
}

// With no Return in the script the demo is still waiting for keys when the input runs out. The
// host then ends the run itself with status 124, which differs from the demo's own 40 and up.
TEST(Headless, ScriptEndedWhileTheProgramWaits) {
  TempDir dir;
  hosttest::Result r = RunScript(dir, "wait 100\ntype x\nshot last.png\n");
  EXPECT_EQ(r.Status, 124);
  EXPECT_EQ(r.Err, "zk_host_demo: script ended\n");
  EXPECT_EQ(r.Out, "");  // the program did not end: no closing screen
  // No wait stands between the key and the shot, yet the square is there: the program has handled
  // the typed key before the next step runs.
  EXPECT_EQ(ReadPng(dir / "last.png").At(5, 15), 0xFFFF00u);
}

TEST(Headless, BadScriptStopsBeforeTheProgramStarts) {
  TempDir dir;
  hosttest::Result r = RunScript(dir, "shot early.png\nwait 10\npress Foo\n");
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("s.txt:3:"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("Foo"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir / "early.png"));
  // What the message quotes from the file reaches the terminal escaped, on one line.
  hosttest::Result control = RunScript(dir, "press \x1b[2J\rX\n");
  EXPECT_EQ(control.Status, 2);
  EXPECT_EQ(control.Err.find('\x1b'), std::string::npos) << control.Err;
  // The expected text is a backslash followed by x1b, four printable characters in place of the
  // one escape byte.
  EXPECT_NE(control.Err.find("\\x1b[2J"), std::string::npos) << control.Err;
  EXPECT_EQ(std::count(control.Err.begin(), control.Err.end(), '\n'), 1) << control.Err;

  hosttest::Result missing = hosttest::Run({hosttest::DemoPath(), "--headless", "nothere.txt"},
                                 dir.Path().string());
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find("nothere.txt"), std::string::npos);
}

// A folder that does not exist is noticed only when the shot is taken, so the status is 1, for a
// failure during the run, and not the 2 of a script refused beforehand.
TEST(Headless, UnwritableFileEndsTheRun) {
  TempDir dir;
  hosttest::Result r = RunScript(dir, "wait 10\nshot no/such/folder.png\nwait 10\n");
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("line 2"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("no/such/folder.png"), std::string::npos) << r.Err;
}

TEST(Headless, ScriptsThatAreNoFileOrTooLargeCannotBeRead) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "folder");
  {
    // The inner block closes the stream, so the file has its full size before the demo opens it.
    std::ofstream huge(dir / "huge.txt");
    // Seeking past the end and writing one byte gives a size of 67,108,866 bytes, just over 64
    // MiB, without writing the rest.
    huge.seekp((64 << 20) + 1);
    huge << '\n';
  }
  // A folder opens but has no text to read, /dev/zero has no end, and huge.txt is over the size
  // limit. All three must give the same message.
  for (const char* script : {"folder", "/dev/zero", "huge.txt"}) {
    SCOPED_TRACE(script);
    hosttest::Result r = hosttest::Run({hosttest::DemoPath(), "--headless", script}, dir.Path().string());
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(std::string("cannot read the script ") + script), std::string::npos) << r.Err;
  }
  // A pipe is a script like a file.
  hosttest::Result piped = hosttest::Run(
      {"sh", "-c", "printf 'wait 100\\ntype xx\\ntap Escape\\nwait 50\\ntype ok\\ntap Return\\nwait 100\\n' | \"$0\" --headless /dev/stdin",
       hosttest::DemoPath()},
      dir.Path().string());
  // sh -c takes the argument after the command as $0, here the demo's path. A pipeline's status is
  // that of its last command, so 42 is the demo's own: 40 plus the two letters of "ok".
  EXPECT_EQ(piped.Status, 42) << piped.Err;
}

TEST(Headless, OutputsAreNeverTheGamesFilesNorAnythingButRegularFiles) {
  // Words is a part of the message. Names of the game's files are refused while the script is
  // read, with status 2, whatever their case or folder, as sub/FONT.PCX shows. What a name turns
  // out to be on disk is found when the step runs, with status 1.
  struct Case {
    const char* Script;
    int Status;
    const char* Words;
  } cases[] = {
      {"wait 10\ndump zklevel.1\n", 2, "s.txt:2: dump may not write the game's own file \"zklevel.1\""},
      {"shot sub/FONT.PCX\n", 2, "s.txt:1: shot"},
      {"wait 5\n\nscreen zkrent.cfg\n", 2, "s.txt:3: screen"},
      {"wait 10\nshot fifo\nwait 10\n", 1, "line 2: fifo is not a regular file"},
      {"wait 10\ndump folder\nwait 10\n", 1, "line 2: cannot write folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TempDir dir;
    // A plain open of a fifo for writing blocks until someone reads it, so a host that did not
    // look first could hang here.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.Path() / "folder");
    WriteText(dir / "zklevel.1", "level");
    hosttest::Result r = RunScript(dir, c.Script);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_NE(r.Err.find(c.Words), std::string::npos) << r.Err;
    // Checked after each case, including those that do not name this file.
    EXPECT_EQ(ReadText(dir / "zklevel.1"), "level");
  }
}

TEST(Headless, AByteOrderMarkIsSkippedAndMessagesQuoteWholeCharacters) {
  TempDir dir;
  // The three bytes EF BB BF are the UTF-8 byte order mark. Taken as text, they would become part
  // of the first word and "wait" would not be recognised.
  hosttest::Result r = RunScript(dir, "\xEF\xBB\xBFwait 100\ntype xx\ntap Escape\nwait 50\n"
                                      "type ok\ntap Return\nwait 100\n");
  EXPECT_EQ(r.Status, 42) << r.Err;
  hosttest::Result accent = RunScript(dir, "wait 100\ntype caf\xC3\xA9\n");
  EXPECT_EQ(accent.Status, 2);
  // The accented letter is two bytes in UTF-8. The message must quote both, since one alone would
  // not be valid text.
  EXPECT_NE(accent.Err.find("character \"\xC3\xA9\""), std::string::npos) << accent.Err;
}

TEST(Headless, OutputsThatCannotBeWrittenWholeLeaveNothing) {
  // Files may grow to 512 bytes: enough for the message, not for the picture or the dump.
  for (const char* script : {"wait 10\nshot a.png\nwait 10\n", "wait 10\ndump a.png\nwait 10\n"}) {
    SCOPED_TRACE(script);
    TempDir dir;
    WriteText(dir / "s.txt", script);
    // A write past the limit normally kills the process with SIGXFSZ. The trap ignores that
    // signal, and an ignored signal stays ignored across exec, so the demo sees a failed write and
    // can report it.
    hosttest::Result r = hosttest::Run(
        {"sh", "-c", "trap '' XFSZ; ulimit -f 1 && exec \"$0\" --headless s.txt", hosttest::DemoPath()},
        dir.Path().string());
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("line 2: cannot write a.png"), std::string::npos) << r.Err;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      left.push_back(e.path().filename().string());
    // The folder holds just the script again: neither a cut-off a.png nor a temporary file
    // remains.
    EXPECT_EQ(left, std::vector<std::string>{"s.txt"});
  }
}

TEST(Headless, ARecordingGoesOnlyToARegularFileOrANewNameAndNeverOverTheGamesFiles) {
  TempDir dir;
  for (const char* name : {"zklevel.1", "zkrent.cfg", "font.pcx", "zklevel.3.save", "zkrent.cfg.save"})
    WriteText(dir / name, "the game's");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);  // nobody reads it
  std::filesystem::create_directory(dir / "folder");
  // Other names of the game's files, and a file with a second name.
  for (const char* name : {"zklevel.1", "zkrent.cfg"}) {
    // The link's target is relative, so it is looked up in the link's own folder and leads to the
    // file made above.
    std::filesystem::create_symlink(name, dir / ("link to " + std::string(name)));
    // A hard link has no target to follow and its name is not one of the game's, so it can be
    // recognised only by being the same file on disk.
    std::filesystem::create_hard_link(dir / name, dir / ("also " + std::string(name)));
  }
  // zklevel.9 does not exist. Opening this link to create a file would make it, which the last
  // check of the test rules out.
  std::filesystem::create_symlink("zklevel.9", dir / "link to a new level");
  WriteText(dir / "notes.txt", "notes");
  std::filesystem::create_hard_link(dir / "notes.txt", dir / "notes again.txt");
  struct Case {
    const char* Path;
    const char* Says;
  } cases[] = {
      {"zklevel.1", "may not write the game's own file \"zklevel.1\""},
      {"zkrent.cfg", "may not write the game's own file"},
      {"font.pcx", "may not write the game's own file"},
      {"zklevel.3.save", "may not write the game's own file"},
      {"zkrent.cfg.save", "may not write the game's own file"},
      {"pipe", "is a pipe"},
      {"folder", "is a folder"},
      {"/dev/full", "is a device"},
      {"link to zklevel.1", "link to zklevel.1: it is the game's own file \"zklevel.1\""},
      {"also zklevel.1", "also zklevel.1: it is the game's own file \"zklevel.1\""},
      {"link to zkrent.cfg", "link to zkrent.cfg: it is the game's own file \"zkrent.cfg\""},
      {"also zkrent.cfg", "also zkrent.cfg: it is the game's own file \"zkrent.cfg\""},
      {"link to a new level", "it leads to the game's own file \"zklevel.9\""},
      {"notes again.txt", "notes again.txt: it has other names (hard links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    // The session would leave demo.txt if it ran, so the missing file shows that the recording's
    // path is judged before the program starts. All cases share one folder, and the checks after
    // the loop cover all these runs together.
    hosttest::Result r = RunScript(dir, kSession, {"--record", c.Path});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(dir / "demo.txt")) << "the program did not start";
  }
  for (const char* name : {"zklevel.1", "zkrent.cfg", "font.pcx", "zklevel.3.save", "zkrent.cfg.save"})
    EXPECT_EQ(ReadText(dir / name), "the game's");
  EXPECT_EQ(ReadText(dir / "notes.txt"), "notes");
  EXPECT_FALSE(std::filesystem::exists(dir / "zklevel.9"));
}

TEST(Headless, CloseAsQuitOrEscape) {
  TempDir quit;
  // Without the option, close ends the program with status 0, and no line has been read that would
  // add to 40.
  hosttest::Result q = RunScript(quit, "wait 100\nclose\nwait 100\n");
  EXPECT_EQ(q.Status, 0) << q.Err;

  TempDir esc;  // the editor's way: the close is an Escape key, the program goes on
  hosttest::Result e = RunScript(esc, "wait 100\nclose\nwait 100\nscreen c.txt\ntype ab\ntap Return\n",
                                 {"--escape-close"});
  EXPECT_EQ(e.Status, 42) << e.Err;
  // The close arrived as Escape and switched to text mode. No x was typed before it, so the count
  // is 0.
  EXPECT_EQ(ReadText(esc / "c.txt").substr(0, 7), "DEMO 0\n");
}

TEST(Headless, RecordingReplaysExactly) {
  TempDir dir;
  hosttest::Result r = RunScript(dir, kSession, {"--record", "rec.txt"});
  ASSERT_EQ(r.Status, 48);
  std::string rec = ReadText(dir / "rec.txt");
  // The clock line takes 18 characters and "wait 1" the other 6. The rest of the number is left
  // open.
  EXPECT_EQ(rec.substr(0, 24), "clock 12:34:56.78\nwait 1");
  EXPECT_EQ(rec.find("shot"), std::string::npos);  // only the input is recorded
  std::string ticks = ReadText(dir / "demo.txt");

  TempDir again;
  // The recording is itself a script, so it is run in a fresh folder, where the first run's files
  // cannot help it.
  WriteText(again / "rec.txt", rec);
  hosttest::Result replay =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt", "--record", "rec2.txt"},
          again.Path().string());
  EXPECT_EQ(replay.Status, 48) << replay.Err;
  EXPECT_EQ(replay.Out, r.Out);
  EXPECT_EQ(ReadText(again / "demo.txt"), ticks);  // ended on the same tick
  EXPECT_EQ(ReadText(again / "rec2.txt"), rec);    // and received the very same input
}

// Every printable character, typed through the US layout and read back from the BIOS buffer.
TEST(Headless, TypeTypesEveryPrintableCharacter) {
  std::string all;
  for (char c = ' '; c <= '~'; c++) all += c;
  // The 95 characters from space to tilde are split into 48 and 47, giving statuses 88 and 87. The
  // first part begins with a space, so type must keep a space that follows its own separator.
  for (const std::string& text : {all.substr(0, 48), all.substr(48)}) {
    SCOPED_TRACE(text);
    TempDir dir;
    hosttest::Result r = RunScript(dir, "wait 100\ntap Escape\nwait 50\ntype " + text +
                                            "\ntap Return\n");
    EXPECT_EQ(r.Status, 40 + int(text.size())) << r.Err;
    EXPECT_EQ(ReadText(dir / "demo.txt").substr(0, text.size() + 1), text + "\n");
  }
}

// A script typing through the German layout: the recording names the characters the BIOS's
// own table would not give, and replays to the same line.
TEST(Headless, LayoutScriptRecordsItsCharacters) {
  TempDir dir;
  hosttest::Result r =
      RunScript(dir, "wait 100\ntap Escape\nwait 50\nlayout de\ntype Zy+#\ntap Return\nwait 100\n",
                {"--record", "rec.txt"});
  ASSERT_EQ(r.Status, 44) << r.Err;
  std::string line = ReadText(dir / "demo.txt");
  EXPECT_EQ(line.substr(0, 5), "Zy+#\n");
  std::string rec = ReadText(dir / "rec.txt");
  // The layout need not be recorded, because each press names the US key and, where needed, the
  // character it gave. On a German keyboard Z sits on the US Y key, hence press Y "Z".
  EXPECT_EQ(rec.find("layout"), std::string::npos);
  for (const char* press : {"press Left Shift\n", "press Y \"Z\"\n", "press Z \"y\"\n",
                            "press ] \"+\"\n", "press \\ \"#\"\n"})
    EXPECT_NE(rec.find(press), std::string::npos) << press << rec;

  TempDir again;
  // The replay has no layout line, so the same text can come only from the characters written
  // beside the keys.
  WriteText(again / "rec.txt", rec);
  hosttest::Result replay =
      hosttest::Run({hosttest::DemoPath(), "--headless", "rec.txt", "--record", "rec2.txt"},
                    again.Path().string());
  EXPECT_EQ(replay.Status, 44) << replay.Err;
  EXPECT_EQ(ReadText(again / "demo.txt"), line);
  EXPECT_EQ(ReadText(again / "rec2.txt"), rec);
}

TEST(Headless, KeyboardOption) {
  TempDir dir;
  hosttest::Result bad = hosttest::Run({hosttest::DemoPath(), "--keyboard", "xx"}, dir.Path().string());
  EXPECT_EQ(bad.Status, 2);
  // The list of names comes from the host's own table, so adding a layout does not break this
  // check.
  EXPECT_NE(bad.Err.find(std::string("unknown keyboard layout \"xx\" (there are ") +
                         host::LayoutNames() + ")"),
            std::string::npos)
      << bad.Err;
  EXPECT_EQ(hosttest::Run({hosttest::DemoPath(), "--keyboard"}, dir.Path().string()).Status, 2);
  // A headless run takes its layout from the script alone.
  hosttest::Result r = RunScript(dir, "wait 100\ntap Escape\nwait 50\ntype yz\ntap Return\n",
                                 {"--keyboard", "de"});
  EXPECT_EQ(r.Status, 42) << r.Err;
  // The status counts letters and would be 42 for "zy" too. Only the file shows that y and z were
  // not swapped.
  EXPECT_EQ(ReadText(dir / "demo.txt").substr(0, 3), "yz\n");
}

TEST(Headless, CommandLine) {
  TempDir dir;
  std::string demo = hosttest::DemoPath(), d = dir.Path().string();
  hosttest::Result help = hosttest::Run({demo, "--help"}, d);
  EXPECT_EQ(help.Status, 0);
  // rfind with position 0 can match only at the very start, so this tests how the help begins.
  EXPECT_EQ(help.Out.rfind("usage: zk_host_demo [--headless SCRIPT | --replay SCRIPT]", 0), 0u)
      << help.Out;
  hosttest::Result version = hosttest::Run({demo, "--version"}, d);
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "zk_host_demo 1.0\n");
  // Each refusal says in one line what was not understood and points to --help.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"level.1"}, "unknown option \"level.1\""},
      {{"--headless"}, "--headless needs a file name"},
      {{"--record", "a", "--record", "b"}, "--record is given twice"},
      {{"--headless", "a", "--replay", "b"}, "--headless and --replay cannot go together"},
      {{"--scale", "blurry"}, "--scale needs sharp, integer or nearest"},
      {{"--scale"}, "--scale needs sharp, integer or nearest"},
  };
  // The pair is copied, not referenced, because the demo's path is put in front of the arguments
  // and the table is const.
  for (auto [args, said] : bad) {
    args.insert(args.begin(), demo);
    hosttest::Result r = hosttest::Run(args, d);
    EXPECT_EQ(r.Status, 2) << args[1];
    // The whole of the error output is compared, so nothing else may be printed beside the one
    // line.
    EXPECT_EQ(r.Err, "zk_host_demo: " + said + "; try --help\n");
    EXPECT_EQ(r.Out, "");
  }
}

// A headless run neither reads nor writes the window's remembered settings, however broken.
TEST(Headless, LeavesTheWindowSettingsAlone) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "config/zarvo-krenith");
  WriteText(dir / "config/zarvo-krenith/host.cfg", "scale = blurry\n");
  // The script is written here because the demo is started through env, which sets the settings
  // folder for this run alone.
  WriteText(dir / "s.txt", "wait 100\ntap Escape\nwait 50\ntype ok\ntap Return\n");
  hosttest::Result r = hosttest::Run(
      {"env", "XDG_CONFIG_HOME=" + dir / "config", hosttest::DemoPath(), "--headless", "s.txt"},
      dir.Path().string());
  EXPECT_EQ(r.Status, 42) << r.Err;
  // "blurry" is a value that --scale refuses, so a host that read this file would have had
  // something to complain about.
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadText(dir / "config/zarvo-krenith/host.cfg"), "scale = blurry\n");
}

}  // namespace
