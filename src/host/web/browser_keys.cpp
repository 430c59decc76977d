// KeyboardEvent.code to usage: letters and digits by rule, every other key of the key table
// by name. Only usages keys.h knows are handed on, so a key the program could not get from
// the window host cannot reach it from the page either.
#include "host/web/browser_keys.h"

#include <algorithm>

#include "host/keys.h"

namespace host {

namespace {
// Translates what a browser reports about keys and pads into the numbers and controls the host
// works with, and lists the key codes for the page. Key lookup and code listing share one constant
// table and both drop its rows whose usage KeyNameOf does not know. Nothing is kept between calls,
// so they may come in any order.
struct CodeUsage {
  const char* Code;
  uint16_t Usage;
};
// Row order matters where two codes share a usage: KeyTableCodes lists the first, so MetaLeft
// stands before OSLeft (both 227).
const CodeUsage kCodes[] = {
    {"Enter", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44},
    {"Minus", 45}, {"Equal", 46}, {"BracketLeft", 47}, {"BracketRight", 48},
    {"Backslash", 49}, {"Semicolon", 51}, {"Quote", 52}, {"Backquote", 53}, {"Comma", 54},
    {"Period", 55}, {"Slash", 56}, {"CapsLock", 57}, {"F1", 58}, {"F2", 59}, {"F3", 60},
    {"F4", 61}, {"F5", 62}, {"F6", 63}, {"F7", 64}, {"F8", 65}, {"F9", 66}, {"F10", 67},
    {"F11", 68}, {"F12", 69}, {"PrintScreen", 70}, {"ScrollLock", 71}, {"Pause", 72},
    {"Insert", 73}, {"Home", 74}, {"PageUp", 75}, {"Delete", 76}, {"End", 77},
    {"PageDown", 78}, {"ArrowRight", 79}, {"ArrowLeft", 80}, {"ArrowDown", 81},
    {"ArrowUp", 82}, {"NumLock", 83}, {"NumpadDivide", 84}, {"NumpadMultiply", 85},
    {"NumpadSubtract", 86}, {"NumpadAdd", 87}, {"NumpadEnter", 88}, {"Numpad1", 89},
    {"Numpad2", 90}, {"Numpad3", 91}, {"Numpad4", 92}, {"Numpad5", 93}, {"Numpad6", 94},
    {"Numpad7", 95}, {"Numpad8", 96}, {"Numpad9", 97}, {"Numpad0", 98},
    {"NumpadDecimal", 99}, {"IntlBackslash", 100}, {"ContextMenu", 101}, {"ControlLeft", 224}, {"ShiftLeft", 225},
    {"AltLeft", 226}, {"MetaLeft", 227}, {"OSLeft", 227}, {"ControlRight", 228},
    {"ShiftRight", 229}, {"AltRight", 230}, {"MetaRight", 231}, {"OSRight", 231},
};
}  // namespace

// Matching is exact and case-sensitive; the length tests come first, so the indexed character
// exists. "Keya" fails the letter rule, finds no row and gives nothing.
std::optional<uint16_t> UsageOfCode(std::string_view code) {
  std::optional<uint16_t> usage;
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    // KeyA gives 4, KeyZ 29.
    usage = uint16_t(4 + (code[3] - 'A'));
  } else if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' &&
             code[5] <= '9') {
    // Zero follows nine in the usages: Digit1 is 30, Digit9 38, Digit0 39.
    usage = uint16_t(code[5] == '0' ? 39 : 30 + (code[5] - '1'));
  } else {
    for (const CodeUsage& c : kCodes)
      if (code == c.Code) usage = c.Usage;
  }
  // On nothing, WebHost::OnKey leaves the event unhandled, so the browser keeps the key.
  if (usage && !KeyNameOf(*usage)) return std::nullopt;
  return usage;
}

// zk_web_key_codes puts these into JSON unescaped, so a code must hold no quote or backslash
// character.
std::vector<std::string> KeyTableCodes() {
  std::vector<std::string> codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(std::string("Key") + c);
  for (char d = '0'; d <= '9'; ++d) codes.push_back(std::string("Digit") + d);
  std::vector<uint16_t> seen;
  for (const CodeUsage& c : kCodes) {
    // One code a key: the older names of the system keys (OSLeft) are left out.
    if (!KeyNameOf(c.Usage) || std::find(seen.begin(), seen.end(), c.Usage) != seen.end()) continue;
    seen.push_back(c.Usage);
    codes.push_back(c.Code);
  }
  return codes;
}

// On false `control` is left untouched, so read it only after true, as PadFromPage does.
bool StandardPadButton(int index, PadControl& control) {
  // Buttons 6, 10, 11 and 16 have no row and give false.
  static const struct {
    int Index;
    PadControl Control;
  } kButtons[] = {
      {0, PadControl::South},         {1, PadControl::East},          {2, PadControl::West},
      {3, PadControl::North},         {4, PadControl::LeftShoulder},  {5, PadControl::RightShoulder},
      {7, PadControl::RightTrigger},  {8, PadControl::Back},          {9, PadControl::Start},
      {12, PadControl::DpadUp},       {13, PadControl::DpadDown},     {14, PadControl::DpadLeft},
      {15, PadControl::DpadRight},
  };
  for (const auto& b : kButtons)
    if (b.Index == index) {
      control = b.Control;
      return true;
    }
  return false;
}

}  // namespace host
