// The characters of live_typing.h.
#include "host/live_typing.h"

#include "pc/pc.h"

namespace host {

namespace {
char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }
}  // namespace

// What the desktop's text for a press means: the character, or for a combination with Alt
// or Ctrl the BIOS's own handling of it, as a DOS keyboard driver left those to the BIOS.
int16_t LiveTyping::FromText(std::optional<std::string_view> text,
                             const DesktopModifiers& mods) const {
  const bool alt = mods.LeftAlt || mods.RightAlt;
  // 0: no text, or not one character (a dead key, an input method's several).
  const char32_t c = text ? OneCodePoint(*text).value_or(0) : 0;
  if (mods.Ctrl && !alt) {
    // The control code of the letter the key gives on the player's layout.
    char32_t letter = Lower(mods.Plain ? mods.Plain : c);
    return letter >= U'a' && letter <= U'z' ? int16_t(letter - U'a' + 1) : pc::kBiosTable;
  }
  if (mods.LeftAlt && !mods.Ctrl) return pc::kBiosTable;
  if (alt) {
    // Right Alt (or Ctrl+Alt, as some desktops report AltGr) with a key: AltGr where it typed
    // something of its own, else Alt.
    if (c == 0 || Lower(c) == Lower(mods.Plain)) return pc::kBiosTable;
    return Cp437Of(c);
  }
  return c ? Cp437Of(c) : pc::kNoCharacter;
}

void LiveTyping::Hand(uint16_t usage, bool down, int64_t arrived, int16_t character) {
  if (down && character != pc::kBiosTable) character = us_.Handed(usage, character);
  us_.Key(usage, down);
  input_.Push(Input::Key, usage, down, arrived, down ? character : pc::kBiosTable);
}

void LiveTyping::Key(uint16_t usage, bool down, int64_t arrived, const DesktopModifiers& mods,
                     std::optional<std::string_view> text) {
  Flush();
  if (fixed_) {
    const int16_t character = down ? own_.Character(usage) : pc::kBiosTable;
    own_.Key(usage, down);
    Hand(usage, down, arrived, character);
    return;
  }
  if (!down || !IsTypingUsage(usage)) return Hand(usage, down, arrived, pc::kBiosTable);
  const bool plainCtrl = mods.Ctrl && !mods.LeftAlt && !mods.RightAlt;
  const bool plainAlt = mods.LeftAlt && !mods.Ctrl;
  if (text || plainCtrl || plainAlt) return Hand(usage, true, arrived, FromText(text, mods));
  waiting_ = Waiting{usage, arrived, mods};
}

void LiveTyping::Text(std::string_view utf8) {
  if (!waiting_) return;  // the text of a key the host keeps, or of the desktop's own repeat
  Waiting w = *waiting_;
  waiting_.reset();
  Hand(w.Usage, true, w.Arrived, FromText(utf8, w.Mods));
}

void LiveTyping::Flush() {
  if (!waiting_) return;
  Waiting w = *waiting_;
  waiting_.reset();
  Hand(w.Usage, true, w.Arrived, FromText(std::nullopt, w.Mods));
}

}  // namespace host
