// The keyboard queue, the console and the vector services: output at the cursor with line
// ends, wrapping and scrolling, line input with its editing keys and length limit, and key
// reads that split keys without a character into 0 and the scan code.
#include "machine/console.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "pc/video.h"

namespace {

using machine_test::kMs;
using machine_test::TextLine;

// Usages are what the host is given, not scan codes: F1 goes in as 0x3A here, while ReadKey hands
// back its scan code 0x3B.
constexpr uint16_t kReturn = 0x28, kEscape = 0x29, kBackspace = 0x2A, kF1 = 0x3A,
                   kLeft = 0x50;

// A host that also notes whether the cursor was shown while the program waited.
class ConsoleHost : public machine_test::KeyHost {
 public:
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    // Latched, because the cursor is hidden again by the time ReadLn returns and a later look
    // would miss it.
    cursorSeen = cursorSeen || pc::GetTextCursor().Shown;
    return KeyHost::Wait(now, until);
  }
  bool cursorSeen = false;
  // Machine time of the next tap; it moves on 100 ms per key, so scripted keys arrive one at a
  // time and in order.
  int64_t next = 100 * kMs;
  void Press(uint16_t usage) {
    Tap(next, usage);
    next += 100 * kMs;
  }
  void Type(const std::string& letters) {
    // Lower-case letters only: their usages run on from 0x04, so 'c' becomes 0x06.
    for (char c : letters) Press(uint16_t(0x04 + (c - 'a')));
  }
};

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleHost host;
  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(&host);
  }
  // The host is a member of the fixture, so it is detached before it is destroyed.
  void TearDown() override { pc::AttachHost(nullptr); }
  static void SetCursor(int row, int col) {
    pc::Registers r;
    r.ax = 0x0200;
    // Row in the high byte, column in the low one: (3, 5) gives 0x0305.
    r.dx = uint16_t(row << 8 | col);
    pc::Interrupt(0x10, r);
  }
};

TEST_F(ConsoleTest, OutputAtTheCursorWithLineEndsAndWrapping) {
  // A cell is a character byte followed by its attribute byte. The odd colour planted at (3, 5)
  // must have become 0x07 once "a" is written there.
  pc::g_memory[pc::kTextBase + 2 * (3 * 80 + 5) + 1] = 0x4F;
  SetCursor(3, 5);
  Write("ab");
  WriteInt(-42);
  WriteChar('!');
  WriteLn();
  // A carriage return alone goes back to column 0 of the same row, so "y" replaces "x".
  Write("x\r");
  Write("y");
  EXPECT_EQ(TextLine(3), "     ab-42!");
  EXPECT_EQ(TextLine(4), "y");
  EXPECT_EQ(pc::g_memory[pc::kTextBase + 2 * (3 * 80 + 5) + 1], 0x07);
  WriteLn();
  Write(std::string(85, 'w'));
  EXPECT_EQ(TextLine(5), std::string(80, 'w'));
  EXPECT_EQ(TextLine(6), "wwwww");
  EXPECT_EQ(pc::GetTextCursor().Row, 6);
  EXPECT_EQ(pc::GetTextCursor().Col, 5);
}

TEST_F(ConsoleTest, ScrollsUpAtTheBottom) {
  for (int i = 1; i <= 26; ++i) WriteLn("line " + std::to_string(i));
  EXPECT_EQ(TextLine(0), "line 3");
  EXPECT_EQ(TextLine(23), "line 26");
  EXPECT_EQ(TextLine(24), "");
  EXPECT_EQ(pc::g_memory[pc::kTextBase + 2 * (24 * 80) + 1], 0x07);
  EXPECT_EQ(pc::GetTextCursor().Row, 24);
  EXPECT_EQ(pc::GetTextCursor().Col, 0);
}

