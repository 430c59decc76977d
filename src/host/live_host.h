// What a live front end's library gives the host core: its session (the SDL2 window, or the
// web page in the browser build) and its HostMain. Each front end is a library of its own over
// the core, and the build links the programs with one of them; the header names no SDL type.
#pragma once

#include <memory>
#include <optional>

#include "host/host.h"
#include "host/host_settings.h"
#include "host/layouts.h"
#include "host/recorder.h"
#include "host/script_player.h"

namespace host {

class FrontEnd;  // live_loop.h

struct LiveOptions {
  HostSettings Settings;         // this run's: host.cfg's with the command line's laid over it
  HostSettings Remembered;       // host.cfg's alone, what the run leaves unchanged
  bool DisplayChosen = false;    // --display: the window opens in the middle of that display
  bool SizeChosen = false;       // --size: a size that does not fit the display is said to
  std::optional<Script> Replay;  // play this script; the keyboard only closes the window
  bool NoPad = false;            // leave pads and joysticks alone
  const Layout* Keyboard = nullptr;  // --keyboard: characters from this layout, not the desktop's
};

// Opens the window (throws HostError with a clear message when no display can be used),
// attaches it to the machine and sets the time of day; it stays attached until destroyed.
class LiveSession {
 public:
  virtual ~LiveSession() = default;
  // The time of day the machine starts with: the wall clock's, or the replayed script's.
  virtual uint32_t StartTimeOfDay() const = 0;
  // The settings to remember for the next run: the remembered ones with what the player
  // changed in the window (its size, position and display, fullscreen); none where the host
  // keeps no settings file (the page).
  virtual std::optional<HostSettings> Settings() const { return std::nullopt; }
  // The front end the live loop drives, the replay it carries out (none), and the length of
  // its display frame.
  virtual FrontEnd* Front() { return nullptr; }
  virtual ScriptPlayer* Replay() { return nullptr; }
  virtual int64_t Refresh() const { return 16'666'667; }
};
// For test programs that drive the window with SDL's own virtual devices: the window may then
// open on a video driver that shows nothing (SDL's dummy). The programs never call it, so for
// players such a driver stays "no display".
void AllowInvisibleDisplay();

// Opens a front end's live session (throws HostError when it cannot).
using OpenLive = std::unique_ptr<LiveSession> (*)(const ProgramInfo& info,
                                                  const LiveOptions& options, Recorder* recorder);
// The host entry of host.h, with the build's live front end: each front end's library defines
// HostMain by calling this with its own opener (nullptr where the build has none: headless
// runs only) and the headless host (host/headless), which every build has for --headless.
int HostMainWith(int argc, char** argv, const ProgramInfo& info, int (*run)(), OpenLive open,
                 FrontEnd& headless);

}  // namespace host
