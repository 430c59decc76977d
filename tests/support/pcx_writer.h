// Writes small 256-colour PCX pictures for test fixtures: the header, run-length encoded rows
// (optionally padded to a longer line, as image editors do), the 0Ch marker and the palette.
// Header-only so every test folder can include it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

// A 128-byte header for a width x height picture with the given encoded row length.
inline std::vector<uint8_t> PcxHeader(uint16_t width, uint16_t height, uint16_t bytesPerLine = 0) {
  if (bytesPerLine == 0) bytesPerLine = width;
  std::vector<uint8_t> header(128, 0);
  auto word = [&](size_t at, uint16_t value) {
    header[at] = uint8_t(value & 0xFF);
    header[at + 1] = uint8_t(value >> 8);
  };
  header[0] = 0x0A;  // manufacturer
  header[1] = 5;     // version
  header[2] = 1;     // run-length encoding
  header[3] = 8;     // bits per pixel
  word(8, uint16_t(width - 1));
  word(10, uint16_t(height - 1));
  word(12, 72);
  word(14, 72);
  header[65] = 1;  // planes
  word(66, bytesPerLine);
  word(68, 1);  // colour palette
  return header;
}

// Run-length encodes rows of `width` pixels, each padded with zeros to bytesPerLine bytes.
// Runs never cross a row, as common writers do.
inline std::vector<uint8_t> PcxEncode(uint16_t width, uint16_t height,
                                      const std::vector<uint8_t>& pixels,
                                      uint16_t bytesPerLine = 0) {
  if (bytesPerLine < width) bytesPerLine = width;
  std::vector<uint8_t> out;
  std::vector<uint8_t> line(bytesPerLine);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0);
    for (uint32_t x = 0; x < width; ++x) line[x] = pixels[y * width + x];
    for (size_t x = 0; x < line.size();) {
      size_t run = 1;
      while (x + run < line.size() && run < 63 && line[x + run] == line[x]) ++run;
      if (run > 1 || line[x] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
      out.push_back(line[x]);
      x += run;
    }
  }
  return out;
}

// A whole file: header, the given encoded data, the marker and a 768-byte palette (8 bits per
// component). An empty palette is all zeros.
inline std::vector<uint8_t> PcxFile(uint16_t width, uint16_t height,
                                    const std::vector<uint8_t>& encoded,
                                    std::vector<uint8_t> palette = {},
                                    uint16_t bytesPerLine = 0) {
  palette.resize(768, 0);
  std::vector<uint8_t> file = PcxHeader(width, height, bytesPerLine);
  file.insert(file.end(), encoded.begin(), encoded.end());
  file.push_back(0x0C);
  file.insert(file.end(), palette.begin(), palette.end());
  return file;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Encodes and writes a picture in one step.
inline void WritePcx(const std::string& path, uint16_t width, uint16_t height,
                     const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette = {},
                     uint16_t bytesPerLine = 0) {
  WriteBytes(path, PcxFile(width, height, PcxEncode(width, height, pixels, bytesPerLine), palette,
                           bytesPerLine));
}

}  // namespace fixture
