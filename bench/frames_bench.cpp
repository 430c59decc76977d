// Drawing: whole-frame copies and fills, sprites clipped and unclipped, and a full game frame
// from the background to the host's pixels. Each sits beside a plain memcpy of the same
// bytes measured in the same run, so the report reads as ratios on a busy machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/gameloop.h"
#include "core/lists.h"
#include "core/state.h"
#include "fixture.h"
#include "host/screen.h"
#include "machine/pcx.h"

namespace {

// The baseline: memcpy of `range(0)` bytes between two buffers that stay in cache.
void BM_Memcpy(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  std::vector<uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
// One frame; a game frame writes its 64000 indices twice and 64000 host pixels of 4 bytes.
BENCHMARK(BM_Memcpy)->Arg(FrameSize)->Arg(2 * FrameSize + 4 * FrameSize);

void BM_CopyFrame(benchmark::State& state) {
  zkbench::FreshGame();
  for (auto _ : state) {
    CopyFrame(BackgroundImage, ScreenBuffer);
    benchmark::DoNotOptimize(ScreenBuffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FrameSize);
  zkbench::FreeGame();
}
BENCHMARK(BM_CopyFrame);

void BM_FillFrame(benchmark::State& state) {
  zkbench::FreshGame();
  uint8_t colour = 0;
  for (auto _ : state) {
    FillFrame(colour++, ScreenBuffer);
    benchmark::DoNotOptimize(ScreenBuffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FrameSize);
  zkbench::FreeGame();
}
BENCHMARK(BM_FillFrame);

// Sprites, counted per pixel of the sprite that lands in the frame. Arguments: side, and
// 1 when the sprite hangs over the top-left corner (a quarter of it shows).
void BM_DrawSprite(benchmark::State& state) {
  zkbench::FreshGame();
  const uint16_t side = uint16_t(state.range(0));
  const bool clipped = state.range(1) != 0;
  std::vector<uint8_t> pixels = zkbench::SpritePixels(side, side, 11);
  const int16_t at = clipped ? int16_t(-side / 2) : 100;
  const int64_t shown = clipped ? int64_t(side - side / 2) * (side - side / 2) : int64_t(side) * side;
  for (auto _ : state) {
    DrawSprite(at, at, side, side, pixels.data(), ScreenBuffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * shown);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      double(state.iterations()) * double(shown), benchmark::Counter::kIsRate |
                                                      benchmark::Counter::kInvert);
  zkbench::FreeGame();
}
BENCHMARK(BM_DrawSprite)
    ->ArgNames({"side", "clipped"})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Args({64, 0})
    ->Args({64, 1});

// The baseline for sprites: the same rows copied whole with memcpy, transparency ignored.
void BM_SpriteRowsMemcpy(benchmark::State& state) {
  zkbench::FreshGame();
  const uint16_t side = uint16_t(state.range(0));
  std::vector<uint8_t> pixels = zkbench::SpritePixels(side, side, 11);
  for (auto _ : state) {
    for (uint16_t r = 0; r < side; ++r)
      std::memcpy(ScreenBuffer + (100 + r) * FrameWidth + 100, &pixels[size_t(r) * side], side);
    benchmark::ClobberMemory();
  }
  const int64_t shown = int64_t(side) * side;
  state.SetItemsProcessed(int64_t(state.iterations()) * shown);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      double(state.iterations()) * double(shown), benchmark::Counter::kIsRate |
                                                      benchmark::Counter::kInvert);
  zkbench::FreeGame();
}
BENCHMARK(BM_SpriteRowsMemcpy)->ArgName("side")->Arg(16)->Arg(64);

// Every object of the scene one pixel across, to the right and back in turn: each frame
// differs from the one before wherever a sprite stands, as in play.
void MoveScene(int step) {
  for (ObjectList list : {PlayerBullets, Enemies, EnemyBullets, Explosions})
    for (GameObject* node = list; node != nullptr; node = node->Next) node->X += step;
  PlayerX += step;
}

// A full game frame: background, status line, 50 sprites (the ship, 4 of its shots,
// 30 enemies, 12 of their shots, 3 explosions), the copy to video memory with its frame
// point, and the conversion through the DAC into the window's 32-bit pixels as the window
// does it, of what changed since the frame before.
void BM_GameFrame(benchmark::State& state) {
  zkbench::FreshGame();
  zkbench::BuildScene(30, 12, 4, 3);
  std::vector<uint32_t> host(FrameSize);
  host::RowSpan rows[200];
  host::Mode13Converter converter;
  int step = 1;
  for (auto _ : state) {
    MoveScene(step);
    step = -step;
    DrawGameFrame();
    CopyFrame(ScreenBuffer, VisibleScreen);
    converter.Convert(host.data(), rows);
    benchmark::DoNotOptimize(host.data());
    benchmark::ClobberMemory();
  }
  zkbench::FreeGame();
}
BENCHMARK(BM_GameFrame);

// The parts of it: drawing alone, and the conversion alone.
void BM_GameFrameDrawOnly(benchmark::State& state) {
  zkbench::FreshGame();
  zkbench::BuildScene(30, 12, 4, 3);
  for (auto _ : state) {
    DrawGameFrame();
    benchmark::ClobberMemory();
  }
  zkbench::FreeGame();
}
BENCHMARK(BM_GameFrameDrawOnly);

// The whole picture through the DAC, as after a change of colours or on the first frame.
void BM_DacToHostPixels(benchmark::State& state) {
  zkbench::FreshGame();
  CopyFrame(BackgroundImage, VisibleScreen);
  std::vector<uint32_t> host(FrameSize);
  for (auto _ : state) {
    host::RenderMode13Xrgb(host.data());
    benchmark::DoNotOptimize(host.data());
    benchmark::ClobberMemory();
  }
  zkbench::FreeGame();
}
BENCHMARK(BM_DacToHostPixels);

}  // namespace
