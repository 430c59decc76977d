// Fuzzes the whole picture load on a file: open, size, palette and run-length pixels, as the
// programs load their art. Each input is checked against a plain model of the format: the
// load either ends the way the model says (the picture refused with code 5, a short file with
// run-time error 100) or gives exactly the model's pixels and palette. A write outside the
// pixel block is AddressSanitizer's to catch; the picture is then drawn clipped at the four
// edges of a frame, which must stay inside the frame too.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "machine/frames.h"
#include "machine/pcx.h"

namespace {

const char* const kName = "fuzz.pcx";

enum class End { Loaded, Refused, ShortFile };

struct Model {
  End Ending = End::Loaded;
  uint16_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  uint8_t Palette[PaletteSize] = {};
};

// The reader's rules, written out again from the format: whole 512-byte blocks from offset
// 128, a run's value taken from just after a block that ends in a run byte, rows longer than
// the picture (the header's bytes per line) losing their extra bytes, decoding stopping as
// soon as the picture is full.
Model Expect(const uint8_t* data, size_t size) {
  Model m;
  auto word = [&](size_t at) { return uint16_t(data[at] | data[at + 1] << 8); };
  if (size < 12) {
    m.Ending = End::ShortFile;
    return m;
  }
  m.Width = uint16_t(word(8) + 1);
  m.Height = uint16_t(word(10) + 1);
  const uint32_t total = uint32_t(m.Width) * m.Height;
  if (total == 0 || total > 0xFFFF) {
    m.Ending = End::Refused;
    return m;
  }
  if (size < PaletteSize) {
    m.Ending = End::ShortFile;
    return m;
  }
  for (size_t i = 0; i < PaletteSize; ++i) m.Palette[i] = data[size - PaletteSize + i] >> 2;
  const uint16_t bytesPerLine = word(66);
  const uint32_t line = bytesPerLine > m.Width ? bytesPerLine : m.Width;
  uint32_t column = 0;
  auto store = [&](uint8_t v) {
    if (column < m.Width) m.Pixels.push_back(v);
    if (++column == line) column = 0;
  };
  size_t position = 128;
  while (m.Pixels.size() < total) {
    if (position + 512 > size) {
      m.Ending = End::ShortFile;
      return m;
    }
    const uint8_t* block = data + position;
    position += 512;
    for (size_t j = 0; j < 512 && m.Pixels.size() < total; ++j) {
      uint8_t b = block[j];
      if (b < 0xC0) {
        store(b);
        continue;
      }
      uint8_t value;
      if (j == 511) {
        if (position + 1 > size) {
          m.Ending = End::ShortFile;
          return m;
        }
        value = data[position++];
      } else {
        value = block[++j];
      }
      for (int k = 0; k < (b & 0x3F) && m.Pixels.size() < total; ++k) store(value);
    }
  }
  return m;
}

uint16_t g_width, g_height;
uint8_t* g_pixels;

void LoadProgram() {
  LoadPcxImage(kName, g_width, g_height, PaletteBuffer, g_pixels);
}

void DrawEverywhere() {
  // Corners, edges and the middle, half outside where that is possible.
  const int16_t xs[] = {int16_t(-int(g_width) + 1), -1, 0, 160, int16_t(320 - g_width / 2), 319,
                        320};
  const int16_t ys[] = {int16_t(-int(g_height) + 1), -1, 0, 100, int16_t(200 - g_height / 2),
                        199, 200};
  for (int16_t x : xs)
    for (int16_t y : ys) DrawSprite(x, y, g_width, g_height, g_pixels, ScreenBuffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::FreshMachine();
  fuzz::WriteInput(kName, data, size);
  Model expected = Expect(data, size);

  // The shared palette and the frame are the program's, as in the game.
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));
  std::memset(PaletteBuffer, 0xEE, PaletteSize);
  g_width = g_height = 0;
  g_pixels = nullptr;
  const uint32_t heapBefore = MemAvail();

  fuzz::Outcome outcome = fuzz::Run(LoadProgram);
  switch (expected.Ending) {
    case End::Refused:
      // FatalExit: a plain halt with code 5 and the message on the text screen.
      ZK_FUZZ_CHECK(outcome.Code == 5 && !outcome.RunTimeError);
      ZK_FUZZ_CHECK(fuzz::TextLine(0) == "Error! Can't load \"fuzz.pcx\"");
      ZK_FUZZ_CHECK(g_pixels == nullptr && MemAvail() == heapBefore);
      break;
    case End::ShortFile:
      ZK_FUZZ_CHECK(outcome.Code == 100 && outcome.RunTimeError);
      break;
    case End::Loaded: {
      ZK_FUZZ_CHECK(outcome.Code == 0 && !outcome.RunTimeError);
      ZK_FUZZ_CHECK(g_width == expected.Width && g_height == expected.Height);
      const uint32_t total = uint32_t(g_width) * g_height;
      ZK_FUZZ_CHECK(expected.Pixels.size() == total);
      ZK_FUZZ_CHECK(std::memcmp(g_pixels, expected.Pixels.data(), total) == 0);
      ZK_FUZZ_CHECK(std::memcmp(PaletteBuffer, expected.Palette, PaletteSize) == 0);
      // Only the pixel block is left allocated; the read buffer is gone.
      ZK_FUZZ_CHECK(MemAvail() == heapBefore - total);
      DrawEverywhere();
      FreeMem(g_pixels, total);
      ZK_FUZZ_CHECK(MemAvail() == heapBefore);
      break;
    }
  }
  ResetHeap();
  PaletteBuffer = nullptr;
  ScreenBuffer = nullptr;
  pc::ResetDosFiles();
  return 0;
}
