// The benchmarks' shared set-up of fixture.h.
#include "fixture.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "../tests/support/fresh_core.h"
#include "../tests/support/fresh_machine.h"
#include "core/lists.h"
#include "core/state.h"
#include "machine/pcx.h"
#include "machine/runtime.h"

namespace zkbench {
namespace {

// Steps the caller's seed in place and returns its upper 24 bits. The lowest bits of such a
// generator repeat after a few steps, and the callers take small remainders that would show it.
uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

void MakeSprite(Sprite& sprite, uint16_t width, uint16_t height, uint32_t seed) {
  sprite.Width = width;
  sprite.Height = height;
  // Widened first, because two 16-bit sizes would multiply as int and could overflow.
  sprite.Pixels = static_cast<uint8_t*>(GetMem(uint32_t(width) * height));
  std::vector<uint8_t> pixels = SpritePixels(width, height, seed);
  std::memcpy(sprite.Pixels, pixels.data(), pixels.size());
}

}  // namespace

std::vector<uint8_t> SpritePixels(uint16_t width, uint16_t height, uint32_t seed) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (uint8_t& p : pixels) {
    uint32_t r = Next(seed);
    // Opaque pixels stay within 1 to 255, so only the first branch yields the transparent 0: r = 8
    // gives 0, r = 254 gives 255.
    p = r % 4 == 0 ? 0 : uint8_t(1 + r % 255);
  }
  return pixels;
}

// The machine is reset before anything is allocated, since the buffers and sprites below must come
// from the new heap.
void FreshGame() {
  machinetest::FreshMachine();
  machinetest::ForgetImages();  // the heap was reset under them
  machinetest::FreshGameCore();
  FreeObjectsProc = ClearObjectLists;  // as the game's set-up installs it
  SetVideoMode(0x13);

  ScreenBuffer = static_cast<uint8_t*>(GetMem(FrameSize));
  BackgroundImage = static_cast<uint8_t*>(GetMem(FrameSize));
  PaletteBuffer = static_cast<uint8_t*>(GetMem(PaletteSize));
  uint32_t seed = 7;
  for (uint32_t i = 0; i < FrameSize; ++i) BackgroundImage[i] = uint8_t(Next(seed) % 16 == 0 ? 15 : 1);
  // Components stay within 0 to 63, the range of the VGA DAC.
  for (uint32_t i = 0; i < PaletteSize; ++i) PaletteBuffer[i] = uint8_t(i % 64);
  // The sizes of the shipped pictures.
  MakeSprite(FontSprite, 8, 8 * 48, 1);
  MakeSprite(EnemySprite, 16, 12, 2);
  MakeSprite(EnemyBulletSprite, 4, 6, 3);
  MakeSprite(PlayerSprite, 20, 14, 4);
  MakeSprite(PlayerBulletSprite, 2, 6, 5);
  MakeSprite(ExplosionSprite, 20, 160, 6);

  GameSettings = DefaultGameSettings();
  LevelSettings = DefaultLevelSettings();
  Lives = 3;
  LevelNumber = 1;
  PlayState = PlayRunning;
  LastKey = 0x81;  // nothing held
  EnemyDirX = EnemyDirY = 1;
  PlayerX = 150;
  PlayerY = 180;
  RandSeed = 12345;
}

void FreeGame() { FreeAllImages(); }

void BuildScene(int enemies, int enemyShots, int playerShots, int explosions) {
  // A fixed local seed restarts the same number sequence on each call, so runs stay comparable.
  uint32_t seed = 99;
  for (int i = 0; i < enemies; ++i)
    CreateObject(Real(Next(seed) % 140), Real(Next(seed) % 40), Enemies);
  for (int i = 0; i < enemyShots; ++i)
    CreateObject(Real(Next(seed) % 300), Real(50 + Next(seed) % 140), EnemyBullets);
  for (int i = 0; i < playerShots; ++i)
    CreateObject(Real(140 + Next(seed) % 40), Real(60 + Next(seed) % 110), PlayerBullets);
  for (int i = 0; i < explosions; ++i) {
    // The frame counter is then set through the list's head, so it must follow its own creation
    // directly; i % 8 spreads the phases, the ninth starting at 0 again.
    CreateExplosion(Real(Next(seed) % 300), Real(Next(seed) % 180));
    *Explosions->FrameCounter = Real(i % 8);
  }
}

std::vector<uint8_t> EncodePcx(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                               const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> out(128, 0);
  // Rows are stored with an even length: width 5 gives 6, and the extra byte is padded with 0.
  const uint16_t bytesPerLine = uint16_t(width + (width & 1));
  auto word = [&](size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
  };
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  // The header holds the last column and row, not the size: 320 is written as 319.
  word(8, uint16_t(width - 1));
  word(10, uint16_t(height - 1));
  word(12, 320), word(14, 200);
  out[65] = 1;
  word(66, bytesPerLine);
  word(68, 1);
  for (uint16_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(&pixels[size_t(y) * width], &pixels[size_t(y) * width] + width);
    row.resize(bytesPerLine, 0);
    for (size_t x = 0; x < row.size();) {
      size_t n = 1;
      while (x + n < row.size() && row[x + n] == row[x] && n < 63) ++n;
      // A count byte carries its length in the low six bits, hence the limit of 63. Three bytes of
      // 200 become C3 C8; a single 200 still needs C1 C8, or it would read as a count itself.
      if (n > 1 || row[x] >= 0xC0) out.push_back(uint8_t(0xC0 | n));
      out.push_back(row[x]);
      x += n;
    }
  }
  out.push_back(12);
  // The palette goes last because readers find it by counting back from the end of the file.
  for (uint8_t c : palette) out.push_back(c);
  return out;
}

void ScratchFolder::Write(const char* name, const std::vector<uint8_t>& bytes) const {
  FILE* f = std::fopen((Path() / name).c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write a fixture file");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace zkbench
