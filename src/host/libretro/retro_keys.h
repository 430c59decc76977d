// What the frontend's input means to the machine: its key codes as the physical keys the
// machine knows (USB HID usages), its modifier bits as the desktop's, and the RetroPad's
// buttons and stick as the controls the program's pad table names.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "host/live_typing.h"

namespace host {

// The key a frontend key code (retro_key) stands for; 0 for one the machine has no key for.
uint16_t UsageOfRetroKey(unsigned keycode);
// The modifiers a key event carries (retro_mod bits), with the character it typed.
DesktopModifiers ModifiersOfRetro(uint16_t modifiers);

// A RetroPad's buttons in the order they are polled: RETRO_DEVICE_ID_JOYPAD_* and the control
// each one is, by position (B is the bottom button, South).
struct RetroButton {
  unsigned Id;
  PadControl Control;
};
extern const RetroButton kRetroButtons[];
extern const int kRetroButtonCount;

}  // namespace host
