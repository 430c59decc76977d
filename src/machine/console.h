// The runtime's keyboard queue, text console and interrupt-vector services, on top of the
// BIOS keyboard buffer, the text screen and the vector table of the emulated PC. Procedural,
// as the programs call their runtime library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/pc.h"

// ---- keyboard queue -------------------------------------------------------------------
// Both are interrupt points. ReadKey waits for a key and returns its character; for a key
// without one it returns 0, and the next call returns the key's scan code.
bool KeyPressed();
char ReadKey();

// ---- console --------------------------------------------------------------------------
// Output goes to the text screen at the cursor in attribute 07h; '\n' ends the line, '\r'
// returns to its start; the screen scrolls up at the bottom. The cursor is the BIOS cursor,
// so INT 10h function 02h places the next output.
constexpr size_t kMaxLineInput = 126;
void Write(std::string_view text);
void WriteLn(std::string_view text = "");
void WriteInt(int32_t value);
void WriteChar(char c);
// Reads a line with echo: Backspace deletes the last character, Esc the whole line, Enter
// ends it (and the line on screen); characters beyond 126 are not taken.
std::string ReadLn();

// ---- interrupt vectors ----------------------------------------------------------------
void GetIntVec(uint8_t number, pc::InterruptHandler& handler);
void SetIntVec(uint8_t number, pc::InterruptHandler handler);
