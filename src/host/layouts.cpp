// The layout tables of layouts.h, code page 437, and the modifier state that picks a level.
#include "host/layouts.h"

#include <string>

#include "pc/pc.h"

namespace host {
namespace {

// Keys in the order of the rows: the one left of 1, the digit row, then the three letter
// rows with the key left of Return after the second and the ISO keyboards' key left of Z
// before the third, then Space.
const LayoutKey kUs[] = {
    {53, U'`', U'~', 0}, {30, U'1', U'!', 0}, {31, U'2', U'@', 0}, {32, U'3', U'#', 0},
    {33, U'4', U'$', 0}, {34, U'5', U'%', 0}, {35, U'6', U'^', 0}, {36, U'7', U'&', 0},
    {37, U'8', U'*', 0}, {38, U'9', U'(', 0}, {39, U'0', U')', 0}, {45, U'-', U'_', 0},
    {46, U'=', U'+', 0}, {20, U'q', U'Q', 0}, {26, U'w', U'W', 0}, {8, U'e', U'E', 0},
    {21, U'r', U'R', 0}, {23, U't', U'T', 0}, {28, U'y', U'Y', 0}, {24, U'u', U'U', 0},
    {12, U'i', U'I', 0}, {18, U'o', U'O', 0}, {19, U'p', U'P', 0}, {47, U'[', U'{', 0},
    {48, U']', U'}', 0}, {4, U'a', U'A', 0}, {22, U's', U'S', 0}, {7, U'd', U'D', 0},
    {9, U'f', U'F', 0}, {10, U'g', U'G', 0}, {11, U'h', U'H', 0}, {13, U'j', U'J', 0},
    {14, U'k', U'K', 0}, {15, U'l', U'L', 0}, {51, U';', U':', 0}, {52, U'\'', U'"', 0},
    {49, U'\\', U'|', 0}, {100, U'\\', U'|', 0},
    {29, U'z', U'Z', 0}, {27, U'x', U'X', 0}, {6, U'c', U'C', 0},
    {25, U'v', U'V', 0}, {5, U'b', U'B', 0}, {17, U'n', U'N', 0}, {16, U'm', U'M', 0},
    {54, U',', U'<', 0}, {55, U'.', U'>', 0}, {56, U'/', U'?', 0}, {44, U' ', U' ', 0},
};

// Rows go by key position, not by letter: usage 28, the US Y key, types z here and usage 29 types
// y. After the usage come the plain, Shift and AltGr characters, with 0 for an empty level. A row
// may name a character code page 437 lacks, such as €, which Cp437Of turns into kNoCharacter.
const LayoutKey kDe[] = {
    {53, U'^', U'°', U'¬'}, {30, U'1', U'!', U'¹'}, {31, U'2', U'"', U'²'},
    {32, U'3', U'§', U'³'}, {33, U'4', U'$', U'¼'}, {34, U'5', U'%', U'½'},
    {35, U'6', U'&', U'¬'}, {36, U'7', U'/', U'{'}, {37, U'8', U'(', U'['},
    {38, U'9', U')', U']'}, {39, U'0', U'=', U'}'}, {45, U'ß', U'?', U'\\'},
    {46, U'´', U'`', U'¸'}, {20, U'q', U'Q', U'@'}, {26, U'w', U'W', 0}, {8, U'e', U'E', U'€'},
    {21, U'r', U'R', U'¶'}, {23, U't', U'T', 0}, {28, U'z', U'Z', 0}, {24, U'u', U'U', 0},
    {12, U'i', U'I', 0}, {18, U'o', U'O', U'ø'}, {19, U'p', U'P', U'þ'}, {47, U'ü', U'Ü', U'¨'},
    {48, U'+', U'*', U'~'}, {4, U'a', U'A', U'æ'}, {22, U's', U'S', 0}, {7, U'd', U'D', U'ð'},
    {9, U'f', U'F', 0}, {10, U'g', U'G', 0}, {11, U'h', U'H', 0}, {13, U'j', U'J', 0},
    {14, U'k', U'K', 0}, {15, U'l', U'L', 0}, {51, U'ö', U'Ö', 0}, {52, U'ä', U'Ä', U'^'},
    {49, U'#', U'\'', 0}, {100, U'<', U'>', U'|'},
    {29, U'y', U'Y', U'»'}, {27, U'x', U'X', U'«'}, {6, U'c', U'C', U'¢'},
    {25, U'v', U'V', 0}, {5, U'b', U'B', 0}, {17, U'n', U'N', 0}, {16, U'm', U'M', U'µ'},
    {54, U',', U';', U'·'}, {55, U'.', U':', 0}, {56, U'-', U'_', 0}, {44, U' ', U' ', 0},
};

// The digits need Shift here, and Caps Lock does not reach them: usage 31 pairs é with 2, which is
// not its capital, so CapsLockApplies says no.
const LayoutKey kFr[] = {
    {53, U'²', U'~', U'¬'}, {30, U'&', U'1', U'¹'}, {31, U'é', U'2', U'~'},
    {32, U'"', U'3', U'#'}, {33, U'\'', U'4', U'{'}, {34, U'(', U'5', U'['},
    {35, U'-', U'6', U'|'}, {36, U'è', U'7', U'`'}, {37, U'_', U'8', U'\\'},
    {38, U'ç', U'9', U'^'}, {39, U'à', U'0', U'@'}, {45, U')', U'°', U']'},
    {46, U'=', U'+', U'}'}, {20, U'a', U'A', U'æ'}, {26, U'z', U'Z', U'«'}, {8, U'e', U'E', U'€'},
    {21, U'r', U'R', U'¶'}, {23, U't', U'T', 0}, {28, U'y', U'Y', 0}, {24, U'u', U'U', 0},
    {12, U'i', U'I', 0}, {18, U'o', U'O', U'ø'}, {19, U'p', U'P', U'þ'}, {47, U'^', U'¨', 0},
    {48, U'$', U'£', U'¤'}, {4, U'q', U'Q', U'@'}, {22, U's', U'S', U'ß'}, {7, U'd', U'D', U'ð'},
    {9, U'f', U'F', 0}, {10, U'g', U'G', 0}, {11, U'h', U'H', 0}, {13, U'j', U'J', 0},
    {14, U'k', U'K', 0}, {15, U'l', U'L', 0}, {51, U'm', U'M', U'µ'}, {52, U'ù', U'%', U'^'},
    {49, U'*', U'µ', U'`'}, {100, U'<', U'>', U'|'},
    {29, U'w', U'W', 0}, {27, U'x', U'X', U'»'}, {6, U'c', U'C', U'¢'},
    {25, U'v', U'V', 0}, {5, U'b', U'B', 0}, {17, U'n', U'N', 0}, {16, U',', U'?', U'´'},
    {54, U';', U'.', 0}, {55, U':', U'/', U'·'}, {56, U'!', U'§', 0}, {44, U' ', U' ', 0},
};

// A character may stand on more than one key or level, as | does on usages 53 and 100;
// KeysTyping's search order decides which is used.
const LayoutKey kUk[] = {
    {53, U'`', U'¬', U'|'}, {30, U'1', U'!', U'¹'}, {31, U'2', U'"', U'²'},
    {32, U'3', U'£', U'³'}, {33, U'4', U'$', U'€'}, {34, U'5', U'%', U'½'}, {35, U'6', U'^', 0},
    {36, U'7', U'&', U'{'}, {37, U'8', U'*', U'['}, {38, U'9', U'(', U']'},
    {39, U'0', U')', U'}'}, {45, U'-', U'_', U'\\'}, {46, U'=', U'+', 0}, {20, U'q', U'Q', U'@'},
    {26, U'w', U'W', 0}, {8, U'e', U'E', U'e'}, {21, U'r', U'R', U'¶'}, {23, U't', U'T', 0},
    {28, U'y', U'Y', 0}, {24, U'u', U'U', 0}, {12, U'i', U'I', 0}, {18, U'o', U'O', U'ø'},
    {19, U'p', U'P', U'þ'}, {47, U'[', U'{', 0}, {48, U']', U'}', 0}, {4, U'a', U'A', U'æ'},
    {22, U's', U'S', U'ß'}, {7, U'd', U'D', U'ð'}, {9, U'f', U'F', 0}, {10, U'g', U'G', 0},
    {11, U'h', U'H', 0}, {13, U'j', U'J', 0}, {14, U'k', U'K', 0}, {15, U'l', U'L', 0},
    {51, U';', U':', 0}, {52, U'\'', U'@', 0}, {49, U'#', U'~', 0}, {100, U'\\', U'|', U'|'},
    {29, U'z', U'Z', U'«'},
    {27, U'x', U'X', U'»'}, {6, U'c', U'C', U'¢'}, {25, U'v', U'V', 0}, {5, U'b', U'B', 0},
    {17, U'n', U'N', 0}, {16, U'm', U'M', U'µ'}, {54, U',', U'<', 0}, {55, U'.', U'>', U'·'},
    {56, U'/', U'?', 0}, {44, U' ', U' ', 0},
};

// N is deduced from the array itself, so a layout's Count cannot drift from its rows when a table
// gains or loses one.
template <int N>
constexpr Layout Make(const char* name, const LayoutKey (&keys)[N], bool biosOwn, bool altGr) {
  return Layout{name, keys, N, biosOwn, altGr};
}
// "us" must stay first, because Handed compares against kLayouts[0]. Names must be lower case,
// since FindLayout lowers only the name it is given. LayoutNames lists them in this order.
const Layout kLayouts[] = {
    Make("us", kUs, true, false),
    Make("de", kDe, false, true),
    Make("fr", kFr, false, true),
    Make("uk", kUk, false, true),
};

// Code page 437 from 80h to FFh.
const char32_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII letters only, which is enough for layout names.
char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

// Caps Lock turns a letter whose Shift gives its capital into that capital, umlauts too.
bool CapsLockApplies(const LayoutKey& key) {
  const char32_t p = key.Plain;
  if (p >= U'a' && p <= U'z') return key.Shifted == p - 0x20;
  // The accented small letters of Latin-1 also lie 0x20 above their capitals: ö is F6h and Ö is
  // D6h. F7h is left out because it is the division sign, not a letter.
  if (p >= 0xE0 && p <= 0xFE && p != 0xF7) return key.Shifted == p - 0x20;
  return false;
}

// Null when the layout has no row for the key; Lookup then leaves the key to the BIOS table.
const LayoutKey* Find(const Layout& layout, uint16_t usage) {
  for (int i = 0; i < layout.Count; i++)
    if (layout.Keys[i].Usage == usage) return &layout.Keys[i];
  return nullptr;
}

constexpr uint16_t kCapsLock = 57, kLeftCtrl = 224, kLeftShift = 225, kLeftAlt = 226,
                   kRightCtrl = 228, kRightShift = 229, kRightAlt = 230;

}  // namespace

// Matches without regard to case, so "DE" finds de. Null for an unknown name, which the --keyboard
// option turns into its refusal.
const Layout* FindLayout(std::string_view name) {
  for (const Layout& l : kLayouts) {
    std::string_view n = l.Name;
    // Equal lengths keep name[i] in range below and stop a mere beginning such as "d" from
    // matching "de".
    if (n.size() != name.size()) continue;
    size_t i = 0;
    while (i < n.size() && char32_t(n[i]) == Lower(char32_t(name[i]))) i++;
    if (i == n.size()) return &l;
  }
  return nullptr;
}

// From the table itself, so a new layout is named wherever the layouts are: the refusal of
// an unknown name, and --keyboard's help line and manual paragraph (settings_table.cpp).
std::string LayoutNames(const char* mark, const char* last) {
  std::string list;
  // `mark` goes on both sides of each name and `last` replaces the comma before the final one:
  // with "*" and " or " the list reads "*us*, *de*, *fr* or *uk*".
  for (size_t i = 0; i < std::size(kLayouts); i++)
    list += (i == 0 ? "" : i + 1 == std::size(kLayouts) ? last : ", ") + std::string(mark) +
            kLayouts[i].Name + mark;
  return list;
}

const char* LayoutNames() {
  // Static, so the pointer returned stays valid after the call; the text is built once, on first
  // use, by the overload above.
  static const std::string names = LayoutNames("", ", ");
  return names.c_str();
}

bool IsTypingUsage(uint16_t usage) {
  // Letters and digits are 4 to 39. The gap at 40 to 43 keeps Return, Escape, Backspace and Tab
  // out, so Lookup leaves those to the BIOS table under any layout.
  return (usage >= 4 && usage <= 39) || (usage >= 44 && usage <= 49) ||
         (usage >= 51 && usage <= 56) || usage == 100;
}

// Gives the code page 437 byte, or kNoCharacter for control characters, 7Fh and whatever the page
// lacks. For example ü (FCh in Unicode) is entry 1 of the high half and gives 81h.
int16_t Cp437Of(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return int16_t(c);
  for (int i = 0; i < 128; i++)
    if (kHighHalf[i] == c) return int16_t(0x80 + i);
  return pc::kNoCharacter;
}

char32_t UnicodeOfCp437(uint8_t byte) {
  // Bytes below 80h keep their value, controls included, so this is not an exact inverse: Cp437Of
  // refuses those controls.
  return byte < 0x80 ? char32_t(byte) : kHighHalf[byte - 0x80];
}

// Decodes UTF-8 that must hold exactly one character; empty, malformed or longer text gives
// nothing.
std::optional<char32_t> OneCodePoint(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // Through uint8_t because char may be signed, and a negative byte would spoil the comparisons
  // and shifts.
  const auto b = [&](size_t i) { return uint8_t(s[i]); };
  size_t n;
  char32_t c;
  // The lead byte gives the length and the top bits. For é, C3 A9, n is 2 and c starts as 3; the
  // loop then makes 3 << 6 | 29h = E9h.
  if (b(0) < 0x80) n = 1, c = b(0);
  else if ((b(0) & 0xE0) == 0xC0) n = 2, c = b(0) & 0x1F;
  else if ((b(0) & 0xF0) == 0xE0) n = 3, c = b(0) & 0x0F;
  else if ((b(0) & 0xF8) == 0xF0) n = 4, c = b(0) & 0x07;
  else return std::nullopt;
  // Refuses both a cut-off sequence and text after the first character, and keeps the loop's reads
  // inside the string.
  if (s.size() != n) return std::nullopt;
  for (size_t i = 1; i < n; i++) {
    if ((b(i) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (b(i) & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast is the smallest value that needs n bytes: C0 80 decodes to 0, below 80h, and is refused
  // as overlong.
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// The reverse of OneCodePoint, for a valid code point; the range is not checked here. E9h becomes
// C3 A9.
std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

void LayoutState::Key(uint16_t usage, bool down) {
  if (down) {
    // A lock changes once per press, however long its key is held.
    if (usage == kCapsLock && !held_.count(usage)) capsLock_ = !capsLock_;
    // Must follow the Caps Lock test, which takes a key already in held_ for a repeat.
    held_.insert(usage);
  } else {
    held_.erase(usage);
  }
}

// The layout's own answer, without the comparison with the US layout that Character adds. With no
// layout chosen the BIOS table decides.
int16_t LayoutState::TableCharacter(uint16_t usage) const {
  return layout_ ? Lookup(*layout_, usage) : pc::kBiosTable;
}

// The order of the tests matters: Alt, and Ctrl with AltGr, go to the BIOS table first, then Ctrl,
// then AltGr, and only then Shift and Caps Lock.
int16_t LayoutState::Lookup(const Layout& layout, uint16_t usage) const {
  if (!IsTypingUsage(usage)) return pc::kBiosTable;
  const LayoutKey* key = Find(layout, usage);
  if (!key) return pc::kBiosTable;
  const bool ctrl = Held(kLeftCtrl) || Held(kRightCtrl);
  if (Held(kLeftAlt) || (ctrl && Held(kRightAlt))) return pc::kBiosTable;
  if (ctrl) {
    const char32_t p = key->Plain;
    // Ctrl follows the layout's letter, not the key's position: usage 28 under de is z and gives
    // 26, where the US layout gives 25 for y. Keys whose plain character is not a to z stay with
    // the BIOS table.
    return p >= U'a' && p <= U'z' ? int16_t(p - U'a' + 1) : pc::kBiosTable;
  }
  if (Held(kRightAlt)) {
    // AltGr with a key that has nothing on that level works as Alt.
    if (!layout.HasAltGr || key->AltGr == 0) return pc::kBiosTable;
    // Shift and Caps Lock have no say on this level.
    return Cp437Of(key->AltGr);
  }
  bool shift = Held(kLeftShift) || Held(kRightShift);
  // Caps Lock reverses Shift rather than forcing capitals, so both together type a small letter.
  if (capsLock_ && CapsLockApplies(*key)) shift = !shift;
  const char32_t c = shift ? key->Shifted : key->Plain;
  return c == 0 ? pc::kNoCharacter : Cp437Of(c);
}

int16_t LayoutState::Character(uint16_t usage) const {
  if (!layout_ || layout_->BiosOwn) return pc::kBiosTable;
  return Handed(usage, TableCharacter(usage));
}

int16_t LayoutState::Handed(uint16_t usage, int16_t character) const {
  // Both lookups see the same held keys and lock. Where the US layout gives the same character,
  // the key is left to the BIOS table: usage 4 under de is a in both, while usage 28 gives z
  // against y and is handed over.
  return character == Lookup(kLayouts[0], usage) ? pc::kBiosTable : character;
}

std::optional<TypingKeys> KeysTyping(const Layout& layout, char32_t c) {
  // 0 marks an empty level in the tables, so searching for it would find a key that types nothing.
  if (c == 0) return std::nullopt;
  // Levels are the outer loop, so a key needing no modifier wins over one with Shift, and Shift
  // over AltGr, wherever the rows stand. Under uk, | is found as Shift with usage 100, although
  // usage 53 has it on AltGr in the first row.
  for (int level = 0; level < 3; level++) {
    for (int i = 0; i < layout.Count; i++) {
      const LayoutKey& k = layout.Keys[i];
      const char32_t at = level == 0 ? k.Plain : level == 1 ? k.Shifted : k.AltGr;
      // AltGr entries count only where the layout has that level, as in Lookup.
      if (at == c && (level < 2 || layout.HasAltGr))
        return TypingKeys{k.Usage, level == 1, level == 2};
    }
  }
  return std::nullopt;
}

}  // namespace host
