// Writers of what the programs read: 8-bit PCX pictures (run-length rows, the palette after
// a 0Ch marker), level files (settings header and six-byte reals), the credits picture as
// C++ data, and the PNG of the contact sheet.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "art.h"

namespace art {
namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, int value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

uint8_t To8Bit(uint8_t v6) { return static_cast<uint8_t>(v6 << 2 | v6 >> 4); }

}  // namespace

std::vector<uint8_t> EncodePcx(const Picture& picture, const Palette& palette) {
  // The programs take bytes per line to be the width; a standard file pads rows to an even
  // length, so only even widths are both standard and read right.
  if (picture.Width % 2 != 0 || picture.Width < 2 || picture.Height < 1 ||
      picture.Width * picture.Height > 64000)
    throw SourceError(picture.Name + ": width must be even and the picture at most 64000 pixels");
  std::vector<uint8_t> out(128, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version with a 256-colour palette
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel
  PutWord(out, 8, picture.Width - 1);
  PutWord(out, 10, picture.Height - 1);
  PutWord(out, 12, 72);
  PutWord(out, 14, 72);
  out[65] = 1;  // one plane
  PutWord(out, 66, picture.Width);
  PutWord(out, 68, 1);  // colour palette
  // Runs never cross a row end, so a reader that stops at width x height never meets a run
  // that carries past the picture.
  for (int y = 0; y < picture.Height; ++y) {
    int x = 0;
    while (x < picture.Width) {
      uint8_t v = picture.At(x, y);
      int n = 1;
      while (x + n < picture.Width && n < 63 && picture.At(x + n, y) == v) ++n;
      if (n > 1 || v >= 0xC0) {
        out.push_back(static_cast<uint8_t>(0xC0 | n));
        out.push_back(v);
      } else {
        out.push_back(v);
      }
      x += n;
    }
  }
  out.push_back(0x0C);
  for (const Rgb& c : palette) {
    out.push_back(To8Bit(c.R));
    out.push_back(To8Bit(c.G));
    out.push_back(To8Bit(c.B));
  }
  return out;
}

std::array<uint8_t, 6> EncodeReal48(double value) {
  std::array<uint8_t, 6> bytes{};
  if (value == 0) return bytes;
  int exponent = 0;
  double mantissa = std::frexp(std::fabs(value), &exponent);  // 0.5 <= mantissa < 1
  // value = (1 + f / 2^39) * 2^(e - 129) with 1 + f / 2^39 = 2 * mantissa.
  auto fraction = static_cast<uint64_t>(std::llround((2 * mantissa - 1) * 549755813888.0));
  int e = exponent + 128;
  if (fraction >> 39) {  // rounded up to the next power of two
    fraction = 0;
    ++e;
  }
  if (e <= 0 || e > 255) throw SourceError("real out of the six-byte range");
  bytes[0] = static_cast<uint8_t>(e);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (value < 0 ? 0x80 : 0));
  return bytes;
}

std::vector<uint8_t> EncodeLevel(const Level& level) {
  std::vector<uint8_t> out{static_cast<uint8_t>(level.RandomShoot & 0xFF),
                           static_cast<uint8_t>(level.RandomShoot >> 8)};
  auto put = [&out](double v) {
    auto b = EncodeReal48(v);
    out.insert(out.end(), b.begin(), b.end());
  };
  put(level.EnemyXOffset);
  put(level.EnemyYOffset);
  for (auto [x, y] : level.Enemies) {
    put(x);
    put(y);
  }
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
