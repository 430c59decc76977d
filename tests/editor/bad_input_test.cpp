// The editing screen with a level file the editor did not write: an enemy whose position lies
// beyond the 32-bit range is shown on the status line at the nearest 32-bit value and left out
// of the picture, and the editor goes on instead of ending with a run-time error.
#include <gtest/gtest.h>

#include <vector>

#include "core/lists.h"
#include "core/state.h"
#include "editor/editor.h"
#include "editor/screens.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/pc.h"

namespace {

std::vector<uint8_t> g_screen, g_font, g_enemy;

void DrawProgram() { DrawEditorScreen(); }

struct FarCase {
  const char* Name;
  Real X, Y;
  const char* Status;
};

class FarEnemy : public ::testing::TestWithParam<FarCase> {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(nullptr);
    ResetHeap();
    ExitProc = nullptr;
    g_screen.assign(FrameSize, 0);
    g_font.assign(8 * 8 * 48, 1);
    g_enemy.assign(16 * 16, 60);
    ScreenBuffer = g_screen.data();
    FontSprite = Sprite{8, 8 * 48, g_font.data()};
    EnemySprite = Sprite{16, 16, g_enemy.data()};
    Enemies = nullptr;
  }
  void TearDown() override {
    Enemies = nullptr;
    SelectedEnemy = nullptr;
    ScreenBuffer = nullptr;
    FontSprite = EnemySprite = Sprite{};
    ResetHeap();
  }
};

TEST_P(FarEnemy, IsShownAtTheNearest32BitValueAndTheEditorGoesOn) {
  CreateObject(100, 50, Enemies);                   // one on the screen
  CreateObject(GetParam().X, GetParam().Y, Enemies);  // and the far one, selected
  SelectedEnemy = Enemies;
  EXPECT_EQ(RunProgram(DrawProgram), 0);
  EXPECT_FALSE(ErrorAddr.Set);
  EXPECT_EQ(PositionText(), GetParam().Status);
  EXPECT_EQ(g_screen[50 * 320 + 100], 60) << "the enemy on the screen is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FarEnemy,
    ::testing::Values(FarCase{"FarRight", 1e12, 20, "X:2147483647 Y:20"},
                      FarCase{"FarAbove", 10, -3e9, "X:10 Y:-2147483648"},
                      FarCase{"JustBeyond", 2147483648.0, 2147483648.0,
                              "X:2147483647 Y:2147483647"}),
    [](const ::testing::TestParamInfo<FarCase>& param) { return std::string(param.param.Name); });

}  // namespace
