// The game under a long run of random keys: menus, credits, levels, the help page and pauses
// on the shipped art, for more than ten minutes of machine time over as many runs of the
// program as the keys make (quitting from the menu ends a run; the next one starts afresh).
// Each run must end normally, and the heap must hold exactly the same whenever the menu is
// shown, and in a game exactly the game's pictures plus the nodes its lists hold: nothing a
// game allocates may survive it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/game_scene.h"
#include "core/lists.h"
#include "core/state.h"
#include "game/game.h"
#include "game/menu.h"
#include "headless_run.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "../support/soak_driver.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// In the menu: up and down, Enter to start (or to see the credits, or to quit), Esc rarely.
// In a game: the ship's keys most of all, with long holds, the help page, pause, other keys,
// and Esc rarely (it leaves the level); paused, mostly Pause again. A key on the credits
// screen returns to the menu.
const std::vector<std::vector<soak::KeyChoice>> GameKeys = {
    {{"Up", 30, 100}, {"Down", 30, 100}, {"Return", 25, 100}, {"Escape", 2, 100},
     {"A", 3, 100}},
    {{"Left", 120, 1500}, {"Right", 120, 1500}, {"Left Ctrl", 120, 2000}, {"Up", 12, 100},
     {"Return", 12, 100}, {"Space", 12, 100}, {"F1", 6, 100}, {"Pause", 6, 100},
     {"Escape", 1, 100}, {"A", 8, 100}, {"Right Ctrl", 8, 300}},
    {{"Pause", 10, 100}, {"Left", 3, 500}, {"F1", 1, 100}, {"Escape", 1, 100}},
};

// Three easy levels: two slow enemies above the ship's start, which hardly ever fire.
void WriteEasyLevels(GameFolder& folder) {
  for (uint16_t n = 1; n <= 3; ++n) {
    Level level;
    level.RandomShoot = 65535;
    level.EnemyXOffset = 0.3;
    level.EnemyYOffset = 0;
    for (int i = 0; i < 2; ++i) level.Enemies.push_back({130.0 + 30 * i, 30.0 + 10 * n});
    folder.WriteLevel(n, level);
  }
}

