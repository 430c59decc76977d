// Interrupt vectors, the interrupt flag and the interrupt controller. Handlers are plain
// functions called through the vector table; the depth count keeps them from nesting, and a
// timer request that meets a held one is lost, as with the real controller.
#include "pc/interrupts.h"

#include "pc/bios_keyboard.h"
#include "pc/keyboard_controller.h"
#include "pc/timer.h"

namespace pc {

InterruptState g_interrupts;

static void EmptyHandler() {}

void ResetInterrupts() {
  g_interrupts = InterruptState{};
  for (auto& v : g_interrupts.Vectors) v = EmptyHandler;
  g_interrupts.Vectors[0x08] = BiosTimerHandler;
  g_interrupts.Vectors[0x09] = BiosKeyboardHandler;
}

InterruptHandler GetVector(uint8_t number) { return g_interrupts.Vectors[number]; }

bool BiosOwnsVector(uint8_t vector) {
  InterruptHandler h = g_interrupts.Vectors[vector];
  if (vector == 0x08) return h == BiosTimerHandler;
  if (vector == 0x09) return h == BiosKeyboardHandler;
  return h == EmptyHandler;
}

void SetVector(uint8_t number, InterruptHandler handler) {
  g_interrupts.Vectors[number] = handler != nullptr ? handler : EmptyHandler;
}

void DisableInterrupts() { g_interrupts.Enabled = false; }

void EnableInterrupts() {
  g_interrupts.Enabled = true;
  DeliverPending();
}

bool InterruptsEnabled() { return g_interrupts.Enabled; }

bool CanDeliver() { return g_interrupts.Enabled && g_interrupts.HandlerDepth == 0; }

void RequestTick(int64_t due) {
  if (g_interrupts.TickRequest) return;  // collapses with the request already held
  g_interrupts.TickRequest = true;
  g_interrupts.TickRequestTime = due;
}

namespace {
// Restores the flag and the depth also when a handler leaves by an exception (a halt, or a
// host ending the run inside a wait).
struct HandlerFrame {
  bool SavedFlag;
  HandlerFrame() : SavedFlag(g_interrupts.Enabled) {
    g_interrupts.Enabled = false;
    ++g_interrupts.HandlerDepth;
  }
  ~HandlerFrame() {
    --g_interrupts.HandlerDepth;
    g_interrupts.Enabled = SavedFlag;
  }
};
}  // namespace

void RunHandler(uint8_t vector) {
  HandlerFrame frame;
  g_interrupts.Vectors[vector]();
}

void DeliverPending() {
  while (CanDeliver()) {
    const bool tick = g_interrupts.TickRequest;
    const bool key = KbcHasWaiting();
    if (!tick && !key) break;
    g_interrupts.DeliveredSinceFrame = true;
    // The timer has the higher priority when both fell due at the same moment.
    if (tick && (!key || g_interrupts.TickRequestTime <= KbcWaitingTime())) {
      g_interrupts.TickRequest = false;
      RunHandler(0x08);
    } else {
      KbcDeliverNext();
    }
  }
}

uint8_t PicInPort(uint16_t) { return 0; }

void PicOutPort(uint16_t port, uint8_t value) {
  // Delivery does not wait for the acknowledgement; it is counted so tests can see it.
  if (port == 0x20 && value == 0x20) ++g_interrupts.Acknowledged;
}

}  // namespace pc
