// PCX pictures: the reader for the 256-colour run-length pictures all art is stored in, the
// shared palette buffer, the fixed set of art files and their records, and the release of
// every picture (and, through the procedure the core installs, every object) at the end of a
// game or of the program.
#pragma once

#include <cstdint>
#include <string>

#include "machine/frames.h"
#include "machine/runtime.h"

// 256 entries of red, green, blue, 6 bits each; every load overwrites it. Allocated by the
// programs with GetMem(768), freed by FreeAllImages.
constexpr uint16_t PaletteSize = 768;
extern uint8_t* PaletteBuffer;
// backgrnd.pcx in frame layout (64000 bytes).
extern uint8_t* BackgroundImage;
extern Sprite FontSprite, EnemySprite, EnemyBulletSprite, PlayerSprite, PlayerBulletSprite,
    ExplosionSprite;

// Header words at offsets 8 and 10, each plus one (16-bit).
void ReadPcxSize(File& f, uint16_t& width, uint16_t& height);
// Header word at offset 66: the encoded length of one row (rows may carry padding).
uint16_t ReadPcxBytesPerLine(File& f);
// The last 768 bytes of the file into palette, each component shifted right by 2.
void ReadPcxPalette(File& f, uint8_t* palette);
// Decodes width x height pixels from offset 128 into pixels. bytesPerLine is the encoded row
// length; 0 or a value not above width means rows without padding.
void DecodePcxPixels(File& f, uint16_t width, uint16_t height, uint8_t* pixels,
                     uint16_t bytesPerLine = 0);
// Opens, sizes, allocates and fills; a file that cannot be opened or sized, or a lack of
// memory, ends the program through FatalExit with code 5. `allocated` gets the size of the
// pixel block as soon as it is allocated (before the pixels are read).
void LoadPcxImage(const std::string& name, uint16_t& width, uint16_t& height, uint8_t* palette,
                  uint8_t*& pixels, uint32_t* allocated = nullptr);
void LoadFont();        // font.pcx -> FontSprite
void LoadBackground();  // backgrnd.pcx -> BackgroundImage
void LoadGameSprites(); // enemy, ebullet, player, pbullet, explode
// Blanks the visible screen, then sends the whole PaletteBuffer to the DAC.
void ApplyPalette();
// Releases every picture, then what FreeObjectsProc releases, then PaletteBuffer; safe to
// repeat.
void FreeAllImages();
// The objects of a level live on the heap beside the pictures and go with them, but they
// belong to the layer above. That layer installs its clean-up here once at set-up, the way a
// program installs its exit procedure: one plain procedure variable, read by FreeAllImages,
// and no callback list. nullptr (the start) releases nothing more.
using FreeProcedure = void (*)();
extern FreeProcedure FreeObjectsProc;
