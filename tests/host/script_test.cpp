// The script parser: commands, the spelling out of tap and type, clock, and errors with the
// line they are on.
#include "host/script.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_error.h"
#include "host/live_input.h"
#include "host/recorder.h"
#include "host/script_player.h"
#include "pc/pc.h"

namespace {

using host::ScriptCommand;

// Checks that script text parses to the right commands, start time, file hashes and errors, and
// that a player applies a later clock to the machine. Describe flattens the parsed commands into
// one line, each ending in a space, so a whole script is compared with a single string. Bad
// scripts are checked through the line and words of the ScriptError they throw. The player test
// works on the shared pc machine, so it resets it before and after.
std::string Describe(const host::Script& s) {
  std::string out;
  auto add = [&](const char* what, const std::string& value) {
    out += what;
    out += value;
    out += ' ';
  };
  for (const ScriptCommand& c : host::ScriptCommands(s)) {
    switch (c.What) {
      // The division drops whatever is under a microsecond: 7.874016 ms is 7,874,016 ns and prints
      // as 7874us.
      case ScriptCommand::Wait: add("w", std::to_string(c.Nanoseconds / 1000) + "us"); break;
      case ScriptCommand::Press: add("+", std::to_string(c.Usage)); break;
      case ScriptCommand::Release: add("-", std::to_string(c.Usage)); break;
      case ScriptCommand::Shot: add("shot:", c.File); break;
      case ScriptCommand::Screen: add("screen:", c.File); break;
      case ScriptCommand::Dump: add("dump:", c.File); break;
      case ScriptCommand::Clock: add("clock:", std::to_string(c.Hundredths)); break;
      case ScriptCommand::Close: add("close", ""); break;
    }
  }
  return out;
}

TEST(Script, Commands) {
  // A tap is press, 40 ms, release, 40 ms, and type spells each character out the same way. For a
  // capital, Left Shift (225) goes down just before the key and comes up after the key's last
  // wait. One space ends the word type; a second one is typed as Space (44).
  struct Case {
    const char* text;
    const char* commands;
  } cases[] = {
      {"wait 250\n", "w250000us "},
      {"wait 7.874016\n", "w7874us "},
      {"  press   Left Ctrl  \nrelease left ctrl\n", "+224 -224 "},
      {"tap Keypad +", "+87 w40000us -87 w40000us "},
      {"# a comment\n\n   # another\nwait 1 # after a command\n", "w1000us "},
      {"type aB\n", "+4 w40000us -4 w40000us +225 +5 w40000us -5 w40000us -225 "},
      {"type a#b\n", "+4 w40000us -4 w40000us +225 +32 w40000us -32 w40000us -225 "
                     "+5 w40000us -5 w40000us "},  // `type` types a # like any character
      {"type  x\r\n", "+44 w40000us -44 w40000us +27 w40000us -27 w40000us "},
      {"shot a b.png\nscreen s.txt\ndump d.bin\n", "shot:a b.png screen:s.txt dump:d.bin "},
      {"wait 5\nclock 00:00:01.50\n", "w5000us clock:150 "},
      {"close\n", "close "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Describe(host::ParseScript(c.text)), c.commands);
  }
  // Read directly, because Describe would show this single nanosecond as w0us.
  EXPECT_EQ(host::ScriptCommands(host::ParseScript("wait 0.000001"))[0].Nanoseconds, 1);
  EXPECT_EQ(host::ScriptCommands(host::ParseScript("wait 12.5"))[0].Nanoseconds, 12'500'000);
}

// A recording's notes of the files read are comments that also give the names and hashes;
// anything not quite in their form stays a plain comment.
TEST(Script, FileNotesAreCommentsThatGiveTheirHashes) {
  host::Script s = host::ParseScript(
      "# file zklevel.1 fnv1a64:0123456789abcdef\nwait 5\n"
      "  # file font.pcx fnv1a64:fedcba9876543210  \n"
      "# file zklevel.2 fnv1a64:0123\n"              // too short
      "# file zklevel.3 md5:0123456789abcdef0123\n"  // another hash
      "# file zklevel.4 fnv1a64:0123456789ABCDEF\n"  // upper case is not written
      "# file  fnv1a64:0123456789abcdef\n"           // no name
      "# files are read\n");
  EXPECT_EQ(Describe(s), "w5000us ");
  // Fatal on a mismatch, since the lines below index both entries.
  ASSERT_EQ(s.FileHashes.size(), 2u);
  EXPECT_EQ(s.FileHashes[0].Name, "zklevel.1");
  EXPECT_EQ(s.FileHashes[0].Hash, "fnv1a64:0123456789abcdef");
  EXPECT_EQ(s.FileHashes[1].Name, "font.pcx");
}

TEST(Script, ClockBeforeTheFirstWaitIsTheStartTime) {
  host::Script s = host::ParseScript("# start\nclock 12:34:56.78\nwait 0\nshot a.png\n");
  // 12:34:56.78 is 45,296 seconds and 78 hundredths, so 4,529,678.
  EXPECT_EQ(s.StartTimeOfDay, ((12u * 60 + 34) * 60 + 56) * 100 + 78);
  // The early clock must not show up among the commands as well.
  EXPECT_EQ(Describe(s), "w0us shot:a.png ");
  EXPECT_EQ(host::ParseScript("wait 10\n").StartTimeOfDay, 0u);
}

TEST(Script, ErrorsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* words;
  } cases[] = {
      {"wait 10\npress Foo\n", 2, "Foo"},
      {"wait 10\n\n# c\ntap   \n", 4, "key"},
      {"release Enter", 1, "Enter"},
      {"wait\n", 1, "wait"},
      {"wait -5\n", 1, "wait"},
      {"wait 1.2345678\n", 1, "wait"},
      {"wait 5ms\n", 1, "wait"},
      {"jump 5\n", 1, "jump"},
      {"Wait 5\n", 1, "Wait"},
      {"shot\n", 1, "shot"},
      {"wait 1\nclock 24:00:00.00\n", 2, "clock"},
      {"clock 1:00:00.00\n", 1, "clock"},
      {"type caf\xC3\xA9\n", 1, "character"},
      {"type a\tb\n", 1, "character"},
      {"close now\n", 1, "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      host::ParseScript(c.text);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const host::ScriptError& e) {
      EXPECT_EQ(e.Line, c.line);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

TEST(Script, ClockAndMillisecondTexts) {
  // The last hundredth of the day: 24 * 3600 * 100 - 1.
  EXPECT_EQ(host::ParseClock("23:59:59.99"), 8'639'999u);
  EXPECT_EQ(host::ParseClock("00:00:00.00"), 0u);
  EXPECT_FALSE(host::ParseClock("12:60:00.00"));
  EXPECT_FALSE(host::ParseClock("12:00:00"));
  EXPECT_EQ(host::FormatClock(4'529'678), "12:34:56.78");
  EXPECT_EQ(host::FormatClock(0), "00:00:00.00");

  // Each time must survive being written and parsed again, to the nanosecond. The casts give the
  // braced list the one element type it needs.
  for (int64_t ns : {int64_t(0), int64_t(1), int64_t(40'000'000), int64_t(7'874'016),
                     int64_t(123'456'789'012), int64_t(999'999)}) {
    std::string text = host::FormatMilliseconds(ns);
    EXPECT_EQ(host::ScriptCommands(host::ParseScript("wait " + text))[0].Nanoseconds, ns) << text;
  }
  EXPECT_EQ(host::FormatMilliseconds(40'000'000), "40");
  EXPECT_EQ(host::FormatMilliseconds(7'874'016), "7.874016");
  EXPECT_EQ(host::FormatMilliseconds(1'500'000), "1.5");
}

}  // namespace

namespace {

// A `clock` after the first wait sets the time of day from the moment it is reached.
TEST(ScriptPlayer, ClockLaterInTheScript) {
  pc::ResetMachine();
  // Brings the machine to the end of the script's first wait, 1000 ms, so that the clock is due.
  pc::Delay(1'000'000'000);  // no host: the second passes at once
  host::ScriptPlayer player(host::ParseScript("wait 1000\nclock 10:00:00.00\nwait 10\n"));
  // This call applies the clock, so it has to come before the time is read.
  EXPECT_FALSE(player.Next(pc::Now(), pc::Now()));
  EXPECT_EQ(pc::TimeOfDayHundredths(), 3'600'000u);
  // The BIOS keeps its tick count as two words, the low one first.
  uint32_t ticks = pc::PeekWord(0x40, 0x6C) | uint32_t(pc::PeekWord(0x40, 0x6E)) << 16;
  // High word 10 and low word 73: 10 * 65,536 + 73.
  EXPECT_EQ(ticks, 655'433u);  // 10 o'clock in BIOS ticks
  // The last wait has begun: the script is used up once the machine asks beyond its end.
  EXPECT_TRUE(player.Done());
  // The last wait is 10 ms, or 10,000,000 ns; its exact end still belongs to the script, one
  // nanosecond later does not.
  EXPECT_FALSE(player.EndedBefore(pc::Now() + 10'000'000));
  EXPECT_TRUE(player.EndedBefore(pc::Now() + 10'000'001));
  pc::ResetMachine();
}

}  // namespace
