// The keyboard controller: port 60h holds the last byte the keyboard sent until the next
// one moves in; bytes the keyboard sends meanwhile wait in order. Each waiting byte raises
// the keyboard interrupt (vector 09h) when interrupts can be delivered.
#pragma once

#include <cstdint>
#include <array>
#include <cstddef>

#include "pc/pc.h"

namespace pc {

struct KbcState {
  struct Waiting {
    uint8_t Byte;
    int64_t Time;
    int16_t Character;  // what the keyboard driver makes of a make code (pc.h)
  };
  // At power-on the keyboard reports its self-test passed (AAh): a byte of 80h or more, so
  // a program waiting for a release before a press needs only the press.
  uint8_t Latch = 0xAA;
  int16_t LatchCharacter = kBiosTable;
  bool LatchRead = true;
  // Far more than a keyboard ever holds; a byte beyond it is lost, as on an overrun.
  std::array<Waiting, 256> Queue = {};
  size_t First = 0, Count = 0;
};
extern KbcState g_kbc;

// A byte from the keyboard, with the character the player's layout gives for it (make
// codes of the typing block only; the BIOS's own table for everything else).
void KbcReceive(uint8_t byte, int64_t time, int16_t character = kBiosTable);
bool KbcHasWaiting();
int64_t KbcWaitingTime();  // arrival time of the first waiting byte
void KbcDeliverNext();     // moves it into port 60h and runs the handler of vector 09h
size_t KbcWaitingCount();
// The BIOS keyboard handler takes the byte of the current interrupt without the port's
// polling rules, so a handler that chains to it after reading port 60h itself does not
// make it see the next byte.
uint8_t KbcTakeLatch();
int16_t KbcLatchCharacter();  // the character that came with the byte in port 60h
uint8_t KbcInPort(uint16_t port);  // 60h data, 64h status
void KbcOutPort(uint16_t port, uint8_t value);
void ResetKeyboardController();

}  // namespace pc
