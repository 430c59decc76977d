// The host's command line read from a table: what each line asks for, and each refusal with
// its words, without running a program.
#include "host/host_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/layouts.h"

namespace {

using host::HostArgs;

// A program with every option the table has, and one without --level.
const host::ProgramInfo kGame{.Name = "zkgame", .Version = "1", .Close = host::CloseAction::Quit,
                              .LevelFile = "zklevel.1"};
const host::ProgramInfo kEditor{.Name = "zkedit", .Version = "1",
                                .Close = host::CloseAction::Escape};

HostArgs ParseHostArgs(const std::vector<std::string>& line) {
  return host::ParseHostArgs(line, kGame);
}

TEST(HostArgs, Refusals) {
  struct Case {
    std::vector<std::string> Line;
    std::string Error;
    bool Usage;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\"", true},
      {{"level.1"}, "unknown option \"level.1\"", true},
      {{"--headless"}, "--headless needs a file name", true},
      {{"--gamedir"}, "--gamedir needs a folder", true},
      {{"--keyboard"}, "--keyboard needs a layout name", true},
      {{"--record", "a", "--record", "b"}, "--record is given twice", true},
      {{"--keyboard", "de", "--keyboard", "fr"}, "--keyboard is given twice", true},
      {{"--level", "a", "--level", "b"}, "--level is given twice", true},
      {{"--headless", "a", "--replay", "b"}, "--headless and --replay cannot go together", true},
      {{"--scale", "blurry"}, "--scale needs sharp, integer or nearest", true},
      {{"--scale"}, "--scale needs sharp, integer or nearest", true},
      {{"--keyboard", "xx"},
       std::string("unknown keyboard layout \"xx\" (there are ") + host::LayoutNames() + ")", false},
      {{"--size", "640"}, "--size needs a size WxH from 320x200 to 16384x16384, such as 960x720",
       true},
      {{"--size"}, "--size needs a size WxH from 320x200 to 16384x16384, such as 960x720", true},
      {{"--size", "99999x99999"},
       "--size needs a size WxH from 320x200 to 16384x16384, such as 960x720", true},
      {{"--display", "0"}, "--display needs a number from 1 to 64", true},
      {{"--display", "999"}, "--display needs a number from 1 to 64", true},
      {{"--aspect", "16:9"}, "--aspect needs 4:3 or square", true},
      // The first word not understood is the one refused, even before a --help.
      {{"--bogus", "--help"}, "unknown option \"--bogus\"", true},
  };
  for (const Case& c : cases) {
    HostArgs a = ParseHostArgs(c.Line);
    EXPECT_EQ(a.What, HostArgs::Refused) << c.Line[0];
    EXPECT_EQ(a.Error, c.Error);
    EXPECT_EQ(a.Usage, c.Usage) << c.Error;
  }
  // An option of another program is not one of this program's.
  HostArgs level = host::ParseHostArgs({"--level", "x"}, kEditor);
  EXPECT_EQ(level.What, HostArgs::Refused);
  EXPECT_EQ(level.Error, "unknown option \"--level\"");
}

TEST(HostArgs, HelpAndVersionWinOverWhatFollows) {
  HostArgs help = ParseHostArgs({"--help", "--bogus", "--gamedir", "g"});
  EXPECT_EQ(help.What, HostArgs::Help);
  EXPECT_EQ(ParseHostArgs({"-h", "--bogus"}).What, HostArgs::Help);
  EXPECT_EQ(help.GameDir, "g");  // the folder the help describes, wherever it stands
  EXPECT_EQ(ParseHostArgs({"--scale", "nearest", "--version", "--bogus"}).What,
            HostArgs::Version);
  // A value that looks like an option is still the value.
  HostArgs v = ParseHostArgs({"--record", "--help"});
  EXPECT_EQ(v.What, HostArgs::Run);
  EXPECT_EQ(v.Record, "--help");
}

TEST(HostArgs, OptionsOfARun) {
  HostArgs a = ParseHostArgs({"--replay", "r.txt", "--record", "o.txt", "--gamedir", "g",
                              "--no-pad", "--keyboard", "de", "--fullscreen", "--windowed",
                              "--scale", "nearest", "--no-focus-pause", "--size", "640x480",
                              "--display", "2", "--aspect", "square",
                              "--level", "a friend.lvl"});
  EXPECT_EQ(a.What, HostArgs::Run);
  EXPECT_FALSE(a.Headless);
  EXPECT_EQ(a.Replay, "r.txt");
  EXPECT_EQ(a.Record, "o.txt");
  EXPECT_EQ(a.GameDir, "g");
  EXPECT_TRUE(a.NoPad);
  ASSERT_NE(a.Keyboard, nullptr);
  EXPECT_EQ(a.Keyboard, host::FindLayout("de"));
  // The window's settings for the run, as host.cfg's keys take them: the last of
  // --fullscreen and --windowed holds.
  EXPECT_EQ(a.WindowValue("fullscreen"), "no");
  EXPECT_EQ(a.WindowValue("scale"), "nearest");
  EXPECT_EQ(a.WindowValue("focus_pause"), "no");
  EXPECT_EQ(a.WindowValue("width"), "640");
  EXPECT_EQ(a.WindowValue("height"), "480");
  EXPECT_EQ(a.WindowValue("display"), "2");
  EXPECT_EQ(a.WindowValue("aspect"), "square");
  EXPECT_EQ(a.Level, "a friend.lvl");
  // Nothing given: nothing laid over the remembered settings.
  HostArgs none = ParseHostArgs({});
  EXPECT_EQ(none.What, HostArgs::Run);
  EXPECT_TRUE(none.Window.empty());
  EXPECT_FALSE(none.Headless);
  EXPECT_EQ(ParseHostArgs({"--scale", "sharp", "--integer-scale"}).WindowValue("scale"),
            "integer");
}

}  // namespace
