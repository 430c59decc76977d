// The BIOS keyboard handler and its ring buffer in the BIOS data area: the words stored for
// keys with Shift, Caps Lock, Num Lock, Ctrl and the grey keys, a full buffer, a program
// handler that reads port 60h and then chains to the BIOS, and the characters a keyboard
// layout hands over with the keys.
#include "pc/bios_keyboard.h"

#include <gmock/gmock.h>

#include "fake_host.h"

namespace {

using namespace pctest;

uint16_t ReadKeyWord() {
  pc::Registers r;
  r.ax = 0x0000;
  pc::Interrupt(0x16, r);
  return r.ax;
}

bool KeyWaiting() {
  pc::Registers r;
  r.ax = 0x0100;
  pc::Interrupt(0x16, r);
  return !r.carry;
}

struct WordCase {
  const char* Name;
  std::vector<uint16_t> Held;  // pressed first, in order, released after the key
  std::vector<uint16_t> Taps;  // tapped before (lock keys)
  uint16_t Key;
  uint16_t Word;
};

class BiosKeyboardTest : public MachineTest {};

TEST_F(BiosKeyboardTest, WordsForKeysWithShiftAndLocks) {
  const WordCase cases[] = {
      {"a", {}, {}, usage::A, 0x1E61},
      {"Shift a", {usage::LeftShift}, {}, usage::A, 0x1E41},
      {"Caps a", {}, {usage::CapsLock}, usage::A, 0x1E41},
      {"Caps Shift a", {usage::LeftShift}, {usage::CapsLock}, usage::A, 0x1E61},
      {"Caps 1", {}, {usage::CapsLock}, usage::One, 0x0231},
      {"Shift 1", {usage::LeftShift}, {}, usage::One, 0x0221},
      {"Caps twice a", {}, {usage::CapsLock, usage::CapsLock}, usage::A, 0x1E61},
      {"Ctrl c", {usage::LeftCtrl}, {}, usage::C, 0x2E03},
      {"Right Ctrl c", {usage::RightCtrl}, {}, usage::C, 0x2E03},
      {"Alt a", {usage::LeftAlt}, {}, usage::A, 0x1E00},
      {"Enter", {}, {}, usage::Return, 0x1C0D},
      {"Esc", {}, {}, usage::Escape, 0x011B},
      {"Backspace", {}, {}, usage::Backspace, 0x0E08},
      {"Tab", {}, {}, usage::Tab, 0x0F09},
      {"Space", {}, {}, usage::Space, 0x3920},
      {"F1", {}, {}, usage::F1, 0x3B00},
      {"Shift F1", {usage::LeftShift}, {}, usage::F1, 0x5400},
      {"F12", {}, {}, usage::F12, 0x8600},
      {"grey Left", {}, {}, usage::Left, 0x4B00},
      {"grey Left, Num Lock on", {}, {usage::NumLock}, usage::Left, 0x4B00},
      {"grey Delete", {}, {}, usage::Delete, 0x5300},
      {"keypad 4", {}, {}, usage::Keypad4, 0x4B00},
      {"keypad 4, Num Lock on", {}, {usage::NumLock}, usage::Keypad4, 0x4B34},
      {"keypad Enter", {}, {}, usage::KeypadEnter, 0x1C0D},
      {"keypad /", {}, {}, usage::KeypadSlash, 0x352F},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    int64_t t = 0;
    for (uint16_t key : c.Taps) host.Tap(t += 100, key);
    for (uint16_t key : c.Held) host.Key(t += 100, key, true);
    host.Tap(t += 100, c.Key);
    for (uint16_t key : c.Held) host.Key(t += 100, key, false);
    pc::Delay((t + 100) * kMs);
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKeyWord(), c.Word);
    EXPECT_FALSE(KeyWaiting());  // shift and lock keys store nothing
  }
}

TEST_F(BiosKeyboardTest, PauseSequenceStoresNothingAndTogglesNoLock) {
  host.Tap(10, usage::Pause);
  host.Tap(100, usage::A);
  pc::Delay(200 * kMs);
  EXPECT_EQ(ReadKeyWord(), 0x1E61);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(pc::PeekByte(0x40, 0x17) & (pc::kNumLock | pc::kCtrl), 0);
}

