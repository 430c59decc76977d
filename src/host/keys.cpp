// The key name table of keys.h, and the US layout used by the script's `type`. The table has
// the 104 keys of a US keyboard and the 105th of ISO ones, left of Z ("<>|" on a German one).
#include "host/keys.h"

#include <cstring>

namespace host {

// Translates between key names, USB keyboard usage numbers and typed characters. KeyUsage and
// KeyNameOf search this one table in opposite directions, while KeyForChar works from its own
// ranges and punctuation list, whose numbers must agree with the table's. The lookups scan from
// the start and keep no state, and a key that is not found gives an empty result or null.
static const KeyName kKeys[] = {
    {4, "A"}, {5, "B"}, {6, "C"}, {7, "D"}, {8, "E"}, {9, "F"}, {10, "G"}, {11, "H"},
    {12, "I"}, {13, "J"}, {14, "K"}, {15, "L"}, {16, "M"}, {17, "N"}, {18, "O"}, {19, "P"},
    {20, "Q"}, {21, "R"}, {22, "S"}, {23, "T"}, {24, "U"}, {25, "V"}, {26, "W"}, {27, "X"},
    {28, "Y"}, {29, "Z"}, {30, "1"}, {31, "2"}, {32, "3"}, {33, "4"}, {34, "5"}, {35, "6"},
    {36, "7"}, {37, "8"}, {38, "9"}, {39, "0"}, {40, "Return"}, {41, "Escape"},
    {42, "Backspace"}, {43, "Tab"}, {44, "Space"}, {45, "-"}, {46, "="}, {47, "["}, {48, "]"},
    {49, "\\"}, {51, ";"}, {52, "'"}, {53, "`"}, {54, ","}, {55, "."}, {56, "/"},
    {57, "CapsLock"}, {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"}, {63, "F6"},
    {64, "F7"}, {65, "F8"}, {66, "F9"}, {67, "F10"}, {68, "F11"}, {69, "F12"},
    {70, "PrintScreen"}, {71, "ScrollLock"}, {72, "Pause"}, {73, "Insert"}, {74, "Home"},
    {75, "PageUp"}, {76, "Delete"}, {77, "End"}, {78, "PageDown"}, {79, "Right"}, {80, "Left"},
    {81, "Down"}, {82, "Up"}, {83, "Numlock"}, {84, "Keypad /"}, {85, "Keypad *"},
    {86, "Keypad -"}, {87, "Keypad +"}, {88, "Keypad Enter"}, {89, "Keypad 1"},
    {90, "Keypad 2"}, {91, "Keypad 3"}, {92, "Keypad 4"}, {93, "Keypad 5"}, {94, "Keypad 6"},
    {95, "Keypad 7"}, {96, "Keypad 8"}, {97, "Keypad 9"}, {98, "Keypad 0"}, {99, "Keypad ."},
    {100, "NonUSBackslash"}, {101, "Application"}, {224, "Left Ctrl"}, {225, "Left Shift"},
    {226, "Left Alt"}, {227, "Left GUI"}, {228, "Right Ctrl"}, {229, "Right Shift"},
    {230, "Right Alt"}, {231, "Right GUI"},
};
static constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

// The table has no end marker, so a caller must stop at the count. The array is static and stays
// valid for the whole run.
const KeyName* KeyNames(int* count) {
  *count = kKeyCount;
  return kKeys;
}

static char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Letter case is ignored, but the spacing must match: "left ctrl" gives 224, "leftctrl" nothing.
// Comparing lengths first also keeps name[i] within the view.
std::optional<uint16_t> KeyUsage(std::string_view name) {
  for (const KeyName& k : kKeys) {
    size_t n = std::strlen(k.Name);
    if (n != name.size()) continue;
    size_t i = 0;
    while (i < n && Lower(k.Name[i]) == Lower(name[i])) i++;
    if (i == n) return k.Usage;
  }
  return std::nullopt;
}

const char* KeyNameOf(uint16_t usage) {
  for (const KeyName& k : kKeys)
    if (k.Usage == usage) return k.Name;
  return nullptr;
}

std::optional<TypedKey> KeyForChar(char c) {
  // Letters run in order from 4, so 'c' is 4 + 2 = 6; 'C' is the same key with the shift flag set.
  if (c >= 'a' && c <= 'z') return TypedKey{uint16_t(4 + (c - 'a')), false};
  if (c >= 'A' && c <= 'Z') return TypedKey{uint16_t(4 + (c - 'A')), true};
  if (c >= '1' && c <= '9') return TypedKey{uint16_t(30 + (c - '1')), false};
  // Zero comes after 9 on the keyboard, at 39; the formula above would make it 29, which is Z.
  if (c == '0') return TypedKey{39, false};
  // The rest of the US layout: each key's plain and shifted character.
  static const struct {
    uint16_t usage;
    char plain, shifted;
  } kPunct[] = {
      {30, 0, '!'}, {31, 0, '@'}, {32, 0, '#'}, {33, 0, '$'}, {34, 0, '%'}, {35, 0, '^'},
      {36, 0, '&'}, {37, 0, '*'}, {38, 0, '('}, {39, 0, ')'}, {44, ' ', 0},
      {45, '-', '_'}, {46, '=', '+'}, {47, '[', '{'}, {48, ']', '}'}, {49, '\\', '|'},
      {51, ';', ':'}, {52, '\'', '"'}, {53, '`', '~'}, {54, ',', '<'}, {55, '.', '>'},
      {56, '/', '?'},
  };
  // In kPunct a 0 means the key has no such character here, so a zero c would otherwise match the
  // first row and type a 1.
  if (c == 0) return std::nullopt;
  for (const auto& p : kPunct) {
    if (p.plain == c) return TypedKey{p.usage, false};
    if (p.shifted == c) return TypedKey{p.usage, true};
  }
  // Characters outside the US layout end here, as do control characters such as newline and tab.
  return std::nullopt;
}

}  // namespace host