TEST(GameSoak, RandomKeysForTenMinutesOfMachineTimeLeaveNothingBehind) {
  // Runs take turns in two folders: the shipped pictures and levels, and the fixture pictures
  // with easy levels that random play gets through to the end of the game.
  GameFolder shipped, easy;
  if (!soak::CopyShippedArt(shipped.Path(), true))
    GTEST_SKIP() << "the shipped art is not built (zk_assets)";
  WriteEasyLevels(easy);
  const fs::path before = fs::current_path();

  const int64_t wanted = soak::Minutes() * soak::kMinute + soak::kMinute / 2;
  soak::Totals t;
  int games = 0;
  int64_t inGames = 0, paused = 0, last = 0;
  uint16_t furthestLevel = 0;
  int gamesOver = 0, congratulations = 0;
  uint8_t lastState = PlayRunning;
  uint32_t menuBaselines[2] = {}, gameBaselines[2] = {};
  uint32_t* menuBaseline = nullptr;
  uint32_t* gameBaseline = nullptr;
  std::string firstMismatch;
  bool inGame = false;
  auto prepare = [&](soak::RandomKeys& keys) {
    const int turn = t.Runs % 2;
    fs::current_path(turn == 0 ? shipped.Path() : easy.Path());
    menuBaseline = &menuBaselines[turn];
    gameBaseline = &gameBaselines[turn];
    keys.Mode = [] { return StarTable != nullptr ? size_t(0) : Paused ? size_t(2) : size_t(1); };
    last = 0;
    keys.Observe = [&](int64_t now) {
      if (inGame) inGames += now - last;
      if (inGame && Paused) paused += now - last;
      last = now;
      if (inGame && LevelNumber > furthestLevel) furthestLevel = LevelNumber;
      if (PlayState != lastState && PlayState == PlayGameOver) ++gamesOver;
      if (PlayState != lastState && PlayState == PlayAllDone) ++congratulations;
      lastState = PlayState;
      if (!firstMismatch.empty()) return;
      auto mismatch = [&](const char* where, uint32_t seen, uint32_t baseline) {
        firstMismatch = std::string(where) + " at " + std::to_string(now / soak::kMs) +
                        " ms of run " + std::to_string(t.Runs) + ": " + std::to_string(seen) +
                        " free, " + std::to_string(baseline) + " before";
      };
      if (StarTable != nullptr) {  // the menu
        if (inGame) ++games;
        inGame = false;
        if (*menuBaseline == 0) *menuBaseline = MemAvail();
        if (MemAvail() != *menuBaseline) mismatch("menu", MemAvail(), *menuBaseline);
      } else if (BackgroundImage != nullptr) {  // a game: its pictures and its lists
        inGame = true;
        const uint32_t seen = MemAvail() + scene::ListBytes();
        if (*gameBaseline == 0) *gameBaseline = seen;
        if (seen != *gameBaseline) mismatch("game", seen, *gameBaseline);
      }
    };
  };
  auto ended = [&](int code, const soak::RandomKeys& keys, uint32_t seed, int run) {
    if (inGame) ++games;
    inGame = false;
    // The menu keeps its pictures to the end of the process when it is left with Esc.
    FreeMenuImages();
    ASSERT_EQ(code, 0) << "run " << run << " (seed " << seed << ") ended with " << code
                       << " after " << keys.Now() / soak::kMs << " ms";
    ASSERT_TRUE(firstMismatch.empty()) << firstMismatch;
  };
  ASSERT_NO_FATAL_FAILURE(soak::SoakInProcess(ZkGameMain, 1999, GameKeys, wanted, prepare, ended, t));
  fs::current_path(before);
  EXPECT_GE(t.Time, soak::Minutes() * soak::kMinute);
  EXPECT_GE(games, soak::Minutes() / 2) << "the keys hardly ever started a game";
  EXPECT_GT(inGames, t.Time / 2) << "the keys kept the game in its menu";
  EXPECT_GT(congratulations, 0) << "no game got through every level";
  std::printf("soak: %d runs, %d games (%d lost, %d through every level), %lld s of machine "
              "time, %lld s of it in games (%lld s paused), level %u reached\n",
              t.Runs, games, gamesOver, congratulations,
              static_cast<long long>(t.Time / 1000 / soak::kMs),
              static_cast<long long>(inGames / 1000 / soak::kMs),
              static_cast<long long>(paused / 1000 / soak::kMs), unsigned(furthestLevel));
}

// The built program, through the headless host, on scripts of random keys from the menu's
// and the game's keys together, until ten minutes of machine time are used up over its runs.
// Each run ends by a quit from the menu or with its script, and without a sanitizer report.
TEST(GameSoak, BuiltGameOnRandomScriptsForTenMinutes) {
  // Fixture pictures and the easy levels, so that random play gets through levels too.
  GameFolder folder;
  WriteEasyLevels(folder);
  const std::vector<soak::KeyChoice> keys = {
      {"Left", 30, 1500}, {"Right", 30, 1500}, {"Left Ctrl", 30, 2000}, {"Up", 6, 100},
      {"Down", 5, 100},   {"Return", 10, 100}, {"F1", 2, 100},          {"Pause", 2, 100},
      {"Escape", 1, 100}, {"A", 2, 100},       {"Space", 2, 100}};
  soak::Totals t;
  int quits = 0;
  auto ended = [&](int status, uint32_t seed, int run) {
    ASSERT_EQ(status, 0) << "run " << run << " (seed " << seed << "): " << folder.Output()
                         << folder.Errors();
    EXPECT_NE(folder.Output().find("Zarvo Krenith v2.0"), std::string::npos) << folder.Output();
    ++quits;
  };
  ASSERT_NO_FATAL_FAILURE(soak::SoakBuilt(folder, 7, keys, ended, t));
  std::printf("soak: %d runs of the built game (%d quit from the menu), %lld s covered\n", t.Runs,
              quits, static_cast<long long>(t.Time / 1000));
}

}  // namespace
}  // namespace gametest
