// A test program that drives the real window host with SDL's virtual joysticks. It plugs in
// pads and moves their buttons, axes and hats as a pad file says, and runs either a probe
// that logs every byte reaching the keyboard controller (port 60h) after each mark, or the
// game or the editor itself, with the pad file played alongside it in wall-clock time.
//
//   zk_pad_probe [--name NAME] [--game | --editor] [--plugged] PADFILE [host options...]
//
// Pad file lines: `attach controller` | `attach joystick` (pads are numbered from 0 in
// attach order), `button PAD N 0|1`, `axis PAD N VALUE`, `hat PAD VALUE`, `detach PAD`,
// `guid PAD` (logs the pad's GUID), `unfocus`, `wait MS`, `mark TEXT`. --plugged attaches the first pad before the window opens.
// The probe writes pad.log: one line per mark, "TEXT:" and the bytes in hex.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/state.h"
#include "editor/description.h"
#include "editor/editor.h"
#include "game/description.h"
#include "game/game.h"
#include "host/host.h"
#include "host/live_host.h"
#include "machine/runtime.h"
#include "pc/dos.h"
#include "pc/pc.h"

namespace {

std::vector<std::string> g_lines;
std::vector<SDL_Joystick*> g_pads;
std::vector<SDL_JoystickID> g_ids;
std::string g_log;

void Attach(bool controller) {
  SDL_VirtualJoystickDesc d;
  SDL_zero(d);
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  if (controller) {  // SDL maps a virtual controller's buttons and axes in its own order
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  } else {
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2, d.nbuttons = 8, d.nhats = 1;
    d.name = "Probe Stick";
  }
  int index = SDL_JoystickAttachVirtualEx(&d);
  if (index < 0) {
    std::fprintf(stderr, "attach: %s\n", SDL_GetError());
    std::exit(3);
  }
  g_pads.push_back(SDL_JoystickOpen(index));
  g_ids.push_back(SDL_JoystickGetDeviceInstanceID(index));
}

// Carries out one pad line; false for `wait` and `mark`, which the caller handles.
bool PadLine(const std::string& line, int* waitMs, std::string* mark) {
  std::istringstream in(line);
  std::string what;
  in >> what;
  int pad = 0, n = 0, value = 0;
  if (what == "attach") {
    std::string kind;
    in >> kind;
    Attach(kind == "controller");
  } else if (what == "button" && in >> pad >> n >> value) {
    SDL_JoystickSetVirtualButton(g_pads.at(pad), n, Uint8(value));
  } else if (what == "axis" && in >> pad >> n >> value) {
    SDL_JoystickSetVirtualAxis(g_pads.at(pad), n, Sint16(value));
  } else if (what == "hat" && in >> pad >> value) {
    SDL_JoystickSetVirtualHat(g_pads.at(pad), 0, Uint8(value));
  } else if (what == "detach" && in >> pad) {
    SDL_JoystickClose(g_pads.at(pad));
    for (int k = 0; k < SDL_NumJoysticks(); k++)
      if (SDL_JoystickGetDeviceInstanceID(k) == g_ids.at(pad)) SDL_JoystickDetachVirtual(k);
  } else if (what == "unfocus") {  // the window loses the focus, as a window manager says
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
  } else if ((what == "keydown" || what == "keyup") && in >> value) {
    // A key of the keyboard by its usage, as the desktop hands it to the window.
    SDL_Event e;
    SDL_zero(e);
    e.type = what == "keydown" ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_Scancode(value);
    e.key.state = what == "keydown" ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  } else if (what == "guid" && in >> pad) {  // the pad's GUID, for a mapping file
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(g_pads.at(pad)), guid, sizeof guid);
    g_log += std::string(" guid ") + guid;
  } else if (what == "wait" && in >> value) {
    *waitMs = value;
    return false;
  } else if (what == "mark") {
    std::getline(in >> std::ws, *mark);
    return false;
  } else if (!what.empty()) {
    std::fprintf(stderr, "bad pad line: %s\n", line.c_str());
    std::exit(3);
  }
  return true;
}

