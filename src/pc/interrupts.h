// Interrupt vectors, the interrupt flag and the interrupt controller (port 20h). Delivery
// happens only at interrupt points and never inside a handler; the controller holds at most
// one timer request while interrupts are off.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace pc {

struct InterruptState {
  InterruptHandler Vectors[256] = {};
  bool Enabled = true;   // IF
  int HandlerDepth = 0;  // handlers running (nothing is delivered while one runs)
  bool TickRequest = false;  // the controller's one held timer request
  int64_t TickRequestTime = 0;
  bool DeliveredSinceFrame = false;
  uint32_t Acknowledged = 0;  // end-of-interrupt commands seen on port 20h
};
extern InterruptState g_interrupts;

bool CanDeliver();            // IF set and no handler running
void RequestTick(int64_t due);  // the timer's output: a request, collapsed with a held one
// Delivers, in due-time order, the held timer request and the keyboard bytes waiting in the
// controller, as long as interrupts can be delivered. Every interrupt point calls it.
void DeliverPending();
// Runs the handler of `vector` as the hardware would: interrupts off while it runs, the
// interrupt flag as it was afterwards.
void RunHandler(uint8_t vector);
// True while `vector` holds what the machine powers on with (the BIOS's handler or an empty
// one): no program code runs when it is called.
bool BiosOwnsVector(uint8_t vector);

uint8_t PicInPort(uint16_t port);
void PicOutPort(uint16_t port, uint8_t value);
void ResetInterrupts();

}  // namespace pc
