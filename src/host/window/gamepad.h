// Pads and joysticks in the window: every game controller SDL recognises (and any other
// joystick by its first axes and buttons) is opened at start and when plugged in, and its
// buttons and sticks become presses and releases of the keys of pad_map.h. The window hands
// those on as it hands on keys, so the program only ever sees a keyboard.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host/host.h"
#include "host/pad_map.h"

namespace host {

class Gamepads {
 public:
  // Opens SDL's game controller subsystem (after the video one) and every pad plugged in.
  explicit Gamepads(const ProgramInfo& info);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // The key changes an SDL event brings (pads plugged in or out, buttons, axes, hats).
  std::vector<PadKey> Handle(const SDL_Event& event);
  // The window let go of every key itself (focus lost): the pads hold nothing any more.
  void Forget() { presses_.Forget(); }
  // How long the window may sleep before it looks at the pads again: SDL reads them only
  // when the window asks for its events, and they do not wake a sleep on the display.
  int64_t PollInterval() const;
  // Reads the pads and looks for pads plugged in or out, when PollInterval has passed since
  // the last time (`now` in wall nanoseconds); their events then come with the window's. SDL
  // would do it at every look for events, each time polling its device monitors.
  void Update(int64_t now);

 private:
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id, std::vector<PadKey>& out);
  void Control(SDL_JoystickID id, PadControl control, int direction, std::vector<PadKey>& out);

  bool started_ = false;
  int64_t lastUpdate_ = 0;  // when the pads were last read
  ProgramInfo info_;
  PadPresses presses_;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::map<SDL_JoystickID, SDL_Joystick*> joysticks_;  // those without a controller mapping
};

}  // namespace host
