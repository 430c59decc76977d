// The browser's names for physical keys (KeyboardEvent.code) as USB HID usage ids, the
// numbers the key table of keys.h and the keyboard's set-1 table work with. The browser
// names keys by position as a US keyboard has them, so the mapping is fixed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// Nothing for a code outside the key table (media keys, IntlBackslash, "Unidentified").
std::optional<uint16_t> UsageOfCode(std::string_view code);

}  // namespace host
