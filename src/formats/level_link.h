// A level in a link: the editor's page copies a level as its own address with the fragment
//   #level=<the file's bytes, base64url without padding>&n=<its number>
// and a page opened on such a link reads it back. One level has one link: padding, characters
// outside the base64url alphabet and bits set past the last byte are refused, as are numbers
// with leading zeros or above 65535. Whether the level itself can be used is the check of a
// file brought in (core/upload_check.h), not the link's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Base64url (RFC 4648, section 5) without padding; Decode gives nothing for any other text,
// and for text whose last character carries bits past the last byte.
std::string EncodeBase64url(const uint8_t* bytes, size_t size);
std::optional<std::vector<uint8_t>> DecodeBase64url(std::string_view text);

// "level=...&n=..." for the level whose file holds `bytes`, numbered `number`.
std::string LevelLinkFragment(const uint8_t* bytes, size_t size, uint16_t number);

struct LevelLink {
  bool Present = false;       // the fragment has a level= field at all
  std::string Problem;        // why the link cannot be read, in words a player reads; "" when it can
  uint16_t Number = 0;
  std::vector<uint8_t> Bytes;
};
// The fragment of an address (with or without its '#'): fields split at '&', each at its first
// '='. A field given twice counts as its first.
LevelLink ReadLevelLink(std::string_view fragment);