TEST_F(ConsoleTest, LineInputEditing) {
  struct Case {
    const char* Name;
    void (*Keys)(ConsoleHost&);
    std::string Expected;
  };
  const Case cases[] = {
      {"plain", [](ConsoleHost& h) { h.Type("hello"); }, "hello"},
      {"backspace", [](ConsoleHost& h) { h.Type("hello"); h.Press(kBackspace); h.Type("p"); },
       "hellp"},
      {"backspace on empty", [](ConsoleHost& h) { h.Press(kBackspace); h.Type("ab"); }, "ab"},
      {"esc", [](ConsoleHost& h) { h.Type("abc"); h.Press(kEscape); h.Type("de"); }, "de"},
      {"extended keys ignored", [](ConsoleHost& h) { h.Type("a"); h.Press(kLeft); h.Press(kF1); h.Type("b"); },
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one fixture object, so each needs an empty key script and a reset machine.
    host = ConsoleHost{};
    SetUp();
    SetCursor(2, 10);
    c.Keys(host);
    host.Press(kReturn);
    EXPECT_EQ(ReadLn(), c.Expected);
    // Deleted characters must be gone from the screen too, and the ten columns before the input
    // stay blank.
    EXPECT_EQ(TextLine(2), std::string(10, ' ') + c.Expected);
    EXPECT_EQ(pc::GetTextCursor().Row, 3);
    EXPECT_EQ(pc::GetTextCursor().Col, 0);
    EXPECT_TRUE(host.cursorSeen);
    EXPECT_FALSE(pc::GetTextCursor().Shown);
  }
}

TEST_F(ConsoleTest, LineInputTakesAtMost126Characters) {
  std::string typed;
  // Four letters more than the limit: the last four are dropped, so the backspace removes the
  // 126th letter and "z" takes its place.
  for (int i = 0; i < 130; ++i) typed += char('a' + i % 26);
  host.Type(typed);
  host.Press(kBackspace);  // deletes the 126th, across the line end on screen
  host.Type("z");
  host.Press(kReturn);
  const std::string line = ReadLn();
  EXPECT_EQ(line, typed.substr(0, 125) + "z");
  EXPECT_EQ(TextLine(0), line.substr(0, 80));
  EXPECT_EQ(TextLine(1), line.substr(80));
}

TEST_F(ConsoleTest, BackspaceAndEscAcrossTheLineEnd) {
  // "a" and "b" fill columns 78 and 79, "c" and "d" go to the next row. The third backspace has to
  // climb back to row 0 to erase "b".
  SetCursor(0, 78);
  host.Type("abcd");
  host.Press(kBackspace);
  host.Press(kBackspace);
  host.Press(kBackspace);
  host.Type("x");
  host.Press(kReturn);
  EXPECT_EQ(ReadLn(), "ax");
  EXPECT_EQ(TextLine(0), std::string(78, ' ') + "ax");
  EXPECT_EQ(TextLine(1), "");
}

TEST_F(ConsoleTest, ReadKeySplitsKeysWithoutACharacter) {
  EXPECT_FALSE(KeyPressed());
  host.Tap(10 * kMs, 0x04);  // a
  host.Tap(100 * kMs, kF1);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code still waits
  EXPECT_EQ(ReadKey(), 0x3B);
  EXPECT_FALSE(KeyPressed());
  // Lets the key releases go by as well; they must not queue anything.
  pc::Delay(1000 * kMs);
  EXPECT_FALSE(KeyPressed());
}

// An empty body is enough, since the test only compares its address.
void SomeHandler() {}

TEST_F(ConsoleTest, InterruptVectors) {
  pc::InterruptHandler saved = nullptr;
  GetIntVec(0x1C, saved);
  ASSERT_NE(saved, nullptr);
  SetIntVec(0x1C, SomeHandler);
  pc::InterruptHandler now = nullptr;
  GetIntVec(0x1C, now);
  EXPECT_EQ(now, &SomeHandler);
  SetIntVec(0x1C, saved);
  GetIntVec(0x1C, now);
  EXPECT_EQ(now, saved);
}

}  // namespace
