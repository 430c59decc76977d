// Shared set-up of the benchmarks: a fresh machine in mode 13h with its heap, pictures made
// here (no art files needed), the scene of a level built straight into the object lists, a
// PCX writer and a scratch folder. Every benchmark measures code of the programs unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "../tests/support/scratch_folder.h"

namespace zkbench {

// Power-on machine, empty heap, mode 13h, and ScreenBuffer, BackgroundImage, PaletteBuffer and
// every game sprite allocated from the heap in the shipped pictures' sizes (font 8x8 cells).
void FreshGame();
// Releases everything FreshGame and the scenes allocated.
void FreeGame();

// Palette indices with about a quarter of the pixels transparent (0), as drawn sprites have.
std::vector<uint8_t> SpritePixels(uint16_t width, uint16_t height, uint32_t seed);

// A level's worth of objects: `enemies` in a formation box at the top, `enemyShots` under
// them, `playerShots` above the ship, `explosions` playing. The ship sits at the bottom.
void BuildScene(int enemies, int enemyShots, int playerShots, int explosions);

// A 256-colour PCX file (version 5, run-length encoded) of the given pixels and palette.
std::vector<uint8_t> EncodePcx(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                               const std::vector<uint8_t>& palette);

// The tests' scratch folder, the working folder for the lifetime of the object: the DOS
// files open there.
class ScratchFolder : public testsupport::ScratchFolder {
 public:
  ScratchFolder() : testsupport::ScratchFolder("zk_bench", Enter::Yes) {}
  void Write(const char* name, const std::vector<uint8_t>& bytes) const;
};

}  // namespace zkbench
