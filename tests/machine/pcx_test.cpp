// PCX pictures: run decoding across the 512-byte read blocks, stopping at the pixel count,
// padded rows, the palette, the size header, the loaders with their failures, and the
// release of every picture; the formats' reading of a file's bytes agrees with the loader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/pcx_writer.h"
#include "fixture.h"
#include "formats/pcx_file.h"
#include "machine/exit.h"
#include "machine/fatal.h"
#include "machine/hardware.h"
#include "machine/pcx.h"
#include "pc/dos.h"
#include "pc/video.h"

namespace {
using machine_test::MachineTest;
using machine_test::TextLine;
using Bytes = std::vector<uint8_t>;

Bytes Repeat(size_t n, uint8_t value) { return Bytes(n, value); }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct DecodeCase {
  const char* name;
  uint16_t width, height, bytesPerLine;
  Bytes data;      // encoded pixel data from offset 128
  Bytes expected;  // the decoded picture
};

class PcxDecode : public MachineTest, public ::testing::WithParamInterface<DecodeCase> {};

// Decodes into a block with guard bytes behind it: nothing may be written past the picture.
TEST_P(PcxDecode, DecodesExactlyThePicture) {
  const DecodeCase& c = GetParam();
  fixture::WriteBytes("case.pcx", fixture::PcxFile(c.width, c.height, c.data, {}, c.bytesPerLine));
  File f;
  ASSERT_EQ(OpenForReading(f, "case.pcx"), 0);
  const size_t size = size_t(c.width) * c.height;
  Bytes block(size + 16, 0xAA);
  DecodePcxPixels(f, c.width, c.height, block.data(), c.bytesPerLine);
  Close(f);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + size), c.expected);
  EXPECT_EQ(Bytes(block.begin() + size, block.end()), Repeat(16, 0xAA));
  EXPECT_EQ(MemAvail(), kHeapBudget) << "the read buffer is released";
  // The formats' reading of the file's bytes (the level pictures') gives the same picture.
  const Bytes file = fixture::PcxFile(c.width, c.height, c.data, {}, c.bytesPerLine);
  std::optional<PcxPicture> read = DecodePcx(file.data(), file.size());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PcxDecode,
    ::testing::Values(
        DecodeCase{"RunOfThreeThenLiteral", 4, 1, 0, {0xC3, 0x07, 0x05}, {7, 7, 7, 5}},
        DecodeCase{"RunOfOne", 2, 1, 0, {0xC1, 0x09, 0x04}, {9, 4}},
        DecodeCase{"EmptyRunConsumesItsValue", 2, 1, 0, {0xC0, 0x55, 0x03, 0x04}, {3, 4}},
        DecodeCase{"RunValueAboveBF", 2, 1, 0, {0xC2, 0xC7}, {0xC7, 0xC7}},
        DecodeCase{"RunsAcrossRows", 3, 2, 0, {0xC4, 0x01, 0xC2, 0x02}, {1, 1, 1, 1, 2, 2}},
        // The run byte is the last of the first block: its value is the next byte, and the
        // next block starts after it.
        DecodeCase{"RunByteAtBlockEnd", 514, 1, 0,
                   Join({Repeat(511, 1), {0xC2, 0x22, 0x33}}),
                   Join({Repeat(511, 1), {0x22, 0x22, 0x33}})},
        // A run byte at position 510 takes its value from 511 within the block.
        DecodeCase{"RunValueAtBlockEnd", 513, 1, 0, Join({Repeat(510, 1), {0xC2, 0x44, 0x55}}),
                   Join({Repeat(510, 1), {0x44, 0x44, 0x55}})},
        // Decoding ends at the count, mid-block, whatever follows.
        DecodeCase{"StopsAtTheCount", 3, 1, 0, {0x01, 0x02, 0x03, 0xC5, 0x09, 0x08},
                   {1, 2, 3}},
        // A run that would carry past the picture stops at its end.
        DecodeCase{"OverlongRunStopsAtTheEnd", 2, 2, 0, {0x06, 0xFF, 0x0A}, {6, 10, 10, 10}},
        // Rows padded to an even length: the padding byte of each row is dropped, also
        // when a run covers it.
        DecodeCase{"PaddedRows", 3, 2, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 6}},
        DecodeCase{"PaddingInsideARun", 3, 2, 4, {0xC5, 0x07, 0x08, 0x09, 0x00}, {7, 7, 7, 7, 8, 9}},
        DecodeCase{"BytesPerLineBelowWidthIsIgnored", 3, 1, 2, {1, 2, 3}, {1, 2, 3}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MachineTest, HeaderSizeAndPalette) {
  Bytes palette(768);
  palette[0] = 255;
  palette[1] = 252;
  palette[2] = 4;
  palette[3] = 3;
  palette[767] = 128;
  Bytes file = fixture::PcxFile(16, 32, fixture::PcxEncode(16, 32, Bytes(512, 1)), palette);
  ASSERT_EQ(file[8], 15);
  ASSERT_EQ(file[10], 31);
  fixture::WriteBytes("strip.pcx", file);
  File f;
  ASSERT_EQ(OpenForReading(f, "strip.pcx"), 0);
  uint16_t width = 0, height = 0;
  ReadPcxSize(f, width, height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 32);
  Bytes read(768, 0xAA);
  ReadPcxPalette(f, read.data());
  EXPECT_EQ(Bytes(read.begin(), read.begin() + 4), (Bytes{63, 63, 1, 0}));
  EXPECT_EQ(read[767], 32);
  Close(f);
}

