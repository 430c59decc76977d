// The 256-colour PCX pictures all art is stored in: a 128-byte header (of which the programs
// read the size words at 8 and 10 and the bytes per line at 66), run-length encoded rows from
// offset 128 (a byte C0h..FFh repeats the next byte its low six bits times), and the palette
// in the file's last 768 bytes, 8 bits a component. The programs read the pixel data in
// blocks of 512 bytes and stop as soon as the picture is full. The one definition of the
// format: the programs' loader, the art tool and the level pictures go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr uint16_t PcxDataStart = 128;
constexpr uint16_t PcxPaletteSize = 768;
constexpr uint16_t PcxReadBlock = 512;

// The little-endian word at `offset`; the size is the word plus one (16-bit).
inline uint16_t PcxWordAt(const uint8_t* bytes, size_t offset) {
  return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}
// 8-bit palette components to the DAC's 6 bits: the two low bits dropped, not rounded.
void PcxPaletteToDac(uint8_t* palette);

// Decodes the run-length pixel data block by block into width x height bytes. Rows may be
// longer than the picture (bytesPerLine, padding that image editors add); the extra bytes are
// dropped; 0 or a value not above width means rows without padding. A run that would carry
// past the picture is cut there.
class PcxPixelDecoder {
 public:
  PcxPixelDecoder(uint16_t width, uint16_t height, uint16_t bytesPerLine, uint8_t* pixels);
  bool Done() const { return count_ >= total_; }
  // One block of PcxReadBlock bytes, until the picture is full. Returns the repeat count of a
  // run that the block's last byte begins, whose value is the file's next byte (then read on
  // its own and handed to Run; the next block starts after it), or -1.
  int Block(const uint8_t* block);
  void Run(uint8_t count, uint8_t value);

 private:
  void Store(uint8_t value);
  uint8_t* pixels_;
  uint32_t total_, width_, lineLength_;
  uint32_t count_ = 0, column_ = 0;
};

// A picture read from a file's bytes as the programs' loader reads it.
struct PcxPicture {
  uint16_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;   // Width x Height palette indices, row after row
  std::vector<uint8_t> Palette;  // 768 bytes of red, green, blue, 6 bits each
};
// Nothing when the loader would refuse the picture (a size of 0 or beyond 65535 pixels) or
// end with a run-time error (a file too short for a read it makes); `why` says which.
std::optional<PcxPicture> DecodePcx(const uint8_t* bytes, size_t size, std::string* why = nullptr);

// A standard 8-bit PCX file of one plane: the header, rows encoded on their own (no run
// crosses a row end), the 0Ch marker and the palette widened to 8 bits (v << 2 | v >> 4).
// `palette` holds 768 six-bit components. Rows are not padded: the programs take bytes per
// line to be the width, so only an even width is both standard and read right.
std::vector<uint8_t> EncodePcx(uint16_t width, uint16_t height, const uint8_t* pixels,
                               const uint8_t* palette);
