// Level links: one level has one link. A valid 26-byte level reads back byte for byte with
// its number (65535 too); padding, characters outside base64url, bits set past the last byte,
// a text cut at a length no bytes have, and numbers that are not 0 to 65535 are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/level_file.h"
#include "formats/level_link.h"

namespace {

// One enemy at (10, 20) after the default header: 26 bytes, 35 characters whose last one
// carries two bits past the last byte.
std::vector<uint8_t> OneEnemy() {
  LevelFile level{{800, 0.8, 0.005}, {{10, 20}}};
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodeLevel(level, bytes));
  return bytes;
}

TEST(LevelLink, AValidLevelReadsBackByteForByte) {
  const std::vector<uint8_t> bytes = OneEnemy();
  ASSERT_EQ(bytes.size(), 26u);
  for (uint16_t n : {uint16_t(0), uint16_t(42), uint16_t(65535)}) {
    const std::string fragment = LevelLinkFragment(bytes.data(), bytes.size(), n);
    const LevelLink link = ReadLevelLink("#" + fragment);
    EXPECT_TRUE(link.Present);
    EXPECT_EQ(link.Problem, "") << fragment;
    EXPECT_EQ(link.Number, n);
    EXPECT_EQ(link.Bytes, bytes);
  }
  const std::string text = EncodeBase64url(bytes.data(), bytes.size());
  EXPECT_EQ(text.size(), 35u);
  EXPECT_EQ(text.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  // Other fields, and a field given twice, change nothing.
  EXPECT_EQ(ReadLevelLink("x=1&level=" + text + "&n=7&n=8").Number, 7);
}

TEST(LevelLink, EveryOtherWritingIsRefused) {
  const std::vector<uint8_t> bytes = OneEnemy();
  const std::string text = EncodeBase64url(bytes.data(), bytes.size());
  // The last character with one of its two spare bits set: the same 26 bytes, another text.
  std::string trailing = text;
  trailing.back() = char(trailing.back() + 1);
  const char* kCut = "its level is not written as a level link writes it (cut short?)";
  const struct {
    const char* What;
    std::string Fragment;
    const char* Problem;
  } cases[] = {
      {"padded", "level=" + text + "=&n=3", kCut},
      {"padded twice", "level=" + text + "==&n=3", kCut},
      {"bits past the last byte", "level=" + trailing + "&n=3", kCut},
      {"standard base64", "level=" + text.substr(0, 32) + "+/A&n=3", kCut},
      {"cut to a length no bytes have", "level=" + text.substr(0, 33) + "&n=3", kCut},
      {"not base64url", "level=" + text + "*&n=3", kCut},
      {"no number", "level=" + text, "its level number (n=) is not one from 0 to 65535"},
      {"a leading zero", "level=" + text + "&n=03",
       "its level number (n=03) is not one from 0 to 65535"},
      {"beyond 16 bits", "level=" + text + "&n=65536",
       "its level number (n=65536) is not one from 0 to 65535"},
  };
  for (const auto& c : cases) {
    const LevelLink link = ReadLevelLink(c.Fragment);
    EXPECT_TRUE(link.Present) << c.What;
    EXPECT_EQ(link.Problem, c.Problem) << c.What;
    EXPECT_TRUE(link.Bytes.empty()) << c.What;
  }
  EXPECT_FALSE(ReadLevelLink("#replay=abc").Present);
  EXPECT_FALSE(ReadLevelLink("").Present);
}

}  // namespace
