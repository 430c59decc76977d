// Port 60h and the bytes waiting behind it. Reading the port is an interrupt point. With
// interrupts deliverable, waiting bytes go to the handler one by one; when they cannot be
// delivered (interrupts off, or inside a handler) a read that finds the current byte already
// read moves the next waiting byte in instead, so a program can poll the keyboard itself.
#include "pc/keyboard_controller.h"

#include "pc/clock.h"
#include "pc/interrupts.h"

namespace pc {

KbcState g_kbc;

void ResetKeyboardController() { g_kbc = KbcState{}; }

void KbcReceive(uint8_t byte, int64_t time, int16_t character) {
  if (g_kbc.Count == g_kbc.Queue.size()) return;
  g_kbc.Queue[(g_kbc.First + g_kbc.Count++) % g_kbc.Queue.size()] = {byte, time, character};
}

bool KbcHasWaiting() { return g_kbc.Count != 0; }

int64_t KbcWaitingTime() { return g_kbc.Count == 0 ? kForever : g_kbc.Queue[g_kbc.First].Time; }

size_t KbcWaitingCount() { return g_kbc.Count; }

static void MoveNextIn() {
  g_kbc.Latch = g_kbc.Queue[g_kbc.First].Byte;
  g_kbc.LatchCharacter = g_kbc.Queue[g_kbc.First].Character;
  g_kbc.LatchRead = false;
  g_kbc.First = (g_kbc.First + 1) % g_kbc.Queue.size();
  --g_kbc.Count;
}

void KbcDeliverNext() {
  MoveNextIn();
  RunHandler(0x09);
}

uint8_t KbcTakeLatch() {
  g_kbc.LatchRead = true;
  return g_kbc.Latch;
}

int16_t KbcLatchCharacter() { return g_kbc.LatchCharacter; }

// The current byte if it is unread, else the next waiting one when polling is how bytes
// move; nothing of either: false.
static bool TakeFresh(uint8_t& byte) {
  if (!g_kbc.LatchRead) {
    byte = KbcTakeLatch();
    return true;
  }
  if (!CanDeliver() && KbcHasWaiting()) {
    MoveNextIn();
    byte = KbcTakeLatch();
    return true;
  }
  return false;
}

static uint8_t ReadData() {
  DeliverPending();
  uint8_t byte;
  if (TakeFresh(byte)) return byte;
  // Nothing new: time passes to the next tick or input, then the port shows what it holds.
  WaitForEvent();
  if (TakeFresh(byte)) return byte;
  return g_kbc.Latch;
}

uint8_t KbcInPort(uint16_t port) {
  if (port == 0x60) return ReadData();
  if (port == 0x64) {
    DeliverPending();
    const bool full = !g_kbc.LatchRead || KbcHasWaiting();
    return uint8_t(0x1C | (full ? 1 : 0));  // self-test passed, ready for commands
  }
  return 0xFF;
}

// Bytes written to port 60h go to the keyboard, which takes no command from the programs:
// they are ignored. Controller commands on port 64h are ignored as well.
void KbcOutPort(uint16_t, uint8_t) {}

}  // namespace pc
