// Help text wrapping: lines that fit stay as they are; a longer one breaks at spaces and goes
// on under its description, under a usage line's options, or at its indent; characters, not
// bytes, are counted; a word longer than the width stays whole.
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
       "  --record FILE  write the keys\n                 to FILE as a\n                 script"},
      {"paragraph", "Keys act by their position; the characters follow", 20,
       "Keys act by their\nposition; the\ncharacters follow"},
      {"indented", "  one two three four", 12, "  one two\n  three four"},
      {"narrow option", "  --record FILE  write the keys", 20, "  --record FILE\n  write the keys"},
      {"usage", "usage: zkgame [--headless SCRIPT] [--record FILE]", 34,
       "usage: zkgame [--headless SCRIPT]\n              [--record FILE]"},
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

}  // namespace
}  // namespace host
