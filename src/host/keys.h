// Key names and their USB HID usage ids: the names scripts use and recordings write, spelt
// as SDL spells its scan codes so a name seen in a window is the name to type in a script.
// Plain data, so the headless host needs no SDL.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// Every key of a US 104-key keyboard, and Pause.
struct KeyName {
  uint16_t Usage;
  const char* Name;
};
// The whole table, in usage order.
const KeyName* KeyNames(int* count);
// Case-insensitive, as SDL's own lookup is: "left ctrl" finds Left Ctrl.
std::optional<uint16_t> KeyUsage(std::string_view name);
// nullptr for a usage that is not in the table.
const char* KeyNameOf(uint16_t usage);

// The key and Shift state that type one character on a US keyboard; nothing for a character
// no key types (tabs and controls included: `type` types printable text only).
struct TypedKey {
  uint16_t Usage;
  bool Shift;
};
std::optional<TypedKey> KeyForChar(char c);

constexpr uint16_t kUsageLeftShift = 225;
constexpr uint16_t kUsageRightAlt = 230;
constexpr uint16_t kUsageEscape = 41;
constexpr uint16_t kUsageReturn = 40;
constexpr uint16_t kUsagePrintScreen = 70;

}  // namespace host
