// The key name table: names as SDL spells them, one usage per name, and the US layout that
// `type` uses.
#include "host/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each row is checked both ways: the name gives the usage, and the usage gives back that exact
// spelling, so a row must use the table's own capitals.
TEST(KeyNames, NamesAndUsages) {
  struct Case {
    const char* name;
    uint16_t usage;
  } cases[] = {
      {"A", 4},          {"Z", 29},          {"1", 30},           {"0", 39},
      {"Return", 40},    {"Escape", 41},     {"Backspace", 42},   {"Tab", 43},
      {"Space", 44},     {"-", 45},          {"=", 46},           {"\\", 49},
      {".", 55},         {"CapsLock", 57},   {"F1", 58},          {"F12", 69},
      {"PrintScreen", 70}, {"Pause", 72},    {"Insert", 73},      {"Home", 74},
      {"PageUp", 75},    {"Delete", 76},     {"End", 77},         {"PageDown", 78},
      {"Right", 79},     {"Left", 80},       {"Down", 81},        {"Up", 82},
      {"Numlock", 83},   {"Keypad /", 84},   {"Keypad +", 87},    {"Keypad -", 86},
      {"Keypad Enter", 88}, {"Keypad 0", 98}, {"Keypad .", 99},   {"Left Ctrl", 224},
      {"Left Shift", 225}, {"Left Alt", 226}, {"Right Ctrl", 228}, {"Right Alt", 230},
      {"Right GUI", 231}, {"Application", 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A wrong usage ends the test here, since the reverse lookup on the next line would then tell
    // nothing about this name.
    ASSERT_EQ(host::KeyUsage(c.name), c.usage);
    EXPECT_STREQ(host::KeyNameOf(c.usage), c.name);
  }
  EXPECT_EQ(host::KeyUsage("left ctrl"), 224);  // case does not matter, as in SDL
  EXPECT_EQ(host::KeyUsage("keypad enter"), 88);
  // The main key is "Return" (40) and the other one "Keypad Enter" (88), so the bare word matches
  // neither.
  EXPECT_FALSE(host::KeyUsage("Enter"));
  EXPECT_FALSE(host::KeyUsage(""));
  // Case is forgiven but spacing is not: two blanks do not match "Left Ctrl".
  EXPECT_FALSE(host::KeyUsage("Left  Ctrl"));
  EXPECT_EQ(host::KeyNameOf(50), nullptr);  // the non-US # key is not on a US keyboard
}

TEST(KeyNames, TableCoversAnIso105KeyboardOnce) {
  int count = 0;
  const host::KeyName* keys = host::KeyNames(&count);
  EXPECT_EQ(count, 105);  // Print Screen, Scroll Lock and Pause among them, and the key left of Z
  // Sets drop repeats, so two entries sharing a usage or a name would leave a set of 104 against a
  // count of 105.
  std::set<uint16_t> usages;
  std::set<std::string> names;
  for (int i = 0; i < count; i++) {
    usages.insert(keys[i].Usage);
    names.insert(keys[i].Name);
    EXPECT_EQ(host::KeyUsage(keys[i].Name), keys[i].Usage) << keys[i].Name;
  }
  EXPECT_EQ(int(usages.size()), count);
  EXPECT_EQ(int(names.size()), count);
}

// A character gives a key plus Shift: '1' and '!' are both usage 30 and differ only in the flag.
TEST(KeyNames, TypedCharacters) {
  struct Case {
    char c;
    uint16_t usage;
    bool shift;
  } cases[] = {
      {'a', 4, false}, {'A', 4, true},   {'z', 29, false}, {'1', 30, false}, {'!', 30, true},
      {'0', 39, false}, {')', 39, true}, {' ', 44, false}, {'-', 45, false}, {'_', 45, true},
      {'=', 46, false}, {'+', 46, true}, {'[', 47, false}, {'}', 48, true},  {'|', 49, true},
      {';', 51, false}, {':', 51, true}, {'\'', 52, false}, {'"', 52, true}, {'~', 53, true},
      {',', 54, false}, {'<', 54, true}, {'.', 55, false}, {'?', 56, true},  {'#', 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.c));
    auto k = host::KeyForChar(c.c);
    // Must stop the test when no key is found, because the lines below dereference k.
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Usage, c.usage);
    EXPECT_EQ(k->Shift, c.shift);
  }
  // Tab is a named key (43), yet its character gives no key here.
  EXPECT_FALSE(host::KeyForChar('\t'));
  EXPECT_FALSE(host::KeyForChar('\0'));
  // Beyond ASCII, and negative where char is signed, so the lookup has to cope with values below
  // zero.
  EXPECT_FALSE(host::KeyForChar(char(0xE9)));
}

}  // namespace
