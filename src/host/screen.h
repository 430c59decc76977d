// What the emulated screen shows, as pictures and text for the hosts: mode 13h through the
// DAC, the text screen drawn with the 8x16 font in the sixteen VGA text colours, the text
// screen's lines, the raw dump, and a small PNG writer. Both hosts write the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// 8-bit RGB pixels, row after row.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
};

constexpr int kTextPixelWidth = 640, kTextPixelHeight = 400;

// The sixteen text colours as 0xRRGGBB.
extern const uint32_t kTextColours[16];

// The screen as it stands: 320x200 in mode 13h, 640x400 in text mode. In text mode the
// cursor is drawn when the machine shows it and `cursorOn` (the window blinks it).
Picture RenderScreen(bool cursorOn = true);
// The DAC's 256 colours as 0x00RRGGBB, each six-bit value widened so that 63 becomes 255:
// every picture of mode 13h a host makes goes through this one conversion.
void XrgbPalette(uint32_t palette[256]);
// Mode 13h through the DAC as 320x200 pixels 0x00RRGGBB, the window's pixel format.
void RenderMode13Xrgb(uint32_t* out);

// The columns First..End-1 of a row that changed; none when First == End. Blocks, when not
// 0, tells which blocks of eight columns in between changed (bit b: columns 8b to 8b + 7),
// for rows of at most 512 columns: sprites far apart change a few blocks of a row.
struct RowSpan {
  uint16_t First = 0, End = 0;
  uint64_t Blocks = 0;
};

// Mode 13h through the DAC into 320x200 pixels 0x00RRGGBB, frame after frame, as the window
// shows it: only the blocks of eight pixels of VGA memory that changed since the last call are
// converted (moving sprites change a few blocks of a few rows), everything on the first call,
// after Forget and when the DAC changed. The pixels keep what earlier calls put there.
class Mode13Converter {
 public:
  // `changed` gets, for each of the 200 rows, the columns converted, rounded out to blocks.
  void Convert(uint32_t* pixels, RowSpan* changed);
  void Forget() { last_.clear(); }

 private:
  std::vector<uint8_t> last_;  // VGA memory and DAC as last converted
};
// The screen as the window shows it, frame after frame, in pixels 0x00RRGGBB (320x200 in
// mode 13h, 640x400 on the text screen) and per row the columns that changed since the last
// call: mode 13h through a Mode13Converter, the text screen drawn again only in the cells
// whose character or colours changed, or that the cursor came to or left. Everything on the
// first call, after Forget, and when the mode changed.
class ScreenConverter {
 public:
  // `cursorOn`: the cursor is drawn where the machine shows one (the window blinks it).
  void Convert(bool cursorOn, std::vector<uint32_t>& pixels, int& width, int& height,
               std::vector<RowSpan>& changed);
  void Forget() {
    mode13_.Forget();
    text_.clear();
  }

 private:
  Mode13Converter mode13_;
  std::vector<uint8_t> text_;  // the text screen's cells as last drawn
  int cursor_ = -1;            // the cell last drawn with the cursor, or -1
  int width_ = 0;              // of the pixels as last converted
};
// Scaled by nearest neighbour to width x height.
Picture ScalePicture(const Picture& p, int width, int height);

// The 25 lines of the text screen, trailing blanks removed.
std::vector<std::string> TextScreenLines();
// The same, each with a line end, for the `screen` command.
std::string TextScreenFile();
// 64000 bytes of VGA memory and the 768 DAC bytes.
std::vector<uint8_t> ScreenDump();

// The writers return false and set `error` when the file cannot be written. Each file is
// replaced whole (files/replace_file.h): never left empty or half written, removed on failure,
// and something that is not a regular file (a pipe, a device, a folder) is refused.
bool WritePng(const std::string& path, const Picture& p, std::string& error);
// Creates `path` only when no file of that name exists (never overwrites).
bool WritePngNew(const std::string& path, const Picture& p, std::string& error, bool& existed);
bool WriteFile(const std::string& path, const void* data, size_t size, std::string& error);
// The PNG of a picture in memory; false when it cannot be made.
bool EncodePng(const Picture& p, std::vector<uint8_t>& out);

}  // namespace host
