// Scaling into the window image, 960x720: a frame of play (a dozen sprites moved) and one of
// the title menu (300 stars moved a pixel, all over the screen), drawn the way the window
// draws them, only the changed blocks of the changed rows (blocks:1), and beside that each
// changed row from its first change to its last (blocks:0); the whole window scaled afresh.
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
  void Mark(int x, int y, int w, bool blocks) {
    host::RowSpan& s = Changed[size_t(y)];
    s.First = s.First < s.End ? std::min<uint16_t>(s.First, uint16_t(x)) : uint16_t(x);
    s.End = std::max<uint16_t>(s.End, uint16_t(x + w));
    if (blocks)
      for (int b = x / 8; b <= (x + w - 1) / 8; b++) s.Blocks |= uint64_t(1) << b;
  }
  // Twelve 16x16 sprites somewhere on the screen, or 300 stars of a pixel each.
  void Move(bool stars, bool blocks) {
    for (host::RowSpan& s : Changed) s = host::RowSpan{};
    for (int k = 0; k < (stars ? 300 : 12); k++) {
      int side = stars ? 1 : 16;
      int x = int(Random() % uint32_t(320 - side)), y = int(Random() % uint32_t(200 - side));
      for (int r = y; r < y + side; r++) {
        for (int c = x; c < x + side; c++) Frame[size_t(r) * 320 + size_t(c)] ^= 0x102030;
        Mark(x, r, side, blocks);
      }
    }
  }
  void Draw(bool whole) {
    Scaler.Draw(Frame.data(), 320, 200, Changed.data(), whole, host::ScaleMode::Sharp,
                reinterpret_cast<uint8_t*>(Window.data()), kW * 4, host::Area{0, 0, kW, kH},
                Rects);
  }
};

void BM_ScaleChanged(benchmark::State& state) {
  Scene scene;
  const bool stars = state.range(0) != 0, blocks = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Move(stars, blocks);
    state.ResumeTiming();
    scene.Draw(false);
    benchmark::DoNotOptimize(scene.Window.data());
  }
}
BENCHMARK(BM_ScaleChanged)->ArgNames({"stars", "blocks"})->ArgsProduct({{0, 1}, {0, 1}});

// Twelve sprites cover at most 12 x 16 x 16 source pixels: their window pixels copied.
void BM_ScaleSpritesMemcpy(benchmark::State& state) {
  const size_t n = size_t(12 * 16 * 16 * 10.8) * 4;
  std::vector<uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleSpritesMemcpy);

void BM_ScaleWhole(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.Draw(true);
    benchmark::DoNotOptimize(scene.Window.data());
  }
}
BENCHMARK(BM_ScaleWhole);

}  // namespace
