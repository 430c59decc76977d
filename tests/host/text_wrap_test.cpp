// Help text wrapping: lines that fit stay as they are; a longer one breaks at spaces and goes
// on under its description, under a usage line's options, or at its indent, never leaving one
// word (or one option of a usage line) alone on its last line; characters, not bytes, are
// counted; a word longer than the width stays whole. Prose paragraphs are joined for it, and
// bytes from files are shown escaped.
#include "host/text_wrap.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(WrapText, BreaksLongLinesUnderTheirDescription) {
  struct Case {
    const char* Name;
    const char* Text;
    int Width;
    const char* Wrapped;
  };
  const Case cases[] = {
      {"fits", "  --no-pad  leave pads alone\nnext\n", 30, "  --no-pad  leave pads alone\nnext\n"},
      {"option", "  --record FILE  write the keys to FILE as a script", 33,
       "  --record FILE  write the keys\n                 to FILE as\n                 a script"},
      {"paragraph", "Keys act by their position; the characters follow", 20,
       "Keys act by their\nposition; the\ncharacters follow"},
      {"indented", "  one two three four", 12, "  one two\n  three four"},
      {"narrow option", "  --record FILE  write the keys", 20, "  --record FILE\n  write the keys"},
      {"usage", "usage: zkgame [--headless SCRIPT] [--record FILE] [--no-pad]", 40,
       "usage: zkgame [--headless SCRIPT]\n              [--record FILE] [--no-pad]"},
      // Between the options, never inside one, and never one alone on the last line.
      {"usage items", "usage: zkgame [--scale sharp|integer] [--level FILE] [--help] [--version]",
       50, "usage: zkgame [--scale sharp|integer]\n              [--level FILE] [--help] [--version]"},
      {"usage widow", "usage: zkgame [--headless SCRIPT] [--record FILE] [--no-pad] [--help]", 62,
       "usage: zkgame [--headless SCRIPT] [--record FILE]\n              [--no-pad] [--help]"},
      {"widow", "one two three four five six seven eight", 35,
       "one two three four five six\nseven eight"},
      {"characters", "\xC3\xBC\xC3\xBC\xC3\xBC \xC3\xBC\xC3\xBC", 6,
       "\xC3\xBC\xC3\xBC\xC3\xBC \xC3\xBC\xC3\xBC"},  // six characters in eleven bytes
      {"long word", "see /a/very/long/folder/name here", 10, "see\n/a/very/long/folder/name\nhere"},
      {"empty", "", 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(WrapText(c.Text, c.Width), c.Wrapped);
  }
}

TEST(WrapText, ParagraphsJoinedAndFileBytesShownEscaped) {
  EXPECT_EQ(JoinParagraphs("Keys act by\ntheir position.\n\nKeys of the game:\n  Up  choose\n"
                           "  Down  choose\nNext\nparagraph"),
            "Keys act by their position.\n\nKeys of the game:\n  Up  choose\n  Down  choose\n"
            "Next paragraph");
  EXPECT_EQ(Printable("width = 1O0"), "width = 1O0");
  EXPECT_EQ(Printable("a\tb\x1b[2J\x7f\r"), "a\\tb\\x1b[2J\\x7f\\x0d");
  // UTF-8 stays; a byte that is not UTF-8, a cut sequence and a C1 control are escaped.
  EXPECT_EQ(Printable("gr\xC3\xBC\xC3n \xC2\x9B"), "gr\xC3\xBC\\xc3n \\xc2\\x9b");
  EXPECT_EQ(Printable("abcdef", 4), "abcd...");
}

}  // namespace
}  // namespace host
