// The console writes straight into the text screen, as a DOS program's runtime does, at the
// BIOS cursor; key reads take words from the BIOS buffer. Keys read by ReadKey as a
// character 0 keep their scan code for the next call.
#include "machine/console.h"

#include "pc/bios_keyboard.h"
#include "pc/video.h"

namespace {

constexpr uint8_t kAttribute = 0x07;
int g_pendingScan = -1;  // the scan code the next ReadKey returns, or -1

// A cell of the text screen, to be read or written: either way the hosts are told the screen
// may have changed (a read too often costs a redraw, a missed write a stale picture).
uint8_t* Cell(int row, int col) {
  pc::NoteScreenWrite();
  return &pc::g_memory[pc::kTextBase + 2 * (row * pc::kTextColumns + col)];
}

void ScrollUp() {
  for (int row = 1; row < pc::kTextRows; ++row)
    for (int col = 0; col < pc::kTextColumns; ++col) {
      Cell(row - 1, col)[0] = Cell(row, col)[0];
      Cell(row - 1, col)[1] = Cell(row, col)[1];
    }
  for (int col = 0; col < pc::kTextColumns; ++col) {
    Cell(pc::kTextRows - 1, col)[0] = ' ';
    Cell(pc::kTextRows - 1, col)[1] = kAttribute;
  }
}

void NewLine(int row) {
  if (row + 1 >= pc::kTextRows) {
    ScrollUp();
    pc::SetTextCursor(pc::kTextRows - 1, 0);
  } else {
    pc::SetTextCursor(row + 1, 0);
  }
}

// One cell back, to the end of the line above at the start of a line.
void CursorBack() {
  const pc::TextCursor c = pc::GetTextCursor();
  if (c.Col > 0) {
    pc::SetTextCursor(c.Row, c.Col - 1);
  } else if (c.Row > 0) {
    pc::SetTextCursor(c.Row - 1, pc::kTextColumns - 1);
  }
}

void EraseLastEchoed() {
  CursorBack();
  const pc::TextCursor c = pc::GetTextCursor();
  Cell(c.Row, c.Col)[0] = ' ';
  Cell(c.Row, c.Col)[1] = kAttribute;
}

struct CursorShown {
  CursorShown() { pc::ShowTextCursor(true); }
  ~CursorShown() { pc::ShowTextCursor(false); }
};

}  // namespace

bool KeyPressed() { return g_pendingScan >= 0 || pc::BiosKeyAvailable(); }

char ReadKey() {
  if (g_pendingScan >= 0) {
    const char scan = char(g_pendingScan);
    g_pendingScan = -1;
    return scan;
  }
  const uint16_t word = pc::BiosReadKey();
  const char ch = char(word & 0xFF);
  if (ch == 0) g_pendingScan = word >> 8;
  return ch;
}

void WriteChar(char c) {
  pc::TextCursor cursor = pc::GetTextCursor();
  // A cursor placed outside the screen writes from the nearest cell inside it.
  if (cursor.Row >= pc::kTextRows) cursor.Row = pc::kTextRows - 1;
  if (cursor.Col >= pc::kTextColumns) cursor.Col = pc::kTextColumns - 1;
  switch (c) {
    case '\n': NewLine(cursor.Row); return;
    case '\r': pc::SetTextCursor(cursor.Row, 0); return;
    case '\a': return;
    case '\b':
      if (cursor.Col > 0) pc::SetTextCursor(cursor.Row, cursor.Col - 1);
      return;
    default: break;
  }
  Cell(cursor.Row, cursor.Col)[0] = uint8_t(c);
  Cell(cursor.Row, cursor.Col)[1] = kAttribute;
  if (cursor.Col + 1 >= pc::kTextColumns) {
    NewLine(cursor.Row);
  } else {
    pc::SetTextCursor(cursor.Row, cursor.Col + 1);
  }
}

void Write(std::string_view text) {
  for (char c : text) WriteChar(c);
}

void WriteLn(std::string_view text) {
  Write(text);
  WriteChar('\n');
}

void WriteInt(int32_t value) { Write(std::to_string(value)); }

std::string ReadLn() {
  CursorShown shown;
  std::string line;
  for (;;) {
    const char c = ReadKey();
    if (c == 0) {
      ReadKey();  // an extended key: no character, nothing to edit
    } else if (c == '\r') {
      WriteChar('\n');
      return line;
    } else if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        EraseLastEchoed();
      }
    } else if (c == 0x1B) {
      for (; !line.empty(); line.pop_back()) EraseLastEchoed();
    } else if (uint8_t(c) >= 0x20 && line.size() < kMaxLineInput) {
      line += c;
      WriteChar(c);
    }
  }
}

void GetIntVec(uint8_t number, pc::InterruptHandler& handler) { handler = pc::GetVector(number); }

void SetIntVec(uint8_t number, pc::InterruptHandler handler) { pc::SetVector(number, handler); }
