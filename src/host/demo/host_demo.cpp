// A tiny program for the host tests, written against the pc layer alone: it draws in mode
// 13h, counts the "x" keys it reads from the BIOS buffer until Escape, then reads a line in
// text mode, writes it to demo.txt and ends with exit code 40 plus the line's length.
#include <cstring>
#include <fstream>
#include <string>

#include "host/host.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace {

void SetMode(uint16_t mode) {
  pc::Registers r;
  r.ax = mode;
  pc::Interrupt(0x10, r);
}

void SetCursor(int row, int col) {
  pc::Registers r;
  r.ax = 0x0200;
  r.dx = uint16_t(row << 8 | col);
  pc::Interrupt(0x10, r);
}

// The next word of the BIOS keyboard buffer; a frame point lets time pass meanwhile.
uint16_t ReadKey() {
  for (;;) {
    uint16_t head = pc::PeekWord(0x40, 0x1A), tail = pc::PeekWord(0x40, 0x1C);
    if (head != tail) {
      uint16_t word = pc::PeekWord(0x40, head);
      head += 2;
      if (head >= 0x3E) head = 0x1E;
      pc::PokeWord(0x40, 0x1A, head);
      return word;
    }
    // Ticks show as a growing line at the bottom, so pictures tell machine time too.
    uint16_t ticks = pc::PeekWord(0x40, 0x6C);
    if (pc::VideoMode() == 0x13) pc::VgaMemory()[199 * 320 + ticks % 320] = 3;
    pc::FramePoint();
  }
}

void Text(int row, int col, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size(); i++) {
    uint8_t* cell = &pc::g_memory[pc::kTextBase + (row * 80 + col + i) * 2];
    cell[0] = uint8_t(s[i]);
    cell[1] = attr;
  }
  pc::NoteScreenWrite();
}

bool g_pattern = false;

int Demo() {
  try {
    SetMode(0x13);
    const uint8_t colours[3][3] = {{63, 0, 0}, {0, 0, 42}, {63, 63, 0}};  // 1, 2, 3
    pc::OutPort(0x3C8, 1);
    for (const auto& c : colours)
      for (uint8_t v : c) pc::OutPort(0x3C9, v);
    uint8_t* vga = pc::VgaMemory();
    if (g_pattern) {
      // Stripes one pixel wide, across in the top half and down in the bottom half, so a
      // picture of the window shows how tall each row and how wide each column came out.
      for (int y = 0; y < 199; y++)
        for (int x = 0; x < 320; x++) vga[y * 320 + x] = uint8_t(1 + (y < 100 ? y : x) % 2);
    } else {
      std::memset(vga, 1, 320 * 100);
      std::memset(vga + 320 * 100, 2, 320 * 99);
    }
    int count = 0;
    for (;;) {
      uint16_t key = ReadKey();
      if ((key & 0xFF) == 0x1B) break;
      if ((key & 0xFF) == 'x') {
        for (int y = 10; y < 20; y++)
          for (int x = 0; x < 10; x++) vga[y * 320 + count * 12 + x] = 3;
        count++;
      }
    }
    SetMode(0x03);
    Text(0, 0, "DEMO " + std::to_string(count), 0x1E);
    std::string line;
    SetCursor(2, 0);
    pc::ShowTextCursor(true);
    for (;;) {
      uint16_t key = ReadKey();
      char c = char(key & 0xFF);
      if (c == '\r') break;
      if (c >= ' ' && line.size() < 70) {
        Text(2, int(line.size()), std::string(1, c), 0x07);
        line += c;
        SetCursor(2, int(line.size()));
      }
    }
    pc::ShowTextCursor(false);
    Text(3, 0, "BYE " + line, 0x0F);
    // A file the run leaves behind, with the machine time it ended at in ticks.
    std::ofstream("demo.txt") << line << "\nticks " << pc::PeekWord(0x40, 0x6C) << "\n";
    return 40 + int(line.size());
  } catch (const pc::CloseRequested&) {
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  host::ProgramInfo info{"zk_host_demo", "1.0", host::CloseAction::Quit};
  // The demo stands in for the programs in the host's tests: their files count as its own,
  // which no script may write over.
  static const char* const kOwnFiles[] = {"*.pcx", "zklevel.*", "zkrent.cfg", nullptr};
  info.OwnFiles = kOwnFiles;
  // --escape-close: close the window as the editor does, with an Escape key.
  if (argc > 1 && std::strcmp(argv[1], "--escape-close") == 0) {
    info.Close = host::CloseAction::Escape;
    argv[1] = argv[0];
    argc--, argv++;
  }
  // --pattern: stripes instead of the two blocks.
  if (argc > 1 && std::strcmp(argv[1], "--pattern") == 0) {
    g_pattern = true;
    argv[1] = argv[0];
    argc--, argv++;
  }
  return host::HostMain(argc, argv, info, Demo);
}
