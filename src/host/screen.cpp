// Screen pictures, text lines, dumps and the PNG writer of screen.h.
#include "host/screen.h"

#ifdef __EMSCRIPTEN__
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#else
#include <png.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "files/replace_file.h"
#include "pc/video.h"

namespace host {

// Indexed by the halves of a cell's attribute byte in DrawTextCell: bits 0 to 3 pick the
// foreground, bits 4 to 6 the background. Attribute 0x1F is entry 15, white, on entry 1, blue.
const uint32_t kTextColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Six-bit DAC values widened so that 63 becomes 255, as 0x00RRGGBB.
void XrgbPalette(uint32_t palette[256]) {
  const uint8_t* dac = pc::DacTable();
  for (int i = 0; i < 256; i++) {
    uint32_t rgb = 0;
    // Each round pushes the earlier components up eight bits, so the first DAC byte of a triple
    // ends in bits 16 to 23 and the third in bits 0 to 7.
    for (int c = 0; c < 3; c++) rgb = rgb << 8 | pc::DacTo8Bit(dac[i * 3 + c]);
    palette[i] = rgb;
  }
}

static Picture RenderMode13() {
  Picture p{320, 200, std::vector<uint8_t>(320 * 200 * 3)};
  const uint8_t* vga = pc::VgaMemory();
  uint32_t palette[256];
  XrgbPalette(palette);
  // The palette is split into byte triples once, so each of the 64000 pixels costs only a
  // three-byte copy.
  uint8_t rgb[256][3];
  for (int i = 0; i < 256; i++)
    rgb[i][0] = uint8_t(palette[i] >> 16), rgb[i][1] = uint8_t(palette[i] >> 8),
    rgb[i][2] = uint8_t(palette[i]);
  for (int i = 0; i < 64000; i++) std::memcpy(&p.Rgb[i * 3], rgb[vga[i]], 3);
  return p;
}


// Eight indices in one word, two pixels a store: the lookups, not the bytes, are the cost.
static_assert(std::endian::native == std::endian::little, "indices are taken from the low byte up");
static inline void ConvertEight(uint64_t indices, const uint32_t* palette, uint32_t* out) {
  for (int k = 0; k < 8; k += 2, indices >>= 16) {
    // The lower index fills the low half of the pair, which a little-endian store puts at out[k];
    // the next index lands at out[k + 1]. Indices ending in 0x0201 thus give palette[1], then
    // palette[2].
    uint64_t pair = palette[indices & 255] | uint64_t(palette[indices >> 8 & 255]) << 32;
    // Copied with memcpy because `out` need only be aligned for 32-bit values, not for a 64-bit
    // store.
    std::memcpy(out + k, &pair, 8);
  }
}

void RenderMode13Xrgb(uint32_t* out) {
  uint32_t palette[256];
  XrgbPalette(palette);
  const uint8_t* vga = pc::VgaMemory();
  // 64000 is a multiple of 8, so no pixels are left over after the last block.
  for (int i = 0; i < 64000; i += 8) {
    uint64_t w;
    std::memcpy(&w, vga + i, 8);
    ConvertEight(w, palette, out + i);
  }
}

// Compares VGA memory with the copy in last_, which holds 64000 colour indices followed by 768 DAC
// bytes. The caller must pass the same pixels each time or call Forget first, since unchanged
// blocks are not written.
void Mode13Converter::Convert(uint32_t* pixels, RowSpan* changed) {
  const uint8_t* vga = pc::VgaMemory();
  const uint8_t* dac = pc::DacTable();
  // The size is tested first so that an empty last_, as at the start or after Forget, is not
  // indexed. A changed DAC forces a full conversion because it recolours pixels whose indices
  // stayed the same.
  const bool all = last_.size() != 64000 + 768 || std::memcmp(&last_[64000], dac, 768) != 0;
  last_.resize(64000 + 768);
  if (all) {
    RenderMode13Xrgb(pixels);
    // Blocks stays 0 here, which means the whole span counts as changed.
    for (int y = 0; y < 200; y++) changed[y] = RowSpan{0, 320};
    std::memcpy(last_.data(), vga, 64000);
    std::memcpy(&last_[64000], dac, 768);
    return;
  }
  uint32_t palette[256];
  XrgbPalette(palette);
  for (int y = 0; y < 200; y++) {
    const uint8_t* in = vga + y * 320;
    uint8_t* old = &last_[y * 320];
    changed[y] = RowSpan{};
    if (std::memcmp(in, old, 320) == 0) continue;
    // Sprites change a few blocks of a row, often far apart: only the blocks that differ
    // are converted, and the row's span runs from the first to the last of them.
    int first = 320, end = 0;
    // One bit for each of the row's 40 blocks. If only columns 17 and 200 changed, the blocks at
    // 16 and 200 are converted, giving First 16, End 208 and bits 2 and 25.
    uint64_t blocks = 0;
    for (int x = 0; x < 320; x += 8) {
      uint64_t now, before;
      std::memcpy(&now, in + x, 8);
      std::memcpy(&before, old + x, 8);
      if (now == before) continue;
      ConvertEight(now, palette, pixels + y * 320 + x);
      // Copying just the converted block is enough to make last_ match the screen again, as the
      // others were equal already.
      std::memcpy(old + x, &now, 8);
      // 320 marks that no block has differed yet; a real block starts at 312 at the latest.
      if (first == 320) first = x;
      end = x + 8;
      blocks |= uint64_t(1) << (x / 8);
    }
    changed[y] = RowSpan{uint16_t(first), uint16_t(end), blocks};
  }
}

// The text cell at `row`, `col` in 8x16 pixels of 0x00RRGGBB into a 640-pixel-wide frame,
// underlined when `underline` (the cursor drawn there).
static void DrawTextCell(int row, int col, bool underline, uint32_t* frame) {
  // A cell is two bytes, the character and then its attribute, so a row takes 160 bytes.
  const uint8_t* cell = &pc::g_memory[pc::kTextBase + (row * 80 + col) * 2];
  const uint8_t* glyph = pc::Font8x16() + cell[0] * 16;
  // Attribute bit 7 is blinking on a VGA, so only eight background colours.
  uint32_t fg = kTextColours[cell[1] & 15], bg = kTextColours[cell[1] >> 4 & 7];
  for (int y = 0; y < 16; y++) {
    // The cursor fills the glyph's bottom two rows, 14 and 15, with the foreground colour across
    // all eight pixels.
    uint8_t bits = underline && y >= 14 ? 0xFF : glyph[y];
    uint32_t* out = frame + size_t(row * 16 + y) * kTextPixelWidth + size_t(col) * 8;
    for (int x = 0; x < 8; x++) out[x] = bits & (0x80 >> x) ? fg : bg;
  }
}

// The cell the cursor is drawn in, or -1.
static int CursorCell(bool cursorOn) {
  pc::TextCursor cursor = pc::GetTextCursor();
  // A position outside the 80x25 screen counts as no cursor. The -1 equals no cell number, so
  // callers can compare it with cells without a special case.
  if (!cursorOn || !cursor.Shown || cursor.Row < 0 || cursor.Row >= 25 || cursor.Col < 0 ||
      cursor.Col >= 80)
    return -1;
  return cursor.Row * 80 + cursor.Col;
}

static Picture RenderText(bool cursorOn) {
  // DrawTextCell writes 32-bit pixels, so the screen is drawn into a temporary frame and then
  // repacked as three bytes a pixel.
  std::vector<uint32_t> frame(size_t(kTextPixelWidth) * kTextPixelHeight);
  int cursor = CursorCell(cursorOn);
  for (int cell = 0; cell < 80 * 25; cell++)
    DrawTextCell(cell / 80, cell % 80, cell == cursor, frame.data());
  Picture p{kTextPixelWidth, kTextPixelHeight, std::vector<uint8_t>(frame.size() * 3)};
  for (size_t i = 0; i < frame.size(); i++)
    p.Rgb[i * 3] = uint8_t(frame[i] >> 16), p.Rgb[i * 3 + 1] = uint8_t(frame[i] >> 8),
    p.Rgb[i * 3 + 2] = uint8_t(frame[i]);
  return p;
}

// Unchanged cells and blocks are not redrawn, so `pixels` must still hold the result of the
// previous call; otherwise call Forget before this.
void ScreenConverter::Convert(bool cursorOn, std::vector<uint32_t>& pixels, int& width,
                              int& height, std::vector<RowSpan>& changed) {
  if (pc::VideoMode() == 0x13) {
    width = width_ = 320, height = 200;
    pixels.resize(320 * 200);
    changed.resize(200);
    mode13_.Convert(pixels.data(), changed.data());
    // With the saved cells gone, the next text frame is drawn in full, as the pixels now hold mode
    // 13h.
    text_.clear();
    return;
  }
  const uint8_t* cells = &pc::g_memory[pc::kTextBase];
  // Must be worked out before width_ is overwritten on the next line.
  const bool all = width_ != kTextPixelWidth || text_.size() != 4000;
  width = width_ = kTextPixelWidth, height = kTextPixelHeight;
  pixels.resize(size_t(kTextPixelWidth) * kTextPixelHeight);
  // Rows without a changed cell are not visited below, so their spans from the last call have to
  // be emptied here.
  changed.assign(kTextPixelHeight, RowSpan{});
  int cursor = CursorCell(cursorOn);
  for (int row = 0; row < 25; row++) {
    int first = 80, end = 0;
    for (int col = 0; col < 80; col++) {
      int cell = row * 80 + col;
      // The cursor test is true only for a cell the cursor entered or left: moving from 5 to 6
      // redraws both, and blinking off at 6 redraws just 6.
      bool differs = all || std::memcmp(&text_[size_t(cell) * 2], cells + cell * 2, 2) != 0 ||
                     (cell == cursor) != (cell == cursor_);
      if (!differs) continue;
      DrawTextCell(row, col, cell == cursor, pixels.data());
      first = std::min(first, col), end = col + 1;
    }
    // Changed columns 3 and 7 give pixels 24 to 63 on all 16 rows of the text line. Blocks stays
    // 0, as the 80 blocks of a 640-pixel row would not fit its 64 bits.
    if (first < end)
      for (int y = row * 16; y < row * 16 + 16; y++)
        changed[size_t(y)] = RowSpan{uint16_t(first * 8), uint16_t(end * 8)};
  }
  // Saved only after the loop, which needs the previous cells and cursor to find the differences.
  text_.assign(cells, cells + 4000);
  cursor_ = cursor;
  mode13_.Forget();  // the pixels hold the text screen now
}

Picture RenderScreen(bool cursorOn) {
  return pc::VideoMode() == 0x13 ? RenderMode13() : RenderText(cursorOn);
}

Picture ScalePicture(const Picture& p, int width, int height) {
  Picture out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; y++) {
    // Rounds down, so the source row stays below p.Height: from 200 rows to 400, rows 398 and 399
    // both read row 199. The product is taken in 64 bits so that it cannot overflow an int.
    int sy = int(int64_t(y) * p.Height / height);
    for (int x = 0; x < width; x++) {
      int sx = int(int64_t(x) * p.Width / width);
      std::memcpy(&out.Rgb[(size_t(y) * width + x) * 3], &p.Rgb[(size_t(sy) * p.Width + sx) * 3],
                  3);
    }
  }
  return out;
}