// Pictures of 2 GiB and more (sparse files, so nothing is written): the palette is read from
// the last 768 bytes the 32-bit size reaches, with no overflow on the way.
TEST_F(MachineTest, PaletteOfAPictureOfTwoGigabytesOrMore) {
  for (const off_t size : {off_t(1) << 31, (off_t(1) << 32) - 1}) {
    fixture::WriteBytes("huge.pcx", fixture::PcxFile(2, 1, {0x01, 0x02}, {}));
    ASSERT_EQ(truncate("huge.pcx", size), 0) << size;
    {
      std::fstream out("huge.pcx", std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(size - 768);
      out.put(char(200));
    }
    File f;
    ASSERT_EQ(OpenForReading(f, "huge.pcx"), 0);
    Bytes read(768, 0xAA);
    ReadPcxPalette(f, read.data());
    EXPECT_EQ(read[0], 50) << size;
    EXPECT_EQ(read[767], 0) << size;
    Close(f);
  }
}

TEST_F(MachineTest, LoadPcxImageReadsAnOddWidthPaddedPicture) {
  // Width 5 saved with rows of 6 bytes, as image editors write them.
  Bytes pixels;
  for (int i = 0; i < 5 * 3; ++i) pixels.push_back(uint8_t(i + 1));
  Bytes palette(768, 40);
  fixture::WritePcx("odd.pcx", 5, 3, pixels, palette, 6);
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  uint16_t width = 0, height = 0;
  uint8_t* block = nullptr;
  LoadPcxImage("odd.pcx", width, height, PaletteBuffer, block);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(Bytes(block, block + 15), pixels);
  EXPECT_EQ(PaletteBuffer[0], 10);
  EXPECT_EQ(MemAvail(), kHeapBudget - PaletteSize - 15) << "only the picture stays allocated";
  EXPECT_EQ(pc::DosOpenFileCount(), 0) << "the file is closed";
}

// The art of one game, written into the working folder: each file a 16-pixel-wide picture in
// its own colour and its own palette entry 1, so the last one loaded shows.
void WriteArt() {
  const char* names[] = {"font.pcx",   "enemy.pcx",   "ebullet.pcx",
                         "player.pcx", "pbullet.pcx", "explode.pcx"};
  uint8_t colour = 1;
  for (const char* name : names) {
    Bytes palette(768, 0);
    palette[3] = uint8_t(colour * 4);
    uint16_t height = std::string(name) == "font.pcx" ? 48 * 8 : 16;
    uint16_t width = std::string(name) == "font.pcx" ? 8 : 16;
    fixture::WritePcx(name, width, height, Bytes(size_t(width) * height, colour), palette);
    ++colour;
  }
  Bytes palette(768, 0);
  palette[3] = 200;
  fixture::WritePcx("backgrnd.pcx", 320, 200, Bytes(64000, 9), palette);
}

TEST_F(MachineTest, LoadersFillTheirRecordsAndFreeAllImagesReleasesEverything) {
  WriteArt();
  const uint32_t free = MemAvail();
  ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  SetVideoMode(0x13);
  const Bytes dacBefore(pc::DacTable(), pc::DacTable() + 768);

  LoadFont();
  EXPECT_EQ(FontSprite.Width, 8);
  EXPECT_EQ(FontSprite.Height, 384);
  EXPECT_EQ(PaletteBuffer[3], 1);
  LoadGameSprites();
  EXPECT_EQ(EnemySprite.Pixels[0], 2);
  EXPECT_EQ(EnemyBulletSprite.Pixels[0], 3);
  EXPECT_EQ(PlayerSprite.Pixels[255], 4);
  EXPECT_EQ(PlayerBulletSprite.Pixels[0], 5);
  EXPECT_EQ(ExplosionSprite.Width, 16);
  EXPECT_EQ(PaletteBuffer[3], 6) << "the palette of the file loaded last";
  LoadBackground();
  ASSERT_NE(BackgroundImage, nullptr);
  EXPECT_EQ(BackgroundImage[63999], 9);
  EXPECT_EQ(PaletteBuffer[3], 50);
  EXPECT_EQ(Bytes(pc::DacTable(), pc::DacTable() + 768), dacBefore)
      << "nothing reaches the DAC before ApplyPalette";

  FillFrame(5, VisibleScreen);
  ApplyPalette();
  EXPECT_EQ(VisibleScreen[0], 0);
  EXPECT_EQ(VisibleScreen[63999], 0);
  EXPECT_TRUE(std::equal(PaletteBuffer, PaletteBuffer + 768, pc::DacTable()));

  FreeAllImages();
  EXPECT_EQ(MemAvail(), free);
  for (Sprite* s : {&FontSprite, &EnemySprite, &EnemyBulletSprite, &PlayerSprite,
                    &PlayerBulletSprite, &ExplosionSprite})
    EXPECT_EQ(s->Pixels, nullptr);
  EXPECT_EQ(ScreenBuffer, nullptr);
  EXPECT_EQ(BackgroundImage, nullptr);
  EXPECT_EQ(PaletteBuffer, nullptr);
  FreeAllImages();  // a second time releases nothing
  EXPECT_EQ(MemAvail(), free);
}

// ---- failures end the program --------------------------------------------------------

// The picture a failing program loads, and how it is prepared.
std::string g_picture;
void LoadOnePicture() {
  InstallExitHandler();
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  SetVideoMode(0x13);
  LoadPcxImage(g_picture, FontSprite.Width, FontSprite.Height, PaletteBuffer, FontSprite.Pixels);
  FatalExit("LOADED", 0);
}

struct FailureCase {
  const char* name;
  Bytes file;  // empty: no file at all
  int exitCode;
  std::string line;  // the first line of the text screen afterwards, or its beginning
  bool allFreed = true;  // a failed read leaves its read buffer behind; the program ends anyway
};

class PcxFailure : public MachineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PcxFailure, EndsTheProgramWithItsMessage) {
  const FailureCase& c = GetParam();
  g_picture = "pic.pcx";
  if (!c.file.empty()) fixture::WriteBytes(g_picture, c.file);
  EXPECT_EQ(RunProgram(LoadOnePicture), c.exitCode);
  EXPECT_EQ(pc::VideoMode(), 3);
  EXPECT_EQ(TextLine(0).substr(0, c.line.size()), c.line);
  EXPECT_EQ(TextLine(1), "");
  if (c.allFreed) {
    EXPECT_EQ(MemAvail(), kHeapBudget) << "the exit handler releases every picture";
  }
  // The formats' reading of the same bytes refuses exactly what the loader ends on.
  if (!c.file.empty()) {
    EXPECT_EQ(DecodePcx(c.file.data(), c.file.size()).has_value(), c.exitCode == 0);
  }
}

