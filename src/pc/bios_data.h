// Offsets in the BIOS data area (segment 0040h) that the emulated BIOS keeps up to date, so
// programs that read them directly see what a PC would show them.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kBiosSegment = 0x40;
constexpr uint16_t kShiftFlags = 0x17;     // shift, Ctrl, Alt, lock states
constexpr uint16_t kShiftFlags2 = 0x18;    // left Ctrl/Alt and lock keys held
constexpr uint16_t kKeyBufferHead = 0x1A;  // offset of the next key to read
constexpr uint16_t kKeyBufferTail = 0x1C;  // offset where the next key is stored
constexpr uint16_t kKeyBufferFirst = 0x1E;  // 16 words of ring buffer
constexpr uint16_t kKeyBufferEnd = 0x3E;
constexpr uint16_t kVideoModeByte = 0x49;
constexpr uint16_t kTextColumnsWord = 0x4A;
constexpr uint16_t kCursorPosition = 0x50;  // column, then row, of page 0
constexpr uint16_t kTickCount = 0x6C;       // double word, ticks since midnight
constexpr uint16_t kMidnightFlag = 0x70;
constexpr uint16_t kKeyBufferStart = 0x80;  // word: start of the ring buffer
constexpr uint16_t kKeyBufferLimit = 0x82;  // word: end of the ring buffer
constexpr uint16_t kTextRowsByte = 0x84;    // rows on screen minus one
constexpr uint16_t kKeyboardFlags3 = 0x96;  // E0 prefix seen, right Ctrl/Alt held

constexpr uint32_t kTicksPerDay = 0x1800B0;  // BIOS ticks at the standard rate in 24 hours

}  // namespace pc
