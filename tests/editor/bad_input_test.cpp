// The editor with what nothing checks: an enemy of a level file (not written by the editor)
// whose position lies beyond the 32-bit range is shown on the status line at the nearest
// 32-bit value and left out of the picture, and the editor goes on instead of ending with a
// run-time error; copies made with Ins until the heap is full end it with the heap overflow.
#include <gtest/gtest.h>

#include <vector>

#include "core/lists.h"
#include "core/state.h"
#include "editor/edit_state.h"
#include "editor/editor.h"
#include "editor/screens.h"
#include "machine/font.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/pc.h"
#include "host/keys.h"
#include "../support/fresh_machine.h"
#include "../support/pcx_writer.h"
#include "../support/scratch_folder.h"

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

// Remembers how much of the heap is free once the editor has loaded its pictures.
class HeapWatch : public machinetest::KeyHost {
 public:
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    if (ExplosionSprite.Pixels != nullptr && FreeAfterStart == 0) FreeAfterStart = MemAvail();
    int enemies = 0;
    for (GameObject* e = Enemies; e != nullptr; e = e->Next) ++enemies;
    if (enemies > MostEnemies) MostEnemies = enemies;
    return KeyHost::Wait(now, until);
  }
  uint32_t FreeAfterStart = 0;
  int MostEnemies = 0;
};

// Every copy is a node of the heap, so Ins pressed often enough fills it: the editor then ends
// with run-time error 203, as any program of the period did when its heap ran out.
TEST(EditorInsert, CopiesUntilTheHeapIsFullThenEndsWithRunTimeError203) {
  testsupport::ScratchFolder folder("zk_edit_heap", testsupport::ScratchFolder::Enter::Yes);
  auto solid = [](uint16_t w, uint16_t h) { return std::vector<uint8_t>(size_t(w) * h, 5); };
  fixture::WritePcx("font.pcx", 8, 8 * 48, solid(8, 8 * 48));
  fixture::WritePcx("backgrnd.pcx", 320, 200, solid(320, 200));
  fixture::WritePcx("enemy.pcx", 16, 16, solid(16, 16));
  fixture::WritePcx("ebullet.pcx", 2, 4, solid(2, 4));
  fixture::WritePcx("player.pcx", 16, 16, solid(16, 16));
  fixture::WritePcx("pbullet.pcx", 2, 4, solid(2, 4));
  fixture::WritePcx("explode.pcx", 8, 64, solid(8, 64));
  const uint16_t insert = *host::KeyUsage("Insert"), escape = *host::KeyUsage("Escape"),
                 n = *host::KeyUsage("N");

  // How much is free with the pictures and the new level's one enemy: nothing changed, Esc
  // quits at once.
  machinetest::FreshMachine();
  HeapWatch first;
  first.Tap(100 * machinetest::kMs, escape);
  pc::AttachHost(&first);
  EXPECT_EQ(RunProgram(RunEditor), 0);
  pc::AttachHost(nullptr);
  ASSERT_GT(first.FreeAfterStart, 0u);

  // Again with little room left: enough for the 512-byte read buffer of the picture loader,
  // and so for a dozen copies; one more Ins overflows the heap.
  const uint32_t room = 512 + 10;
  const int copies = int(room / sizeof(GameObject));
  machinetest::FreshMachine();
  GetMem(first.FreeAfterStart - room);  // what a longer session would have used
  HeapWatch second;
  for (int i = 0; i <= copies; ++i) second.Tap((100 + 100 * i) * machinetest::kMs, insert);
  second.Tap((200 + 100 * copies) * machinetest::kMs, escape);
  second.Tap((400 + 100 * copies) * machinetest::kMs, n);
  pc::AttachHost(&second);
  EXPECT_EQ(RunProgram(RunEditor), 255);
  pc::AttachHost(nullptr);
  EXPECT_EQ(second.MostEnemies, 1 + copies);
  EXPECT_EQ(machinetest::TextLine(0).rfind("Run-time error 203 at ", 0), 0u)
      << machinetest::TextLine(0);
  SelectedEnemy = nullptr;
  ResetHeap();
}

}  // namespace