TEST_F(BiosKeyboardTest, FullBufferDropsTheKey) {
  // 16 words hold 15 keys: head and tail equal means empty.
  const uint16_t letters[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                              0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14};
  int64_t t = 0;
  for (uint16_t key : letters) host.Tap(t += 100, key);
  pc::Delay((t + 100) * kMs);
  EXPECT_EQ(pc::PeekWord(0x40, 0x1A), 0x1E);
  EXPECT_EQ(pc::PeekWord(0x40, 0x1C), 0x1E + 2 * 15);
  std::string typed;
  while (KeyWaiting()) typed += char(ReadKeyWord() & 0xFF);
  EXPECT_EQ(typed, "abcdefghijklmno");
  // After reading, the ring wraps around its end.
  host.Tap(t + 200, usage::Z);
  pc::Delay(400 * kMs);
  EXPECT_EQ(ReadKeyWord(), 0x2C7A);
  EXPECT_EQ(pc::PeekWord(0x40, 0x1A), 0x1E);  // stored in the last word, then wrapped
}

TEST_F(BiosKeyboardTest, BlockingReadLetsTimePassUntilAKeyArrives) {
  host.Tap(1234, usage::B);
  EXPECT_EQ(ReadKeyWord(), 0x3062);
  EXPECT_GE(pc::Now(), 1234 * kMs);
  EXPECT_LT(pc::Now(), 1260 * kMs);
}

// A program's handler that reads port 60h itself and then calls the BIOS handler: the BIOS
// still sees the byte of this interrupt, so grey keys keep their prefix.
pc::InterruptHandler g_previous;
std::vector<uint8_t> g_seen;
void ChainingHandler() {
  g_seen.push_back(pc::InPort(0x60));
  g_previous();
}

TEST_F(BiosKeyboardTest, ChainedHandlerAndBiosSeeTheSameBytes) {
  g_seen.clear();
  g_previous = pc::GetVector(0x09);
  pc::SetVector(0x09, ChainingHandler);
  host.Tap(10, usage::Left);
  host.Tap(100, usage::A);
  pc::Delay(200 * kMs);
  EXPECT_THAT(g_seen, ::testing::ElementsAre(0xE0, 0x4B, 0xE0, 0xCB, 0x1E, 0x9E));
  EXPECT_EQ(ReadKeyWord(), 0x4B00);
  EXPECT_EQ(ReadKeyWord(), 0x1E61);
}

// The layout's character goes beside the key's own scan code, whatever the BIOS's table and
// shift state would make of it; a character the machine cannot show is no key at all; keys
// outside the typing block keep the BIOS's words.
TEST_F(BiosKeyboardTest, LayoutCharacterGoesBesideThePositionsScanCode) {
  struct Case {
    const char* Name;
    std::vector<uint16_t> Held;
    uint16_t Key;
    int16_t Character;
    std::vector<uint16_t> Words;
  };
  const Case cases[] = {
      {"y on the key at US Z", {}, usage::Z, 'y', {0x2C79}},
      {"the layout's capital", {usage::LeftShift}, usage::Z, 'Y', {0x2C59}},
      {"Shift held, the layout says lower case", {usage::LeftShift}, usage::A, 'a', {0x1E61}},
      {"a code page 437 letter", {}, usage::Zero, 0x84, {0x0B84}},
      {"the BIOS's own table", {}, usage::Z, pc::kBiosTable, {0x2C7A}},
      {"nothing the machine can show", {}, usage::Z, pc::kNoCharacter, {}},
      {"a grey key keeps its word", {}, usage::Left, '4', {0x4B00}},
      {"so does Enter", {}, usage::Return, 'x', {0x1C0D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    int64_t t = 0;
    for (uint16_t key : c.Held) host.Key(t += 100, key, true);
    host.Events.push_back({(t += 100) * kMs, c.Key, true, c.Character});
    host.Key(t += 40, c.Key, false);
    for (uint16_t key : c.Held) host.Key(t += 100, key, false);
    pc::Delay((t + 100) * kMs);
    std::vector<uint16_t> words;
    while (KeyWaiting()) words.push_back(ReadKeyWord());
    EXPECT_EQ(words, c.Words);
  }
}

TEST_F(BiosKeyboardTest, RepeatsTypeWhatTheirPressTyped) {
  host.Events.push_back({10 * kMs, usage::Z, true, 'y'});
  host.Key(700, usage::Z, false);  // held past the 500 ms delay: repeats at 10.9 a second
  pc::Delay(800 * kMs);
  std::string typed;
  while (KeyWaiting()) typed += char(ReadKeyWord() & 0xFF);
  EXPECT_GE(typed.size(), 3u);
  EXPECT_EQ(typed, std::string(typed.size(), 'y'));
}

}  // namespace