void FlushLog() { std::ofstream("pad.log", std::ios::binary) << g_log << "\n"; }

void LogByte() {
  char hex[8];
  std::snprintf(hex, sizeof hex, " %02X", pc::InPort(0x60));
  g_log += hex;
  pc::OutPort(0x20, 0x20);
}

// The probe program: every byte the keyboard controller delivers is logged; each pad line
// is followed by 40 ms of machine time, in which the window hands on what it brought.
int Probe() {
  try {
    pc::SetVector(0x09, LogByte);
    bool first = true;
    for (const std::string& line : g_lines) {
      int waitMs = 0;
      std::string mark;
      if (PadLine(line, &waitMs, &mark)) {
        pc::Delay(40'000'000);
      } else if (waitMs) {
        pc::Delay(int64_t(waitMs) * 1'000'000);
      } else {
        g_log += (first ? "" : "\n") + mark + ":";
        first = false;
        FlushLog();
      }
    }
    pc::Delay(40'000'000);
    FlushLog();
    return 0;
  } catch (const pc::CloseRequested&) {
    return 0;
  }
}

// The game or the editor, with the pad file played meanwhile in wall-clock time by a thread
// of its own (SDL's joystick calls may come from any thread). It stops when the program ends.
std::mutex g_mutex;
std::condition_variable g_stop;
bool g_stopped = false;

void PlayPads() {
  std::unique_lock<std::mutex> lock(g_mutex);
  for (const std::string& line : g_lines) {
    int waitMs = 0;
    std::string mark;
    if (!PadLine(line, &waitMs, &mark) && waitMs &&
        g_stop.wait_for(lock, std::chrono::milliseconds(waitMs), [] { return g_stopped; }))
      return;
  }
}

void (*g_program)() = nullptr;

int Program() {
  std::thread pads(PlayPads);
  int code = RunProgram(g_program);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stopped = true;
  }
  g_stop.notify_all();
  pads.join();
  return code;
}

}  // namespace

// Standing in for a program, the probe compares the keys of the settings file in its folder,
// read as the programs read it at their start: the whole record, or the defaults.
uint32_t ProbePlayKeys() {
  int handle = -1;
  if (pc::DosOpen("zkrent.cfg", handle) != pc::kDosOk) return 0;
  uint8_t record[21];
  uint16_t done = 0;
  uint16_t code = pc::DosRead(handle, record, sizeof record, done);
  pc::DosClose(handle);
  if (code != pc::kDosOk || done < sizeof record) return 0;
  return uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16;
}

int main(int argc, char** argv) {
  host::ProgramInfo info{"zkgame", "probe", host::CloseAction::Quit};
  info.Pads = GamePads;
  info.PlayKeys = ProbePlayKeys;
  bool plugged = false;
  std::vector<char*> rest{argv[0]};
  int i = 1;
  for (; i < argc; i++) {
    if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
      info.Name = argv[++i];
      // Standing in for the editor, the probe's pads follow the editor's table.
      if (std::strcmp(info.Name, "zkedit") == 0) info.Pads = EditorPads;
    } else if (std::strcmp(argv[i], "--game") == 0) {
      g_program = ZkGameMain;
      info.PlayKeys = PlayKeysNow;
    } else if (std::strcmp(argv[i], "--editor") == 0) {
      g_program = RunEditor;
      info = {"zkedit", "probe", host::CloseAction::Escape};
      info.Pads = EditorPads;
      info.PlayKeys = PlayKeysNow;
    } else if (std::strcmp(argv[i], "--plugged") == 0) {
      plugged = true;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "usage: zk_pad_probe [--name NAME] [--game | --editor] [--plugged] PADFILE ...\n");
    return 2;
  }
  std::ifstream in(argv[i++]);
  for (std::string line; std::getline(in, line);) g_lines.push_back(line);
  for (; i < argc; i++) rest.push_back(argv[i]);

  host::AllowInvisibleDisplay();
  // The window has no focus on a display that shows nothing; pads must still be heard.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (plugged) {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    Attach(true);
  }
  return host::HostMain(int(rest.size()), rest.data(), info, g_program ? Program : Probe);
}
