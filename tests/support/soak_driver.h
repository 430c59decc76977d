// The one driver of the long random-key runs, for the game and the editor alike: in this
// process, the program run again and again on a fresh machine and game core with RandomKeys,
// the heap empty before and after every run and no file left open; and the built program
// through the headless host on RandomScript, run after run until the machine time is covered.
// Each test says what its program's state means (the key set, what to watch) and how a run
// may end; the driver keeps the count and the common checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fresh_core.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "random_keys.h"

namespace soak {

// Copies the built art's levels (and with `pictures` its .pcx files too) into `folder`;
// false when the art is not built.
inline bool CopyShippedArt(const std::filesystem::path& folder, bool pictures) {
  namespace fs = std::filesystem;
  const fs::path art = fs::path(ZK_BUILD_DIR) / "assets";
  if (!fs::exists(art / "zklevel.1")) return false;
  for (const auto& entry : fs::directory_iterator(art)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("zklevel.", 0) == 0 || (pictures && entry.path().extension() == ".pcx"))
      fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing);
  }
  return true;
}

struct Totals {
  int Runs = 0;
  int64_t Time = 0;  // machine time (in process) or milliseconds covered (built program)
};

// Runs `program` in this process, one seed a run from firstSeed (shifted by ZK_SOAK_SEED),
// until `wanted` machine time is used up. Before each run `prepare(keys)` gives the keys their
// mode and observer and sets up what the run needs; the machine and the game core are then
// reset, the clock set from the seed, and the program run. `ended(code, keys, seed, run)`
// judges how run number `run` ended (and frees what a program keeps to the end of the
// process). A fatal failure, there or in the checks here, ends the soak: call it inside
// ASSERT_NO_FATAL_FAILURE.
inline void SoakInProcess(
    void (*program)(), uint32_t firstSeed, const std::vector<std::vector<KeyChoice>>& sets,
    int64_t wanted, const std::function<void(RandomKeys& keys)>& prepare,
    const std::function<void(int code, const RandomKeys& keys, uint32_t seed, int run)>& ended,
    Totals& t) {
  ResetHeap();
  for (uint32_t seed = firstSeed + SeedShift(); t.Time < wanted; ++seed) {
    ASSERT_EQ(MemAvail(), kHeapBudget) << "run " << t.Runs << " started on a used heap";
    RandomKeys keys(seed, sets, wanted - t.Time);
    prepare(keys);
    pc::ResetMachine();
    machinetest::FreshGameCore();
    pc::AttachHost(&keys);
    pc::SetStartTimeOfDay(uint32_t(seed) * 97 % 8640000);
    const int code = RunProgram(program);
    pc::AttachHost(nullptr);
    ++t.Runs;
    t.Time += keys.Now();
    ended(code, keys, seed, t.Runs);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(MemAvail(), kHeapBudget) << "run " << t.Runs << " left blocks on the heap";
    ASSERT_EQ(pc::DosOpenFileCount(), 0);
  }
}

// Runs the built program through `folder.Run(script)` on RandomScript, one seed a run from
// firstSeed (shifted by ZK_SOAK_SEED), until Minutes() of machine time are covered: a run
// its script ended (status 124) covers its whole length, any other the marks it left.
// `ended(status, seed, run)` judges a run that ended by itself. A sanitizer report, a fatal
// failure there or runs too short to cover the time end the soak: call it inside
// ASSERT_NO_FATAL_FAILURE.
template <class Folder>
void SoakBuilt(Folder& folder, uint32_t firstSeed, const std::vector<KeyChoice>& keys,
               const std::function<void(int status, uint32_t seed, int run)>& ended, Totals& t) {
  const int64_t markMs = 5000, wantedMs = Minutes() * 60000;
  for (uint32_t seed = firstSeed + SeedShift(); t.Time < wantedMs; ++seed) {
    ClearMarks(folder.Path());
    const int64_t length = wantedMs - t.Time + markMs;
    const int status = folder.Run(RandomScript(seed, keys, length, markMs));
    ++t.Runs;
    ASSERT_FALSE(SanitizerReported(folder.Errors())) << folder.Errors();
    if (status == 124) {
      t.Time += length;
      continue;
    }
    ended(status, seed, t.Runs);
    if (::testing::Test::HasFatalFailure()) return;
    t.Time += CountMarks(folder.Path()) * markMs;
    ASSERT_LT(t.Runs, 40 * Minutes()) << "the runs end too soon to cover the time";
  }
}

}  // namespace soak
