// The browser's key codes reach the program as the keys of the common key table: by
// position, with the grey and keypad keys kept apart, and nothing for keys outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <optional>

#include "host/keys.h"
#include "host/web/browser_keys.h"

namespace {

// Checks the translation from the browser's code strings to key usages against the usages the key
// table gives by name. The first test pairs codes with table names, the second feeds strings that
// must give no usage, and the third runs the list from KeyTableCodes back through UsageOfCode,
// which holds the list and the translation to each other.
TEST(WebKeys, CodesAreTheTablesKeys) {
  const struct {
    const char* Code;
    const char* Name;
  } cases[] = {
      {"KeyA", "A"}, {"KeyZ", "Z"}, {"Digit1", "1"}, {"Digit0", "0"}, {"Enter", "Return"},
      {"NumpadEnter", "Keypad Enter"}, {"Escape", "Escape"}, {"Space", "Space"},
      {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"ArrowUp", "Up"}, {"ArrowDown", "Down"},
      {"ControlLeft", "Left Ctrl"}, {"ControlRight", "Right Ctrl"}, {"AltLeft", "Left Alt"},
      {"AltRight", "Right Alt"}, {"ShiftLeft", "Left Shift"}, {"ShiftRight", "Right Shift"},
      {"Insert", "Insert"}, {"Delete", "Delete"}, {"Home", "Home"}, {"End", "End"},
      {"PageUp", "PageUp"}, {"PageDown", "PageDown"}, {"Pause", "Pause"}, {"F1", "F1"},
      {"F12", "F12"}, {"NumpadAdd", "Keypad +"}, {"NumpadSubtract", "Keypad -"},
      {"Numpad0", "Keypad 0"}, {"Numpad9", "Keypad 9"}, {"NumpadDecimal", "Keypad ."},
      {"Equal", "="}, {"Minus", "-"}, {"Period", "."}, {"Backquote", "`"}, {"Quote", "'"},
      {"Backslash", "\\"}, {"Backspace", "Backspace"}, {"Tab", "Tab"},
      {"ContextMenu", "Application"}, {"MetaLeft", "Left GUI"}, {"OSLeft", "Left GUI"},
      {"IntlBackslash", "NonUSBackslash"},  // the ISO keyboards' key left of Z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    std::optional<uint16_t> usage = host::UsageOfCode(c.Code);
    // Must come before the comparison: two empty optionals compare equal, so a code and a name
    // that are both unknown would otherwise pass.
    ASSERT_TRUE(usage.has_value());
    EXPECT_EQ(usage, host::KeyUsage(c.Name));
  }
}

// Codes match exactly in case and length: KeyA is a key, but the bare Key, the longer KeyAA and
// Digit10, and the miscased Keya and enter give nothing.
TEST(WebKeys, KeysOutsideTheTableAreNothing) {
  for (const char* code : {"", "Unidentified", "IntlRo", "Key", "KeyAA", "Keya", "Digit",
                           "Digit10", "AudioVolumeUp", "Fn", "F13", "enter"})
    EXPECT_FALSE(host::UsageOfCode(code).has_value()) << code;
}

TEST(WebKeys, TheKeyboardLockNamesEveryKeyOnce) {
  const std::vector<std::string> codes = host::KeyTableCodes();
  std::set<uint16_t> usages;
  for (const std::string& code : codes) {
    std::optional<uint16_t> usage = host::UsageOfCode(code);
    ASSERT_TRUE(usage.has_value()) << code;
    // insert reports false for a usage already in the set, so two listed codes for one key fail
    // here.
    EXPECT_TRUE(usages.insert(*usage).second) << code << " names a key named before";
  }
  // The loop above would pass on an empty list, so some known codes are looked for by name.
  for (const char* code : {"KeyA", "Digit0", "ArrowLeft", "F12", "ControlRight", "MetaLeft", "Escape"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  // OSLeft gives the same usage as MetaLeft, so it is understood as input but stays out of the
  // list.
  EXPECT_EQ(std::find(codes.begin(), codes.end(), "OSLeft"), codes.end());
}

}  // namespace
