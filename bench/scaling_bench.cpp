// Scaling into the window image: a frame of play (a dozen sprites moved) drawn the way the
// window draws it, only the changed blocks of the changed rows, into a 960x720 window, beside
// a memcpy of the window pixels those rows reach and the whole window scaled afresh.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/scaling.h"
#include "host/screen.h"

namespace {

constexpr int kW = 960, kH = 720;

struct Scene {
  std::vector<uint32_t> Frame = std::vector<uint32_t>(320 * 200);
  std::vector<host::RowSpan> Changed = std::vector<host::RowSpan>(200);
  std::vector<uint32_t> Window = std::vector<uint32_t>(size_t(kW) * kH);
  std::vector<host::Area> Rects;
  host::FrameScaler Scaler;
  std::mt19937 Random{5};
  Scene() {
    for (uint32_t& p : Frame) p = Random() & 0xFFFFFF;
    Draw(true);
  }
  // Twelve 16x16 sprites somewhere on the screen, their blocks marked.
  void Move() {
    for (host::RowSpan& s : Changed) s = host::RowSpan{};
    for (int k = 0; k < 12; k++) {
      int x = int(Random() % 38) * 8, y = int(Random() % 184);
      for (int r = y; r < y + 16; r++) {
        for (int c = x; c < x + 16; c++) Frame[size_t(r) * 320 + size_t(c)] ^= 0x102030;
        host::RowSpan& s = Changed[size_t(r)];
        s.First = s.First < s.End ? std::min<uint16_t>(s.First, uint16_t(x)) : uint16_t(x);
        s.End = std::max<uint16_t>(s.End, uint16_t(x + 16));
        s.Blocks |= uint64_t(3) << (x / 8);
      }
    }
  }
  void Draw(bool whole) {
    Scaler.Draw(Frame.data(), 320, 200, Changed.data(), whole, host::ScaleMode::Sharp,
                reinterpret_cast<uint8_t*>(Window.data()), kW * 4, host::Area{0, 0, kW, kH},
                Rects);
  }
};

void BM_ScaleChangedBlocks(benchmark::State& state) {
  Scene scene;
  int64_t pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Move();
    state.ResumeTiming();
    scene.Draw(false);
    benchmark::DoNotOptimize(scene.Window.data());
    for (const host::RowSpan& s : scene.Changed) pixels += __builtin_popcountll(s.Blocks) * 8;
  }
  // Window pixels per changed source pixel: 3 x 3.6.
  state.counters["window_px"] = double(pixels) * 10.8 / double(state.iterations());
}
BENCHMARK(BM_ScaleChangedBlocks);

// Twelve sprites cover at most 12 x 16 x 16 source pixels: their window pixels copied.
void BM_ScaleChangedBlocksMemcpy(benchmark::State& state) {
  const size_t n = size_t(12 * 16 * 16 * 10.8) * 4;
  std::vector<uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleChangedBlocksMemcpy);

void BM_ScaleWhole(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Draw(true);
    benchmark::DoNotOptimize(scene.Window.data());
  }
}
BENCHMARK(BM_ScaleWhole);

}  // namespace
