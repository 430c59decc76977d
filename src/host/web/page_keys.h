// Which keys the page takes from the browser: the keys a program reads, and only those. The
// rest (reload, zoom, find, developer tools, tab switching, Tab to the page's buttons) stay
// the browser's. The game's move and fire keys come from its settings file, so a redefined
// key is taken too; the pad and the on-page buttons press the same keys.
#pragma once

#include <array>
#include <cstdint>

namespace host {

enum class PageProgram { Game, Editor };

// The three make codes of zkrent.cfg: move left, move right, fire.
using PlayScans = std::array<uint8_t, 3>;
constexpr PlayScans kDefaultPlayScans = {0x4B, 0x4D, 0x1D};

struct PageKey {
  uint16_t Usage = 0;
  bool Ctrl = false, Alt = false, Meta = false;  // held as the key goes down
};

// True when the page keeps the key from the browser and hands it to the program.
bool PageTakesKey(PageProgram program, const PageKey& key, const PlayScans& play);

// The first three bytes of the settings file in the current folder, or the defaults.
PlayScans ReadPlayScans();

}  // namespace host
