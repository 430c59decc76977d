// Writers of what the programs read: 8-bit PCX pictures and level files through the formats'
// own encoders, the credits picture as C++ data, and the PNG of the contact sheet.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "art.h"
#include "formats/level_file.h"
#include "formats/pcx_file.h"

namespace art {
std::vector<uint8_t> EncodePcx(const Picture& picture, const Palette& palette) {
  // The programs take bytes per line to be the width; a standard file pads rows to an even
  // length, so only even widths are both standard and read right.
  if (picture.Width % 2 != 0 || picture.Width < 2 || picture.Height < 1 ||
      picture.Width * picture.Height > 64000)
    throw SourceError(picture.Name + ": width must be even and the picture at most 64000 pixels");
  std::vector<uint8_t> colours;
  for (const Rgb& c : palette) colours.insert(colours.end(), {c.R, c.G, c.B});
  return ::EncodePcx(static_cast<uint16_t>(picture.Width), static_cast<uint16_t>(picture.Height),
                     picture.Pixels.data(), colours.data());
}

std::vector<uint8_t> EncodeLevel(const Level& level) {
  LevelFile file;
  file.Settings = {level.RandomShoot, level.EnemyXOffset, level.EnemyYOffset};
  for (auto [x, y] : level.Enemies) file.Enemies.push_back({double(x), double(y)});
  std::vector<uint8_t> out;
  if (!::EncodeLevel(file, out)) throw SourceError("real out of the six-byte range");
  return out;
}

std::string CreditsSource(const Picture& picture, const Palette& palette) {
  std::string s =
      "// The credits picture and its palette, built into the game so the credits screen needs\n"
      "// no file. Made by zkart from the art sources (zkart --credits); do not edit by hand.\n"
      "#include \"game/credits_picture.h\"\n\n";
  s += "const uint16_t CreditsWidth = " + std::to_string(picture.Width) + ";\n";
  s += "const uint16_t CreditsHeight = " + std::to_string(picture.Height) + ";\n\n";
  auto table = [&s](const char* name, const std::vector<uint8_t>& bytes, int perLine) {
    s += std::string("const uint8_t ") + name + "[" + std::to_string(bytes.size()) + "] = {\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % perLine == 0) s += "   ";
      s += " " + std::to_string(bytes[i]) + ",";
      if (i % perLine == static_cast<size_t>(perLine - 1) || i + 1 == bytes.size()) s += "\n";
    }
    s += "};\n";
  };
  table("CreditsPixels", picture.Pixels, 24);
  std::vector<uint8_t> colours;
  for (const Rgb& c : palette) colours.insert(colours.end(), {c.R, c.G, c.B});
  s += "\n// 256 entries of red, green, blue as 6-bit DAC values.\n";
  table("CreditsPalette", colours, 24);
  return s;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw SourceError(path + ": cannot write");
}

void WritePngRows(const std::string& path, int width, int height, bool alpha,
                  const uint8_t* bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw SourceError(path + ": cannot write");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) throw SourceError("libpng: out of memory");
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw SourceError(path + ": libpng failed");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * (alpha ? 4 : 3);
  for (int y = 0; y < height; ++y) png_write_row(png, bytes + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) throw SourceError(path + ": cannot write");
}

void WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& rgb8) {
  std::vector<uint8_t> bytes;
  bytes.reserve(rgb8.size() * 3);
  for (const Rgb& c : rgb8) bytes.insert(bytes.end(), {c.R, c.G, c.B});
  WritePngRows(path, width, height, false, bytes.data());
}

}  // namespace art
