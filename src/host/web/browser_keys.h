// The browser's names for physical keys (KeyboardEvent.code) as USB HID usage ids, the
// numbers the key table of keys.h and the keyboard's set-1 table work with. The browser
// names keys by position as a US keyboard has them, so the mapping is fixed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host {

// Nothing for a code outside the key table (media keys, IntlBackslash, "Unidentified").
std::optional<uint16_t> UsageOfCode(std::string_view code);
// Every code that names a key of the key table, one a key (for the page's keyboard lock).
std::vector<std::string> KeyTableCodes();

// The control that button `index` of the browser's standard gamepad layout is (the Gamepad
// API's "standard" mapping: 0 the south button, 7 the right trigger, 12 to 15 the D-pad);
// false for a button no pad table names (the sticks' clicks, the left trigger, Home).
bool StandardPadButton(int index, PadControl& control);
constexpr int kStandardPadButtons = 17;

}  // namespace host