Bytes Header(uint16_t xmax, uint16_t ymax) {
  Bytes file = fixture::PcxFile(1, 1, Repeat(1024, 1));
  file[8] = uint8_t(xmax);
  file[9] = uint8_t(xmax >> 8);
  file[10] = uint8_t(ymax);
  file[11] = uint8_t(ymax >> 8);
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Loads, PcxFailure,
    ::testing::Values(
        FailureCase{"Fine", fixture::PcxFile(2, 2, {1, 2, 3, 4}), 0, "LOADED"},
        FailureCase{"Missing", {}, 255, "Error! Can't load \"pic.pcx\""},
        FailureCase{"WidthZero", Header(0xFFFF, 3), 255, "Error! Can't load \"pic.pcx\""},
        FailureCase{"HeightZero", Header(3, 0xFFFF), 255, "Error! Can't load \"pic.pcx\""},
        FailureCase{"TooLargeFor16Bits", Header(255, 255), 255,
                    "Error! Can't load \"pic.pcx\""},
        FailureCase{"JustBelow65536", Header(254, 256), 255,
                    "Run-time error 100 at ", false},  // 255 x 257 = 65535 bytes, too few
        FailureCase{"ShortFile", fixture::PcxFile(100, 100, Repeat(100, 1)), 255,
                    "Run-time error 100 at ", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MachineTest, ReadOnlyPictureCannotBeLoaded) {
  g_picture = "locked.pcx";
  fixture::WritePcx(g_picture, 2, 2, {1, 2, 3, 4});
  chmod(g_picture.c_str(), 0444);
  EXPECT_EQ(RunProgram(LoadOnePicture), 255);
  EXPECT_EQ(TextLine(0), "Error! Can't load \"locked.pcx\"");
}

void LoadBackgroundWithLittleMemory() {
  InstallExitHandler();
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  while (MaxAvail() >= 64000) GetMem(60000);
  LoadBackground();
}

TEST_F(MachineTest, NotEnoughMemoryForAPicture) {
  fixture::WritePcx("backgrnd.pcx", 320, 200, Bytes(64000, 1));
  EXPECT_EQ(RunProgram(LoadBackgroundWithLittleMemory), 255);
  EXPECT_EQ(TextLine(0), "Error! Not enough memory");
}

void LoadSmallBackground() {
  InstallExitHandler();
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  LoadBackground();
}

TEST_F(MachineTest, BackgroundOfAnotherSizeIsRefused) {
  fixture::WritePcx("backgrnd.pcx", 32, 20, Bytes(640, 1));
  EXPECT_EQ(RunProgram(LoadSmallBackground), 255);
  EXPECT_EQ(TextLine(0), "Error! Can't load \"backgrnd.pcx\"");
  EXPECT_EQ(MemAvail(), kHeapBudget);
}

TEST_F(MachineTest, AShortBackgroundOfAnotherSizeIsRunTimeError100) {
  // 128 bytes of zeros: a 1 x 1 picture whose palette cannot be read.
  std::ofstream("backgrnd.pcx", std::ios::binary) << std::string(128, '\0');
  EXPECT_EQ(RunProgram(LoadSmallBackground), 255);
  EXPECT_EQ(TextLine(0).substr(0, 22), "Run-time error 100 at ");
  EXPECT_EQ(MemAvail(), kHeapBudget);
}

}  // namespace
