// PCX pictures: 8 bits per pixel, one plane, run-length encoded, palette in the last 768 bytes.
// The reader trusts the header beyond its size words, except that rows padded to an even
// length by image editors lose their padding, and a size it cannot hold is refused.
#include "machine/pcx.h"

#include "machine/fatal.h"
#include "machine/hardware.h"

FreeProcedure FreeObjectsProc = nullptr;
uint8_t* PaletteBuffer = nullptr;
uint8_t* BackgroundImage = nullptr;
// The size the background's block was allocated with: a picture of another size is read
// before its size is checked, and a short one ends the program while it is read, so the
// block is freed with the size it was given. A background set up as a whole frame by other
// means keeps the frame's size.
uint32_t BackgroundBlockSize = FrameSize;
Sprite FontSprite, EnemySprite, EnemyBulletSprite, PlayerSprite, PlayerBulletSprite,
    ExplosionSprite;

namespace {
constexpr uint16_t kReadBlock = 512;
constexpr int32_t kPixelDataStart = 128;

uint16_t ReadWordAt(File& f, int32_t position) {
  uint8_t bytes[2];
  Seek(f, position);
  BlockRead(f, bytes, 2);
  return uint16_t(bytes[0] | bytes[1] << 8);
}

std::string CantLoad(const std::string& name) { return "Error! Can't load \"" + name + "\""; }

void FreeBlock(uint8_t*& block, uint32_t size) {
  if (block == nullptr) return;
  FreeMem(block, size);
  block = nullptr;
}

void FreeSprite(Sprite& sprite) {
  FreeBlock(sprite.Pixels, uint16_t(sprite.Width * sprite.Height));
}
}  // namespace

void ReadPcxSize(File& f, uint16_t& width, uint16_t& height) {
  width = uint16_t(ReadWordAt(f, 8) + 1);
  height = uint16_t(ReadWordAt(f, 10) + 1);
}

uint16_t ReadPcxBytesPerLine(File& f) { return ReadWordAt(f, 66); }

void ReadPcxPalette(File& f, uint8_t* palette) {
  // The size is a 32-bit DOS number: the arithmetic is unsigned, so a picture of 2 GiB or
  // more seeks where DOS would, and one shorter than a palette seeks past its end.
  Seek(f, int32_t(uint32_t(FileSize(f)) - PaletteSize));
  BlockRead(f, palette, PaletteSize);
  for (uint16_t i = 0; i < PaletteSize; ++i) palette[i] >>= 2;  // 8-bit to 6-bit, truncated
}

void DecodePcxPixels(File& f, uint16_t width, uint16_t height, uint8_t* pixels,
                     uint16_t bytesPerLine) {
  const uint32_t total = uint32_t(width) * height;
  // Encoded rows may be longer than the picture (padding); the extra bytes are dropped.
  const uint32_t lineLength = bytesPerLine > width ? bytesPerLine : width;
  uint8_t* buffer = static_cast<uint8_t*>(GetMem(kReadBlock));
  uint32_t count = 0, column = 0;
  auto store = [&](uint8_t value) {
    if (column < width) pixels[count++] = value;
    if (++column == lineLength) column = 0;
  };
  Seek(f, kPixelDataStart);
  while (count < total) {
    BlockRead(f, buffer, kReadBlock);
    for (uint16_t j = 0; j < kReadBlock && count < total; ++j) {
      uint8_t b = buffer[j];
      if (b >= 0xC0) {
        uint8_t n = b & 0x3F, value;
        if (j == kReadBlock - 1) {  // the value is the first byte after this block
          BlockRead(f, buffer, 1);
          value = buffer[0];
        } else {
          value = buffer[++j];
        }
        // A run may not carry the output past the pixel block: the rest of it is dropped.
        for (uint8_t k = 0; k < n && count < total; ++k) store(value);
      } else {
        store(b);
      }
    }
  }
  FreeMem(buffer, kReadBlock);
}

void LoadPcxImage(const std::string& name, uint16_t& width, uint16_t& height, uint8_t* palette,
                  uint8_t*& pixels, uint32_t* allocated) {
  File f;
  if (OpenForReading(f, name) != 0) FatalExit(CantLoad(name), 5);
  ReadPcxSize(f, width, height);
  const uint32_t size = uint32_t(width) * height;
  // A size of 0 (xmax or ymax FFFFh) or one beyond a 16-bit block cannot be held.
  if (size == 0 || size > 0xFFFF) {
    Close(f);
    FatalExit(CantLoad(name), 5);
  }
  if (size > MaxAvail()) FatalExit("Error! Not enough memory", 5);
  pixels = static_cast<uint8_t*>(GetMem(size));
  if (allocated) *allocated = size;
  ReadPcxPalette(f, palette);
  uint16_t bytesPerLine = ReadPcxBytesPerLine(f);
  DecodePcxPixels(f, width, height, pixels, bytesPerLine);
  Close(f);
}

void LoadFont() {
  LoadPcxImage("font.pcx", FontSprite.Width, FontSprite.Height, PaletteBuffer, FontSprite.Pixels);
}

void LoadBackground() {
  uint16_t width = 0, height = 0;
  LoadPcxImage("backgrnd.pcx", width, height, PaletteBuffer, BackgroundImage, &BackgroundBlockSize);
  // The background is copied as a whole frame: any other size would be read past its block.
  if (width != FrameWidth || height != FrameHeight) {
    FreeBlock(BackgroundImage, BackgroundBlockSize);
    BackgroundBlockSize = FrameSize;
    FatalExit(CantLoad("backgrnd.pcx"), 5);
  }
}

void LoadGameSprites() {
  LoadPcxImage("enemy.pcx", EnemySprite.Width, EnemySprite.Height, PaletteBuffer,
               EnemySprite.Pixels);
  LoadPcxImage("ebullet.pcx", EnemyBulletSprite.Width, EnemyBulletSprite.Height, PaletteBuffer,
               EnemyBulletSprite.Pixels);
  LoadPcxImage("player.pcx", PlayerSprite.Width, PlayerSprite.Height, PaletteBuffer,
               PlayerSprite.Pixels);
  LoadPcxImage("pbullet.pcx", PlayerBulletSprite.Width, PlayerBulletSprite.Height, PaletteBuffer,
               PlayerBulletSprite.Pixels);
  LoadPcxImage("explode.pcx", ExplosionSprite.Width, ExplosionSprite.Height, PaletteBuffer,
               ExplosionSprite.Pixels);
}

void ApplyPalette() {
  FillFrame(0, VisibleScreen);  // never show the old picture in the new colours
  for (uint16_t i = 0; i < 256; ++i)
    SetDacColour(uint8_t(i), PaletteBuffer[i * 3], PaletteBuffer[i * 3 + 1],
                 PaletteBuffer[i * 3 + 2]);
}

void FreeAllImages() {
  FreeBlock(ScreenBuffer, FrameSize);
  FreeBlock(BackgroundImage, BackgroundBlockSize);
  BackgroundBlockSize = FrameSize;
  FreeSprite(FontSprite);
  FreeSprite(ExplosionSprite);
  FreeSprite(PlayerSprite);
  FreeSprite(PlayerBulletSprite);
  FreeSprite(EnemySprite);
  FreeSprite(EnemyBulletSprite);
  if (FreeObjectsProc != nullptr) FreeObjectsProc();
  FreeBlock(PaletteBuffer, PaletteSize);
}
