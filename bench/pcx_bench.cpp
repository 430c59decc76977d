// Decoding a 320x200 PCX picture as the programs load their art: opened, sized, allocated,
// its palette read and its pixels decoded through 512-byte reads. Beside it the same file
// only read, and a memcpy of the picture's bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "fixture.h"
#include "machine/hardware.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

namespace {

// range(0): 0 a background of long runs with scattered stars, 1 noise (no runs at all, and
// every value from C0h up escaped: the largest file a picture can make).
std::vector<uint8_t> Picture(int kind) {
  std::vector<uint8_t> pixels(FrameSize);
  uint32_t seed = 5;
  for (uint32_t i = 0; i < FrameSize; ++i) {
    seed = seed * 1664525u + 1013904223u;
    uint8_t r = uint8_t(seed >> 24);
    pixels[i] = kind == 1 ? r : (r < 8 ? uint8_t(200 + r) : uint8_t(16 + i / 320 / 25));
  }
  return pixels;
}

std::vector<uint8_t> Palette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 768; ++i) p[i] = uint8_t(i);
  return p;
}

void BM_DecodePcx(benchmark::State& state) {
  zkbench::FreshGame();
  zkbench::ScratchFolder folder;
  std::vector<uint8_t> file = zkbench::EncodePcx(320, 200, Picture(int(state.range(0))), Palette());
  folder.Write("picture.pcx", file);
  for (auto _ : state) {
    uint16_t width, height;
    uint8_t* pixels = nullptr;
    LoadPcxImage("picture.pcx", width, height, PaletteBuffer, pixels);
    benchmark::DoNotOptimize(pixels);
    FreeMem(pixels, uint32_t(width) * height);
  }
  state.counters["file_bytes"] = double(file.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * FrameSize);
  zkbench::FreeGame();
}
BENCHMARK(BM_DecodePcx)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same file opened and read whole in the same 512-byte reads, nothing decoded.
void BM_ReadPcxFile(benchmark::State& state) {
  zkbench::FreshGame();
  zkbench::ScratchFolder folder;
  std::vector<uint8_t> file = zkbench::EncodePcx(320, 200, Picture(int(state.range(0))), Palette());
  folder.Write("picture.pcx", file);
  std::vector<uint8_t> buffer(512);
  for (auto _ : state) {
    File f;
    OpenForReading(f, "picture.pcx");
    int32_t left = FileSize(f);
    while (left > 0) {
      uint16_t n = uint16_t(left < 512 ? left : 512);
      BlockRead(f, buffer.data(), n);
      left -= n;
    }
    Close(f);
    benchmark::DoNotOptimize(buffer.data());
  }
  zkbench::FreeGame();
}
BENCHMARK(BM_ReadPcxFile)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
