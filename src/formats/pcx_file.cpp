// The PCX format of pcx_file.h.
#include "formats/pcx_file.h"

void PcxPaletteToDac(uint8_t* palette) {
  for (uint16_t i = 0; i < PcxPaletteSize; ++i) palette[i] >>= 2;
}

PcxPixelDecoder::PcxPixelDecoder(uint16_t width, uint16_t height, uint16_t bytesPerLine,
                                 uint8_t* pixels)
    : pixels_(pixels),
      total_(uint32_t(width) * height),
      width_(width),
      lineLength_(bytesPerLine > width ? bytesPerLine : width) {}

void PcxPixelDecoder::Store(uint8_t value) {
  if (column_ < width_) pixels_[count_++] = value;
  if (++column_ == lineLength_) column_ = 0;
}

void PcxPixelDecoder::Run(uint8_t count, uint8_t value) {
  for (uint8_t k = 0; k < count && count_ < total_; ++k) Store(value);
}

int PcxPixelDecoder::Block(const uint8_t* block) {
  for (uint16_t j = 0; j < PcxReadBlock && count_ < total_; ++j) {
    uint8_t b = block[j];
    if (b < 0xC0) {
      Store(b);
      continue;
    }
    uint8_t n = b & 0x3F;
    if (j == PcxReadBlock - 1) return n;  // the value is the first byte after this block
    Run(n, block[++j]);
  }
  return -1;
}

std::optional<PcxPicture> DecodePcx(const uint8_t* bytes, size_t size, std::string* why) {
  auto fail = [why](const char* text) -> std::optional<PcxPicture> {
    if (why) *why = text;
    return std::nullopt;
  };
  // The loader reads the size words, the palette at the end and the bytes per line first.
  if (size < 68 || size < PcxPaletteSize) return fail("it is too short for a picture");
  PcxPicture picture;
  picture.Width = uint16_t(PcxWordAt(bytes, 8) + 1);
  picture.Height = uint16_t(PcxWordAt(bytes, 10) + 1);
  const uint32_t pixels = uint32_t(picture.Width) * picture.Height;
  if (pixels == 0 || pixels > 0xFFFF) return fail("its size is one the programs cannot hold");
  picture.Palette.assign(bytes + size - PcxPaletteSize, bytes + size);
  PcxPaletteToDac(picture.Palette.data());
  picture.Pixels.assign(pixels, 0);
  PcxPixelDecoder decoder(picture.Width, picture.Height, PcxWordAt(bytes, 66),
                          picture.Pixels.data());
  size_t at = PcxDataStart;
  while (!decoder.Done()) {
    if (at > size || size - at < PcxReadBlock) return fail("its pixel data ends too soon");
    int run = decoder.Block(bytes + at);
    at += PcxReadBlock;
    if (run >= 0) {
      if (at >= size) return fail("its pixel data ends too soon");
      decoder.Run(uint8_t(run), bytes[at++]);
    }
  }
  return picture;
}

std::vector<uint8_t> EncodePcx(uint16_t width, uint16_t height, const uint8_t* pixels,
                               const uint8_t* palette) {
  std::vector<uint8_t> out(PcxDataStart, 0);
  auto word = [&out](size_t at, unsigned value) {
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t(value >> 8 & 0xFF);
  };
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version with a 256-colour palette
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel
  word(8, width - 1u);
  word(10, height - 1u);
  word(12, 72);
  word(14, 72);
  out[65] = 1;  // one plane
  word(66, width);
  word(68, 1);  // colour palette
  // Runs never cross a row end, so a reader that stops at width x height never meets a run
  // that carries past the picture.
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + size_t(y) * width;
    uint32_t x = 0;
    while (x < width) {
      uint8_t v = row[x];
      uint32_t n = 1;
      while (x + n < width && n < 63 && row[x + n] == v) ++n;
      if (n > 1 || v >= 0xC0) {
        out.push_back(uint8_t(0xC0 | n));
        out.push_back(v);
      } else {
        out.push_back(v);
      }
      x += n;
    }
  }
  out.push_back(0x0C);
  for (uint16_t i = 0; i < PcxPaletteSize; ++i)
    out.push_back(uint8_t(palette[i] << 2 | palette[i] >> 4));
  return out;
}
