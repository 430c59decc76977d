// A script's `type` line of many characters: how fast it is parsed, and what it holds in
// memory per character once parsed (the commands and keystrokes it keeps; the player spells
// the keys out one keystroke at a time as it plays).
#include <benchmark/benchmark.h>

#include <string>

#include "host/script/script.h"

namespace {

void BM_ParseLongTypeLine(benchmark::State& state) {
  const size_t characters = size_t(state.range(0));
  std::string text = "type ";
  for (size_t i = 0; i < characters; ++i) text += char('a' + i % 26 - (i % 7 == 0 ? 32 : 0));
  size_t held = 0;
  for (auto _ : state) {
    host::Script script = host::ParseScript(text);
    held = script.Commands.capacity() * sizeof(host::ScriptCommand) +
           script.Typed.capacity() * sizeof(host::TypedStroke);
    benchmark::DoNotOptimize(script);
  }
  state.counters["bytes_per_character"] = double(held) / double(characters);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters));
}
BENCHMARK(BM_ParseLongTypeLine)->Arg(1000)->Arg(1000000);

}  // namespace
