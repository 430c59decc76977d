// The tables of retro_keys.h. A frontend names keys by the character they give unshifted (as
// SDL 1.2 did); the machine's keys are positions, so each code maps to the US key that gives it.
#include "host/libretro/retro_keys.h"

#include <libretro.h>

#include "host/keys.h"

namespace host {

uint16_t UsageOfRetroKey(unsigned k) {
  // A printable code: the US key that types it (with Shift for + or *, which other layouts
  // type unshifted); the character the event carries is what the program gets.
  if (k > 32 && k < 127)
    if (std::optional<TypedKey> key = KeyForChar(char(k))) return key->Usage;
  if (k >= RETROK_F1 && k <= RETROK_F12) return uint16_t(58 + (k - RETROK_F1));
  if (k >= RETROK_KP1 && k <= RETROK_KP9) return uint16_t(89 + (k - RETROK_KP1));
  switch (k) {
    case RETROK_RETURN: return 40;
    case RETROK_ESCAPE: return 41;
    case RETROK_BACKSPACE: return 42;
    case RETROK_TAB: return 43;
    case RETROK_SPACE: return 44;
    case RETROK_MINUS: return 45;
    case RETROK_EQUALS: return 46;
    case RETROK_LEFTBRACKET: return 47;
    case RETROK_RIGHTBRACKET: return 48;
    case RETROK_BACKSLASH: return 49;
    case RETROK_SEMICOLON: return 51;
    case RETROK_QUOTE: return 52;
    case RETROK_BACKQUOTE: return 53;
    case RETROK_COMMA: return 54;
    case RETROK_PERIOD: return 55;
    case RETROK_SLASH: return 56;
    case RETROK_CAPSLOCK: return 57;
    case RETROK_PRINT: return 70;
    case RETROK_SCROLLOCK: return 71;
    case RETROK_PAUSE:
    case RETROK_BREAK: return 72;
    case RETROK_INSERT: return 73;
    case RETROK_HOME: return 74;
    case RETROK_PAGEUP: return 75;
    case RETROK_DELETE: return 76;
    case RETROK_END: return 77;
    case RETROK_PAGEDOWN: return 78;
    case RETROK_RIGHT: return 79;
    case RETROK_LEFT: return 80;
    case RETROK_DOWN: return 81;
    case RETROK_UP: return 82;
    case RETROK_NUMLOCK: return 83;
    case RETROK_KP_DIVIDE: return 84;
    case RETROK_KP_MULTIPLY: return 85;
    case RETROK_KP_MINUS: return 86;
    case RETROK_KP_PLUS: return 87;
    case RETROK_KP_ENTER: return 88;
    case RETROK_KP0: return 98;
    case RETROK_KP_PERIOD: return 99;
    case RETROK_OEM_102: return 100;
    case RETROK_MENU: return 101;
    case RETROK_LCTRL: return 224;
    case RETROK_LSHIFT: return 225;
    case RETROK_LALT: return 226;
    case RETROK_LSUPER: return 227;
    case RETROK_RCTRL: return 228;
    case RETROK_RSHIFT: return 229;
    case RETROK_RALT:
    case RETROK_MODE: return 230;  // AltGr, as some desktops report it
    case RETROK_RSUPER: return 231;
    default: return 0;
  }
}

DesktopModifiers ModifiersOfRetro(uint16_t m) {
  DesktopModifiers mods;
  mods.Ctrl = (m & RETROKMOD_CTRL) != 0;
  // The frontend reports one Alt; AltGr comes as Ctrl+Alt on some desktops, which LiveTyping
  // reads as AltGr where the key typed a character of its own.
  mods.LeftAlt = (m & RETROKMOD_ALT) != 0 && !mods.Ctrl;
  mods.RightAlt = (m & RETROKMOD_ALT) != 0 && mods.Ctrl;
  return mods;
}

const RetroButton kRetroButtons[] = {
    {RETRO_DEVICE_ID_JOYPAD_B, PadControl::South},
    {RETRO_DEVICE_ID_JOYPAD_A, PadControl::East},
    {RETRO_DEVICE_ID_JOYPAD_Y, PadControl::West},
    {RETRO_DEVICE_ID_JOYPAD_X, PadControl::North},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, PadControl::Back},
    {RETRO_DEVICE_ID_JOYPAD_START, PadControl::Start},
    {RETRO_DEVICE_ID_JOYPAD_L, PadControl::LeftShoulder},
    {RETRO_DEVICE_ID_JOYPAD_R, PadControl::RightShoulder},
    {RETRO_DEVICE_ID_JOYPAD_UP, PadControl::DpadUp},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, PadControl::DpadDown},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, PadControl::DpadLeft},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, PadControl::DpadRight},
    {RETRO_DEVICE_ID_JOYPAD_R2, PadControl::RightTrigger},
};
const int kRetroButtonCount = int(sizeof kRetroButtons / sizeof kRetroButtons[0]);

}  // namespace host
