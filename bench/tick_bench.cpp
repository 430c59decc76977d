// One timer tick of a level with many enemies and their shots in the air, against the time a
// tick may take at 127 ticks a second. The scene is played for a while before it is timed, so
// the shots fired and the shots gone balance and every enemy keeps about one shot in the air.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/lists.h"
#include "core/state.h"
#include "core/tick.h"
#include "fixture.h"
#include "machine/runtime.h"

namespace {

constexpr double kTickBudgetNs = 1e9 / 127;
// Bytes of one node of an object list, as the heap counts it.
constexpr uint32_t kNodeBytes = sizeof(GameObject);

int CountList(GameObject* node) {
  int n = 0;
  for (; node != nullptr; node = node->Next) ++n;
  return n;
}

// `enemies`, each with a shot of its own to start with; 0 means as many as the heap holds with
// room to spare for the shots a busy tick adds.
void RunTicks(benchmark::State& state, int enemies) {
  zkbench::FreshGame();
  if (enemies == 0) enemies = int(MaxAvail() / kNodeBytes * 4 / 10);
  zkbench::BuildScene(enemies, enemies, 0, 0);
  // A shot lives about 160 ticks from an enemy's row to the bottom at one pixel a tick: firing
  // with a chance of 1 in 160 keeps one shot per enemy. The ship sits below the screen, so
  // the scene plays on without losses.
  RandomShoot = 160;
  PlayerY = 250;
  EnemyYOffset = 0;  // the formation sweeps at its rows, so the shots keep their lifetime
  for (int i = 0; i < 400; ++i) RunTickSteps();

  int64_t shots = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    RunTickSteps();
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() -
                                                             start).count();
  shots = CountList(EnemyBullets);
  state.counters["enemies"] = CountList(Enemies);
  state.counters["shots"] = double(shots);
  state.counters["pct_of_tick"] = 100.0 * ns / double(state.iterations()) / kTickBudgetNs;
  zkbench::FreeGame();
}
void BM_Tick(benchmark::State& state) { RunTicks(state, int(state.range(0))); }
BENCHMARK(BM_Tick)->ArgName("enemies")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 10 000 enemies with their shots need 800 000 bytes of nodes, twice the machine's heap; a
// level of that many ends with the heap error while it loads. This is the largest scene that
// fits instead.
void BM_TickHeapFull(benchmark::State& state) { RunTicks(state, 0); }
BENCHMARK(BM_TickHeapFull)->Unit(benchmark::kMicrosecond);

}  // namespace
