// The few libpng calls the screen writer makes, for the browser build, which has no libpng:
// the rows are kept and written at the end as one PNG with uncompressed deflate blocks.
// The pictures are small and only the page's scripted runs write them, so size does not
// matter; the pixels are the same as the native build's.
#pragma once

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#define PNG_LIBPNG_VER_STRING "web"
#define PNG_COLOR_TYPE_RGB 2
#define PNG_INTERLACE_NONE 0
#define PNG_COMPRESSION_TYPE_DEFAULT 0
#define PNG_FILTER_TYPE_DEFAULT 0

struct png_struct_def {
  std::jmp_buf Jump;
  FILE* File = nullptr;
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Raw;  // filter byte 0 and the row's bytes, row after row
};
struct png_info_def {};
using png_structp = png_struct_def*;
using png_infop = png_info_def*;
using png_bytep = uint8_t*;

inline png_structp png_create_write_struct(const char*, void*, void*, void*) {
  return new png_struct_def;
}
inline png_infop png_create_info_struct(png_structp) { return new png_info_def; }
#define png_jmpbuf(png) ((png)->Jump)
inline void png_destroy_write_struct(png_structp* png, png_infop* info) {
  if (info) delete *info, *info = nullptr;
  delete *png, *png = nullptr;
}
inline void png_init_io(png_structp png, FILE* f) { png->File = f; }
inline void png_set_IHDR(png_structp png, png_infop, uint32_t width, uint32_t height, int, int,
                         int, int, int) {
  png->Width = width, png->Height = height;
}
inline void png_write_info(png_structp, png_infop) {}
inline void png_write_row(png_structp png, png_bytep row) {
  png->Raw.push_back(0);
  png->Raw.insert(png->Raw.end(), row, row + size_t(png->Width) * 3);
}

namespace web_png {
inline uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; i++) {
    c ^= p[i];
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c;
}
inline void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
inline void Chunk(FILE* f, const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> c;
  Be32(c, uint32_t(data.size()));
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), data.begin(), data.end());
  Be32(c, Crc(c.data() + 4, c.size() - 4) ^ 0xFFFFFFFFu);
  std::fwrite(c.data(), 1, c.size(), f);
}
}  // namespace web_png

inline void png_write_end(png_structp png, png_infop) {
  using namespace web_png;
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::fwrite(signature, 1, 8, png->File);
  std::vector<uint8_t> ihdr;
  Be32(ihdr, png->Width);
  Be32(ihdr, png->Height);
  ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
  Chunk(png->File, "IHDR", ihdr);
  // zlib stream of stored blocks of at most 65535 bytes, then the Adler-32 of the data.
  std::vector<uint8_t> z = {0x78, 0x01};
  const std::vector<uint8_t>& raw = png->Raw;
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  Be32(z, b << 16 | a);
  Chunk(png->File, "IDAT", z);
  Chunk(png->File, "IEND", {});
}
