// The keyboard handler on raw scan code bytes: the latest tracked code, the fire key's held
// state, the pause toggle from the Pause key's prefixes, what reaches the previous handler,
// the acknowledge of the consumed prefix and the emptied BIOS buffer.
#include "core/keyboard_handler.h"
#include "core_fixture.h"
#include "pc/interrupts.h"

using namespace core_test;

namespace {

int previousCalls = 0;
void CountingPrevious() { ++previousCalls; }

class KeyboardTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    previousCalls = 0;
    // This must follow the base SetUp, which sets the saved vector to null; from here on each byte
    // handed on is counted.
    SavedKeyboardVector = CountingPrevious;
  }
  void Feed(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) HandleKeyboardByte(b);
  }
};

// The state expected once all bytes are fed. Every byte except E1h reaches the previous handler: a
// Pause press has six bytes, two of them E1h, so previousCalls is 4.
struct ByteCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint8_t lastKey;
  bool fireHeld, paused, prefixOdd;
  int previousCalls;
};

TEST_F(KeyboardTest, ByteSequencesUpdateTheInputState) {
  // A single E1h only makes the prefix count odd, and a pair toggles Paused once, so two presses
  // leave it off. The Esc row ends at 01h because 81h, the release of Esc, is not tracked.
  const ByteCase cases[] = {
      {"Pause press", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, 0x81, false, true, false, 4},
      {"Pause twice", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
       0x81, false, false, false, 8},
      {"stray prefix", {0xE1}, 0x81, false, false, true, 0},
      {"Esc press and release", {0x01, 0x81}, 0x01, false, false, false, 2},
      {"left, right, left released", {0x4B, 0x4D, 0xCB}, 0xCB, false, false, false, 3},
      {"right again after that", {0x4B, 0x4D, 0xCB, 0x4D}, 0x4D, false, false, false, 4},
      {"grey cursor left", {0xE0, 0x4B}, 0x4B, false, false, false, 2},
      {"left Ctrl held", {0x1D}, 0x81, true, false, false, 1},
      {"left Ctrl released", {0x1D, 0x9D}, 0x81, false, false, false, 2},
      {"right Ctrl held", {0xE0, 0x1D}, 0x81, true, false, false, 2},
      {"fire repeats while held", {0x1D, 0x1D, 0x1D}, 0x81, true, false, false, 3},
      {"F1 released is not tracked", {0xBB}, 0x81, false, false, false, 1},
      {"untracked key", {0x1E, 0x9E}, 0x81, false, false, false, 2},
  };
  for (const ByteCase& c : cases) {
    // The rows share these globals. LastKey still at 81h afterwards means that no tracked code
    // came.
    LastKey = 0x81;
    FireHeld = Paused = PausePrefixOdd = false;
    previousCalls = 0;
    Feed(c.bytes);
    EXPECT_EQ(LastKey, c.lastKey) << c.name;
    EXPECT_EQ(FireHeld, c.fireHeld) << c.name;
    EXPECT_EQ(Paused, c.paused) << c.name;
    EXPECT_EQ(PausePrefixOdd, c.prefixOdd) << c.name;
    EXPECT_EQ(previousCalls, c.previousCalls) << c.name;
  }
}

TEST_F(KeyboardTest, KeyCodesWrapAndAHighFireKeyIsNeverReleased) {
  MoveLeftKey = 0xC0;  // its release code wraps to 40h
  Feed({0x40});
  EXPECT_EQ(LastKey, 0x40);
  Feed({0xC0});
  EXPECT_EQ(LastKey, 0xC0);

  FireKey = 0x90;  // 90h + 80h is taken in 16 bits and matches no byte
  // 110h cut to a byte would be 10h, so this byte shows that the release is not compared in 8
  // bits.
  Feed({0x90, 0x10});
  EXPECT_TRUE(FireHeld);
}

TEST_F(KeyboardTest, TrackedCodesFollowTheSettings) {
  MoveLeftKey = 0x1E;
  MoveRightKey = 0x20;
  // Esc (01h) and F1 (3Bh) stay tracked whatever the settings, but only their presses. A move key
  // counts both ways: 1Eh and its release 9Eh.
  for (uint8_t code : {0x01, 0x3B, 0x1E, 0x9E, 0x20, 0xA0}) EXPECT_TRUE(IsTrackedCode(code)) << int(code);
  for (uint8_t code : {0x81, 0xBB, 0x4B, 0x4D, 0xCB, 0xE0, 0xE1}) EXPECT_FALSE(IsTrackedCode(code)) << int(code);
}

TEST_F(KeyboardTest, PausePrefixIsAcknowledgedHereAndLeavesTheBiosBuffer) {
  // Head 1Eh and tail 22h differ, so the BIOS buffer holds two keys of two bytes each; equal
  // pointers mean it is empty.
  pc::PokeWord(0x40, 0x1A, 0x1E);
  pc::PokeWord(0x40, 0x1C, 0x22);
  // CountingPrevious acknowledges nothing, so a rise in this count comes from the handler under
  // test.
  uint32_t acknowledged = pc::g_interrupts.Acknowledged;
  HandleKeyboardByte(0xE1);
  EXPECT_EQ(pc::g_interrupts.Acknowledged, acknowledged + 1);
  EXPECT_EQ(pc::PeekWord(0x40, 0x1C), 0x22) << "not emptied on the prefix";

  HandleKeyboardByte(0x1E);
  EXPECT_EQ(pc::g_interrupts.Acknowledged, acknowledged + 1) << "the previous handler's job";
  EXPECT_EQ(pc::PeekWord(0x40, 0x1C), pc::PeekWord(0x40, 0x1A)) << "emptied after any other";
}

}  // namespace
