// What a script costs: how fast it is read, and the memory it takes beyond its own text while
// it is checked whole and then read command by command as a player reads it. The figures are
// ratios to the script's size (the floor: the text itself is kept), and bytes per command.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/script.h"

namespace {

// The heap in use, large blocks included. Small freed blocks kept for reuse count as in use,
// which can only overstate a peak; the scripts here are large enough for that not to matter.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Checks the script whole, then reads every command; the heap in use is sampled as it goes.
void Measure(benchmark::State& state, const std::string& text) {
  size_t commands = 0, peak = 0, start = 0;
  for (auto _ : state) {
    start = HeapInUse();
    peak = start;
    host::Script script = host::ParseScript(text);
    peak = std::max(peak, HeapInUse());
    host::ScriptReader reader(script.Text);
    commands = 0;
    while (std::optional<host::ScriptCommand> c = reader.Next()) {
      benchmark::DoNotOptimize(c->Usage);
      if (++commands % 1024 == 0) peak = std::max(peak, HeapInUse());
    }
    peak = std::max(peak, HeapInUse());
  }
  const double size = double(text.size()), above = double(peak - start) - size;
  state.counters["script_bytes"] = size;
  state.counters["commands"] = double(commands);
  state.counters["peak_to_size"] = double(peak - start) / size;
  state.counters["bytes_per_command"] = std::max(0.0, above) / double(commands);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(commands));
}

// One `type` line of many characters: each is a tap, with Shift around the capitals.
void BM_ReadLongTypeLine(benchmark::State& state) {
  std::string text = "type ";
  for (int64_t i = 0; i < state.range(0); ++i) text += char('a' + i % 26 - (i % 7 == 0 ? 32 : 0));
  Measure(state, text);
}
BENCHMARK(BM_ReadLongTypeLine)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Many short lines: `tap A` is four commands in six bytes.
void BM_ReadManyTaps(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += "tap A\n";
  Measure(state, text);
}
BENCHMARK(BM_ReadManyTaps)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
