// The keyboard layouts of our own that scripts (`layout NAME`) and the window's --keyboard
// use: for each key of the typing block, by its position on a US keyboard, the character it
// gives plain, with Shift and with AltGr. The tables follow the desktops' layouts of the
// same names in their variants without dead keys: an accent key types the accent itself.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace host {

// One key: its USB usage and its characters as Unicode code points; 0 where the layout has
// none at that level.
struct LayoutKey {
  uint16_t Usage;
  char32_t Plain, Shifted, AltGr;
};

struct Layout {
  const char* Name;
  const LayoutKey* Keys;
  int Count;
  // The BIOS's own US table types this layout: its presses carry no character at all, so a
  // run with it is exactly a run without any layout.
  bool BiosOwn;
  bool HasAltGr;  // Right Alt is AltGr; else it is Alt, as on a US keyboard
};

// "us", "de", "fr", "uk" (case ignored); nullptr for any other name.
const Layout* FindLayout(std::string_view name);
const char* LayoutNames();  // "us, de, fr, uk", for messages and --help
// The names with `mark` around each and `last` before the last: ("*", " or ") gives
// "*us*, *de*, *fr* or *uk*", for the manual.
std::string LayoutNames(const char* mark, const char* last);

// The keys whose character a layout decides: letters, digits, punctuation, Space and the
// ISO keyboards' key left of Z.
bool IsTypingUsage(uint16_t usage);

// A code point as a code page 437 byte, pc::kNoCharacter when the code page lacks it. Only
// the printable half counts: the controls' pictures (the section sign among them) would
// reach the program as control codes.
int16_t Cp437Of(char32_t c);
char32_t UnicodeOfCp437(uint8_t byte);
// The one code point a UTF-8 text holds; nothing for an empty, longer or broken text.
std::optional<char32_t> OneCodePoint(std::string_view utf8);
std::string Utf8Of(char32_t c);

// The Shift, AltGr, Ctrl, Alt and Caps Lock state a layout's characters depend on, followed
// key by key as the machine gets them (Caps Lock starts off, as the machine's does).
class LayoutState {
 public:
  explicit LayoutState(const Layout* layout) : layout_(layout) {}
  void Key(uint16_t usage, bool down);
  void SetLayout(const Layout* layout) { layout_ = layout; }  // the keys held stay held
  // What a press of `usage` hands the machine now: the character in code page 437 (with Ctrl,
  // the control code of the letter the key gives) or pc::kNoCharacter; pc::kBiosTable for a
  // key outside the typing block, with Alt held, on the BIOS's own layout, and wherever the
  // BIOS's own table gives the same (Handed).
  int16_t Character(uint16_t usage) const;
  // The same from the table alone, also for the BIOS's own layout.
  int16_t TableCharacter(uint16_t usage) const;
  // What to hand the machine for a press that gives `character` now: nothing of its own
  // (pc::kBiosTable) where the BIOS's US table gives the same, so that a session on a US
  // layout runs and records exactly as one without a layout.
  int16_t Handed(uint16_t usage, int16_t character) const;
  const Layout* Current() const { return layout_; }
  bool Held(uint16_t usage) const { return held_.count(usage) != 0; }

 private:
  int16_t Lookup(const Layout& layout, uint16_t usage) const;
  const Layout* layout_;
  std::set<uint16_t> held_;
  bool capsLock_ = false;
};

// The keys that type `c` on a layout: the key, and Shift or AltGr held for it. Plain first,
// then Shift, then AltGr; nothing when no key types it.
struct TypingKeys {
  uint16_t Usage;
  bool Shift, AltGr;
};
std::optional<TypingKeys> KeysTyping(const Layout& layout, char32_t c);

}  // namespace host
