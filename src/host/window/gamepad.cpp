// The pads of gamepad.h. Game controllers are read through SDL's mapping database (its own,
// a gamecontrollerdb.txt in the game folder, and SDL_GAMECONTROLLERCONFIG, which SDL reads
// itself); a joystick SDL has no mapping for is read as its axes 0 and 1, its first hat and
// buttons 0-7 in the order south, east, west, north, shoulders, Back, Start.
#include "host/window/gamepad.h"

#include <filesystem>

#include "host/live_core.h"
#include "pc/dos.h"

namespace host {

namespace {
constexpr int64_t kMs = 1'000'000;
// With a pad open its input is looked at at least this often while the program sleeps (the
// game's and the editor's timer wakes the window every 7.9 ms anyway, a program on the
// standard timer every 55 ms); without one a pad plugged in is noticed within this.
constexpr int64_t kPadPoll = 8 * kMs;
constexpr int64_t kPlugPoll = 250 * kMs;

bool ButtonControl(int button, PadControl& control) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: control = PadControl::South; return true;
    case SDL_CONTROLLER_BUTTON_B: control = PadControl::East; return true;
    case SDL_CONTROLLER_BUTTON_X: control = PadControl::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: control = PadControl::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: control = PadControl::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: control = PadControl::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: control = PadControl::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: control = PadControl::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: control = PadControl::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: control = PadControl::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: control = PadControl::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: control = PadControl::DpadRight; return true;
    default: return false;
  }
}

// A plain joystick's buttons 0-7, in the order most pads without a mapping number them.
bool JoystickButtonControl(int button, PadControl& control) {
  static const PadControl kOrder[] = {
      PadControl::South,        PadControl::East,          PadControl::West,
      PadControl::North,        PadControl::LeftShoulder,  PadControl::RightShoulder,
      PadControl::Back,         PadControl::Start};
  if (button < 0 || button >= int(sizeof kOrder / sizeof kOrder[0])) return false;
  control = kOrder[button];
  return true;
}
}  // namespace

Gamepads::Gamepads(const ProgramInfo& info)
    : info_(info) {
  // Without the subsystem there are no pads; the keyboard works all the same.
  // The pads are read on their own schedule (Update), not at every look for events.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  started_ = true;
  std::string db = pc::DosReadPath("gamecontrollerdb.txt");
  std::error_code error;
  if (std::filesystem::is_regular_file(db, error))
    SDL_GameControllerAddMappingsFromFile(db.c_str());
  for (int i = 0; i < SDL_NumJoysticks(); i++) Open(i);
}

Gamepads::~Gamepads() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  for (auto& [id, j] : joysticks_) SDL_JoystickClose(j);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int64_t Gamepads::PollInterval() const {
  return controllers_.empty() && joysticks_.empty() ? kPlugPoll : kPadPoll;
}

void Gamepads::Update(int64_t now) {
  // A wake-up a little early for its look still reads them: the sleeps end on the display's
  // frames, not on this schedule.
  if (!started_ || now - lastUpdate_ < PollInterval() - kMs) return;
  lastUpdate_ = now;
  SDL_JoystickUpdate();
}

void Gamepads::Open(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || controllers_.count(id) || joysticks_.count(id)) return;  // already open
  if (SDL_IsGameController(deviceIndex)) {
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_[id] = c;
  } else if (SDL_Joystick* j = SDL_JoystickOpen(deviceIndex)) {
    joysticks_[id] = j;
  }
}

void Gamepads::Close(SDL_JoystickID id, std::vector<PadKey>& out) {
  presses_.Unplug(id, out);
  if (auto c = controllers_.find(id); c != controllers_.end()) {
    SDL_GameControllerClose(c->second);
    controllers_.erase(c);
  }
  if (auto j = joysticks_.find(id); j != joysticks_.end()) {
    SDL_JoystickClose(j->second);
    joysticks_.erase(j);
  }
}

void Gamepads::Control(SDL_JoystickID id, PadControl control, int direction,
                       std::vector<PadKey>& out) {
  // The move and fire keys as the program compares them at this moment: the editor's game
  // settings form changes them at once.
  presses_.Set(id, control,
               PadUsage(info_.Pads, PlayKeysOf(PlayScansOf(info_)), control, direction), out);
}

std::vector<PadKey> Gamepads::Handle(const SDL_Event& e) {
  std::vector<PadKey> out;
  PadControl control;
  switch (e.type) {
    case SDL_JOYDEVICEADDED:  // comes for controllers too, and for every pad there at start
      Open(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      Close(e.jdevice.which, out);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (controllers_.count(e.cbutton.which) && ButtonControl(e.cbutton.button, control))
        Control(e.cbutton.which, control, e.cbutton.state == SDL_PRESSED ? 1 : 0, out);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (!controllers_.count(e.caxis.which)) break;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        Control(e.caxis.which, PadControl::LeftStickX, AxisDirection(e.caxis.value), out);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        Control(e.caxis.which, PadControl::LeftStickY, AxisDirection(e.caxis.value), out);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        Control(e.caxis.which, PadControl::RightTrigger, AxisDirection(e.caxis.value), out);
      break;
    // A controller's own joystick sends these as well: only plain joysticks are read so.
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (joysticks_.count(e.jbutton.which) && JoystickButtonControl(e.jbutton.button, control))
        Control(e.jbutton.which, control, e.jbutton.state == SDL_PRESSED ? 1 : 0, out);
      break;
    case SDL_JOYAXISMOTION:
      if (!joysticks_.count(e.jaxis.which) || e.jaxis.axis > 1) break;
      Control(e.jaxis.which, e.jaxis.axis == 0 ? PadControl::LeftStickX : PadControl::LeftStickY,
              AxisDirection(e.jaxis.value), out);
      break;
    case SDL_JOYHATMOTION: {
      if (!joysticks_.count(e.jhat.which) || e.jhat.hat != 0) break;
      uint8_t v = e.jhat.value;
      Control(e.jhat.which, PadControl::DpadUp, (v & SDL_HAT_UP) ? 1 : 0, out);
      Control(e.jhat.which, PadControl::DpadDown, (v & SDL_HAT_DOWN) ? 1 : 0, out);
      Control(e.jhat.which, PadControl::DpadLeft, (v & SDL_HAT_LEFT) ? 1 : 0, out);
      Control(e.jhat.which, PadControl::DpadRight, (v & SDL_HAT_RIGHT) ? 1 : 0, out);
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace host
