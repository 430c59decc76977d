// The one loop every front end runs the program in: it drives the machine to a deadline
// (pc/run.h) and owns the clock and its catch-up, the pause while the front end is away, the
// keys handed in and their recording, the replay of a script by machine time, the detection
// of a changed screen, the screenshot and the ending. A front end only adapts: it turns its
// events into the loop's calls, shows pictures, and sleeps when told to.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "host/host.h"
#include "host/host_settings.h"
#include "host/live_core.h"
#include "host/live_input.h"
#include "host/live_typing.h"
#include "host/screen.h"
#include "host/recorder.h"
#include "host/script_player.h"
#include "pc/run.h"

namespace host {

class LiveLoop;

// What a front end gives the loop. The headless one keeps a virtual clock that a sleep moves.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Wall time in nanoseconds, on any fixed origin.
  virtual int64_t WallNow() = 0;
  // Turns the events that came since the last call into the loop's calls (Key, Close, ...).
  virtual void Poll(LiveLoop& loop) = 0;
  // Sleeps until wall time `wake`, or until an event or an ending signal comes. The desktop's
  // repeats of a held key should not end it (the machine's keyboard makes its own).
  virtual void Sleep(int64_t wake) = 0;
  // Shows the machine's screen as it is now; `whole` when all of it must be drawn again.
  virtual void Show(bool whole) = 0;
  // Whether the front end is away (unfocused or minimised with the focus pause on): the
  // machine's time stands still meanwhile.
  virtual bool Away() { return false; }
  // The wall time spent away since the last call, once back.
  virtual int64_t TakeAway() { return 0; }
  // Whether it must be drawn whole although the screen is unchanged (exposed, resized).
  virtual bool NeedsDrawing() { return false; }
  // Alt+Enter.
  virtual void ToggleFullscreen() {}
  // The soonest wall time it must look again on its own (a pad's poll), or none.
  virtual std::optional<int64_t> NextLook() { return std::nullopt; }
  // After each run of the machine (the page keeps the files the program wrote).
  virtual void Ran() {}
  // A screenshot the loop made and named: true when the front end kept it itself (the page
  // offers it as a download); false, and the loop writes it into the game folder.
  virtual bool KeepScreenshot(const Picture&, const std::string&) { return false; }
};

struct LoopOptions {
  const ProgramInfo* Info = nullptr;
  Recorder* Record = nullptr;        // the session's recording, if any
  ScriptPlayer* Replay = nullptr;    // keys, closes and files by machine time from a script
  bool Virtual = false;              // the headless host: no wall clock, the script's time
  const Layout* Keyboard = nullptr;  // --keyboard's layout: the characters the keys give
  int64_t Refresh = 16'666'667;      // a display frame of the front end
  HostSettings Shots;                // the scaling a screenshot takes (Scale, Shape)
  std::deque<pc::KeyEvent> TypedAhead;  // keys typed ahead of the player's (--import), unrecorded
};

class LiveLoop {
 public:
  LiveLoop(FrontEnd& front, const LoopOptions& options);
  // Runs `program` to its end and returns its exit code. Throws ScriptEnded when a replay
  // runs out before the program ends (the program is stopped first), and what the program
  // or a recording throws.
  int Run(int (*program)());

  // ---- what a front end calls from Poll ----
  // A key of `by` at wall time `wall`; `alt` with an Alt key down. Hotkeys (Alt+Enter,
  // Print Screen, F12, Alt+P) stay with the host; a key held by another source already goes
  // down once. The key's character comes with it (`text`, the page) or after it (Text).
  // `wall`: when the key came, where the front end knows it better than now (the page).
  void Key(KeySource by, uint16_t usage, bool down, bool alt, const DesktopModifiers& mods,
           std::optional<std::string_view> text = std::nullopt, int64_t wall = -1);
  void Text(std::string_view utf8) { typing_.Text(utf8); }
  // The front end's close button.
  void Close();
  // The front end lost the keyboard: every key held is let go.
  void FocusLost();
  // Print Screen: the screen scaled as the front end shows it, into the next free
  // "<name>-NNNN.png" of the folder the program writes.
  void Screenshot();
  // The screenshot's picture: the screen scaled as the front end shows it (4:3 at 1280x960 in
  // the settings' scaling, or square pixels nearest at 1280x800), and its name, "<name>-NNNN.png".
  static Picture ScreenshotPicture(const HostSettings& shown);
  static std::string ScreenshotName(const char* program, int number);
  bool Replaying() const { return replay_ != nullptr; }
  bool WantsText() const { return typing_.WantsText(); }
  // The wall time the machine's time `machine` falls on.
  int64_t ToWall(int64_t machine) const { return clock_.ToWall(machine); }

 private:
  int64_t Before();
  std::optional<int> After(const pc::RunResult& run);
  void HandInput(int64_t until);
  void CarryOutReplay(int64_t reached);
  int64_t NextFrame(int64_t wall) const;
  bool ShowIfDue(int64_t wall);
  int64_t WakeTime(int64_t wall);

  FrontEnd& front_;
  LoopOptions options_;
  ScriptPlayer* replay_;
  LiveClock clock_;
  LiveInput input_;
  LiveTyping typing_;
  KeyHolds holds_;
  std::set<uint16_t> swallowed_;  // hotkeys down: their release stays with the host
  ScreenWatch screen_;
  bool pending_ = true;    // a changed screen waits to be shown
  int64_t lastShown_ = INT64_MIN / 2;
  int64_t frameBase_ = 0;  // a display frame's wall time: wake-ups keep to its grid
  int64_t reached_ = 0;    // the machine time the machine last ran to
  int64_t plannedWake_ = 0;
  int64_t resumes_ = 0;
  int shots_ = 0;                  // screenshots a front end kept itself
  int64_t stepEnd_ = INT64_MAX;    // the end of the step the machine waits in (RunResult)
  // Between Before and After: this wake-up's wall time, whether the front end is away, the
  // machine time it runs to (the wall clock's), the replay's next command and the deadline.
  int64_t wall_ = 0;
  bool away_ = false;
  bool look_ = true;  // the front end's events are looked at once a wake-up
  int64_t target_ = 0, replayAt_ = 0, deadline_ = 0;
  bool closeUnanswered_ = false;   // a replayed close became Escape and no key came since
};

}  // namespace host