std::vector<std::string> TextScreenLines() {
  std::vector<std::string> lines;
  const uint8_t* text = &pc::g_memory[pc::kTextBase];
  for (int row = 0; row < 25; row++) {
    std::string line;
    for (int col = 0; col < 80; col++) {
      // The byte is passed on as the machine holds it, with no conversion to UTF-8.
      char c = char(text[(row * 80 + col) * 2]);
      line += c == 0 ? ' ' : c;  // a cleared cell holds 0 on some paths: it shows as blank
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A blank row is kept as an empty string, so an index into the result is the screen row.
    lines.push_back(line);
  }
  return lines;
}

std::string TextScreenFile() {
  std::string out;
  for (const std::string& line : TextScreenLines()) out += line + "\n";
  return out;
}

std::vector<uint8_t> ScreenDump() {
  // The palette follows the pixels as raw six-bit DAC values, not widened, for 64768 bytes in all.
  std::vector<uint8_t> out(pc::VgaMemory(), pc::VgaMemory() + 64000);
  out.insert(out.end(), pc::DacTable(), pc::DacTable() + 768);
  return out;
}

#ifdef __EMSCRIPTEN__
// The page's PNG in memory: the browser build has no libpng.
bool EncodePng(const Picture& p, std::vector<uint8_t>& out) {
  // The callback only appends, so anything left in `out` would end up in front of the PNG.
  out.clear();
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(context)->insert(
        static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
  };
  return stbi_write_png_to_func(append, &out, p.Width, p.Height, 3, p.Rgb.data(), p.Width * 3) != 0;
}
#else
static bool WritePngTo(FILE* f, const Picture& p) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a failure in the calls below by jumping back
  // here, where setjmp then returns nonzero and the structures are freed. The jump target must
  // therefore be set before those calls.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, p.Width, p.Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.Height; y++)
    png_write_row(png, const_cast<png_bytep>(&p.Rgb[size_t(y) * p.Width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The PNG in memory, so that it reaches its file whole or not at all.
bool EncodePng(const Picture& p, std::vector<uint8_t>& out) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) return false;
  bool ok = WritePngTo(f, p);
  // The stream must be closed before `buffer` and `size` are read, since they are only brought up
  // to date by a flush or close. A failed close counts as a failed encoding.
  if (std::fclose(f) != 0) ok = false;
  if (ok) out.assign(buffer, buffer + size);
  // The memory stream's buffer belongs to the caller, so it is freed on failure as well.
  std::free(buffer);
  return ok;
}
#endif

static std::string Why(const std::string& path, int error) {
  if (error == EINVAL) return path + " is not a regular file";
  return "cannot write " + path + ": " + std::strerror(error);
}

bool WritePng(const std::string& path, const Picture& p, std::string& error) {
  std::vector<uint8_t> png;
  // Encoding comes first, so a picture that fails to encode leaves any file at `path` untouched.
  if (!EncodePng(p, png)) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  return WriteFile(path, png.data(), png.size(), error);
}

bool WritePngNew(const std::string& path, const Picture& p, std::string& error, bool& existed) {
  // Cleared first so that `existed` is true only when creation failed with EEXIST, letting the
  // caller tell a taken name from other errors.
  existed = false;
  std::vector<uint8_t> png;
  if (!EncodePng(p, png)) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  if (int e = files::CreateFileWhole(path, png.data(), png.size())) {
    existed = e == EEXIST;
    error = Why(path, e);
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size, std::string& error) {
  // A nonzero result is an errno value, which Why turns into the message; on success `error` is
  // left as it was.
  if (int e = files::ReplaceFileWhole(path, data, size)) {
    error = Why(path, e);
    return false;
  }
  return true;
}

}  // namespace host
