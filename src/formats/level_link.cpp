// The level links of level_link.h.
#include "formats/level_link.h"

#include "formats/level_file.h"

namespace {

// Writes a level as the text of a link and reads it back. ReadLevelLink picks the fields out with
// Field, checks the number through LevelNumberOfName, then decodes the bytes, and it fills Number
// and Bytes only when both steps succeed. The order of this table must agree with the arithmetic
// in ValueOf, or encoded links would decode to other bytes.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The result is a view into the fragment's own text. A key without '=' gives an empty value, while
// an absent key gives nothing.
std::optional<std::string_view> Field(std::string_view fragment, std::string_view key) {
  while (!fragment.empty()) {
    size_t end = fragment.find('&');
    std::string_view field = fragment.substr(0, end);
    size_t equals = field.find('=');
    if (field.substr(0, equals) == key)
      return equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
    if (end == std::string_view::npos) break;
    fragment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string EncodeBase64url(const uint8_t* bytes, size_t size) {
  std::string text;
  text.reserve((size * 4 + 2) / 3);
  for (size_t i = 0; i < size; i += 3) {
    uint32_t group = uint32_t(bytes[i]) << 16;
    if (i + 1 < size) group |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < size) group |= bytes[i + 2];
    // One byte left over takes 2 characters and two take 3. The absent bytes stay zero in `group`,
    // which gives the zero end bits DecodeBase64url insists on.
    const size_t chars = size - i >= 3 ? 4 : size - i + 1;
    for (size_t k = 0; k < chars; ++k) text += kAlphabet[group >> (18 - 6 * k) & 63];
  }
  return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64url(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;  // no length of bytes ends so
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = ValueOf(c);
    if (v < 0) return std::nullopt;
    bits = bits << 6 | uint32_t(v);
    count += 6;
    // `count` is below 8 before each character, so one character completes at most one byte. "QQ"
    // is 16 and 16: 12 bits, giving byte 65 with four zero bits left. "QR" leaves a 1 there and is
    // refused.
    if (count >= 8) {
      count -= 8;
      bytes.push_back(uint8_t(bits >> count));
      bits &= (1u << count) - 1;
    }
  }
  if (bits != 0) return std::nullopt;  // one level, one link: the bits past the end are zero
  return bytes;
}

std::string LevelLinkFragment(const uint8_t* bytes, size_t size, uint16_t number) {
  return "level=" + EncodeBase64url(bytes, size) + "&n=" + std::to_string(number);
}

LevelLink ReadLevelLink(std::string_view fragment) {
  LevelLink link;
  if (!fragment.empty() && fragment[0] == '#') fragment.remove_prefix(1);
  std::optional<std::string_view> level = Field(fragment, "level");
  if (!level) return link;
  // Set before the checks, so a broken link is told apart from an address without one.
  link.Present = true;
  // A missing number becomes empty text, which LevelNumberOfName refuses like a malformed one.
  std::string_view n = Field(fragment, "n").value_or("");
  std::optional<uint16_t> number = LevelNumberOfName(std::string(LevelNamePrefix) + std::string(n));
  if (!number) {
    link.Problem = "its level number (n=" + std::string(n) + ") is not one from 0 to " +
                   std::to_string(HighestLevelNumber);
    return link;
  }
  std::optional<std::vector<uint8_t>> bytes = DecodeBase64url(*level);
  if (!bytes) {
    link.Problem = "its level is not written as a level link writes it (cut short?)";
    return link;
  }
  link.Number = *number;
  link.Bytes = std::move(*bytes);
  return link;
}
