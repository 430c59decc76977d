// The host's command line read from a table: what each line asks for, and each refusal with
// its words, without running a program.
#include "host/host_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::HostArgs;
using host::ParseHostArgs;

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
      {{"--scale", "blurry"}, "--scale needs nearest, sharp or integer", true},
      {{"--scale"}, "--scale needs nearest, sharp or integer", true},
      {{"--keyboard", "xx"}, "unknown keyboard layout \"xx\" (there are us, de, fr, uk)", false},
      {{"--size", "640"}, "--size needs a size WxH of at least 320x200, such as 960x720", true},
      {{"--size"}, "--size needs a size WxH of at least 320x200, such as 960x720", true},
      {{"--display", "0"}, "--display needs a display number from 1", true},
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
  EXPECT_EQ(a.Fullscreen, false);  // the last of --fullscreen and --windowed holds
  EXPECT_EQ(a.Scale, host::ScaleMode::Nearest);
  EXPECT_EQ(a.FocusPause, false);
  ASSERT_TRUE(a.Size);
  EXPECT_EQ(a.Size->Width, 640);
  EXPECT_EQ(a.Size->Height, 480);
  EXPECT_EQ(a.Display, 2);
  EXPECT_EQ(a.Shape, host::Aspect::Square);
  EXPECT_EQ(a.Level, "a friend.lvl");
  // Nothing given: nothing laid over the remembered settings.
  HostArgs none = ParseHostArgs({});
  EXPECT_EQ(none.What, HostArgs::Run);
  EXPECT_FALSE(none.Fullscreen || none.Scale || none.FocusPause || none.Headless || none.Size ||
               none.Display || none.Shape);
  EXPECT_EQ(ParseHostArgs({"--scale", "sharp", "--integer-scale"}).Scale,
            host::ScaleMode::Integer);
}

}  // namespace
