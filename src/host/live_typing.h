// The characters the keys of a live host (the window, the page) carry to the machine: from a
// layout of ours chosen with --keyboard, or else the text the desktop or the browser typed
// for the key, which is the player's own layout with its Shift and AltGr state. Presses the
// BIOS's US table types alike carry none, so a US player's session is what it always was.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/layouts.h"
#include "host/live_input.h"

namespace host {

// The modifiers the desktop reports with a key, and the character the key gives plain on its
// layout (0 where unknown).
struct DesktopModifiers {
  bool Ctrl = false, LeftAlt = false, RightAlt = false;
  char32_t Plain = 0;
};

class LiveTyping {
 public:
  // `fixed`: the layout of --keyboard; nullptr: the desktop's text decides.
  LiveTyping(LiveInput& input, const Layout* fixed)
      : input_(input), fixed_(fixed), us_(FindLayout("us")), own_(fixed) {}
  bool WantsText() const { return fixed_ == nullptr; }
  // A key the program gets, arrived at machine time `arrived`. A press of the typing block
  // waits for its text (Text) unless `text` comes with it, as in the page.
  void Key(uint16_t usage, bool down, int64_t arrived, const DesktopModifiers& mods,
           std::optional<std::string_view> text = std::nullopt);
  // The text the desktop typed for the key pressed just before.
  void Text(std::string_view utf8);
  // The events at hand are all seen: a press still waiting for text gives none.
  void Flush();

 private:
  int16_t FromText(std::optional<std::string_view> text, const DesktopModifiers& mods) const;
  void Hand(uint16_t usage, bool down, int64_t arrived, int16_t character);

  LiveInput& input_;
  const Layout* fixed_;
  LayoutState us_;   // the keys handed on, for what the BIOS's own table would give
  LayoutState own_;  // the same with the --keyboard layout
  struct Waiting {
    uint16_t Usage;
    int64_t Arrived;
    DesktopModifiers Mods;
  };
  std::optional<Waiting> waiting_;
};

}  // namespace host
