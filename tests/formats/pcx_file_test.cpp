// PCX pictures read from their bytes as the programs' loader reads them: runs, a run whose
// value is the first byte after a 512-byte block, padded rows, the palette's six bits, and a
// file too short for the loader's reads. The art tool's encoder reads back unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "formats/pcx_file.h"

namespace {

// A 128-byte header of a width x height picture, `data`, then padding to `dataSize` and the
// 769 bytes of marker and palette (component i = i % 256).
std::vector<uint8_t> File(uint16_t width, uint16_t height, std::vector<uint8_t> data,
                          size_t dataSize, uint16_t bytesPerLine = 0) {
  std::vector<uint8_t> bytes(PcxDataStart, 0);
  bytes[8] = uint8_t(width - 1), bytes[9] = uint8_t((width - 1) >> 8);
  bytes[10] = uint8_t(height - 1), bytes[11] = uint8_t((height - 1) >> 8);
  bytes[66] = uint8_t(bytesPerLine), bytes[67] = uint8_t(bytesPerLine >> 8);
  if (data.size() < dataSize) data.resize(dataSize, 0);
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.push_back(0x0C);
  for (int i = 0; i < PcxPaletteSize; ++i) bytes.push_back(uint8_t(i));
  return bytes;
}

TEST(PcxFile, RunsLiteralsAndTheBlockEdge) {
  // C3h 07h 05h is 07 07 07 05; C0h stands for nothing; C1h for one.
  auto picture = DecodePcx(File(6, 1, {0xC3, 0x07, 0x05, 0xC0, 0x09, 0xC1, 0x0A, 0x0B}, 0).data(),
                           File(6, 1, {0xC3, 0x07, 0x05, 0xC0, 0x09, 0xC1, 0x0A, 0x0B}, 0).size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixels, (std::vector<uint8_t>{7, 7, 7, 5, 10, 11}));
  EXPECT_EQ(picture->Palette[255], 63);
  EXPECT_EQ(picture->Palette[3], 0);
  // A run in the block's last byte takes its value from the byte after the block.
  std::vector<uint8_t> data(511, 0x01);
  data.push_back(0xC2);
  data.push_back(0x09);
  data.push_back(0x04);
  const std::vector<uint8_t> edge = File(514, 1, data, 1024);
  picture = DecodePcx(edge.data(), edge.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixels[510], 1);
  EXPECT_EQ(picture->Pixels[511], 9);
  EXPECT_EQ(picture->Pixels[512], 9);
  EXPECT_EQ(picture->Pixels[513], 4);
}

TEST(PcxFile, PaddedRowsLoseTheirPadding) {
  const std::vector<uint8_t> file = File(3, 2, {1, 2, 3, 0x2E, 4, 5, 6, 0x2E}, 0, 4);
  auto picture = DecodePcx(file.data(), file.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(PcxFile, WhatTheLoaderCannotReadGivesNoPicture) {
  std::string why;
  // The first 512-byte block of pixel data reaches past the end of a tiny picture's file.
  std::vector<uint8_t> file = File(2, 2, {1, 2, 3, 4}, 0);
  file.resize(128 + 300);
  EXPECT_FALSE(DecodePcx(file.data(), file.size(), &why));
  std::vector<uint8_t> big = File(256, 256, {}, 0);  // 65536 pixels
  EXPECT_FALSE(DecodePcx(big.data(), big.size(), &why));
  EXPECT_EQ(why, "its size is one the programs cannot hold");
}

TEST(PcxFile, TheEncodersPictureReadsBack) {
  std::vector<uint8_t> pixels(40 * 30), palette(PcxPaletteSize);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 7 % 3 == 0 ? 0xC5 : i % 256);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i % 64);
  const std::vector<uint8_t> file = EncodePcx(40, 30, pixels.data(), palette.data());
  auto picture = DecodePcx(file.data(), file.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width, 40);
  EXPECT_EQ(picture->Height, 30);
  EXPECT_EQ(picture->Pixels, pixels);
  EXPECT_EQ(picture->Palette, palette);
}

}  // namespace
