// The loop of live_loop.h. Its steps, once a wake-up: look at the front end's events, hand
// the keys in, run the machine to the wall clock (or to the replay's next command), show the
// screen when it changed and a display frame has passed, and sleep until the program's own
// code runs again, a picture is due or an event comes.
#include "host/live_loop.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "host/host_error.h"
#include "host/hotkeys.h"
#include "host/keys.h"
#include "host/scaling.h"
#include "host/screen.h"
#include "host/signals.h"
#include "pc/dos.h"
#include "pc/run.h"
#include "pc/video.h"

namespace host {

namespace {
constexpr int64_t kMs = kLiveMs;
// A machine time this far ahead is "whenever something happens".
constexpr int64_t kFar = INT64_MAX / 4;
}  // namespace

LiveLoop::LiveLoop(FrontEnd& front, const LoopOptions& options)
    : front_(front),
      options_(options),
      replay_(options.Replay),
      input_(options.Info->Close, options.Record),
      typing_(input_, options.Keyboard) {}

void LiveLoop::Key(KeySource by, uint16_t usage, bool down, bool alt,
                   const DesktopModifiers& mods, std::optional<std::string_view> text,
                   int64_t wall) {
  const int64_t arrived = clock_.ToMachine(wall >= 0 ? wall : front_.WallNow());
  if (by == KeySource::Keyboard) {
    if (down && usage == kUsageReturn && alt) {
      front_.ToggleFullscreen();
      swallowed_.insert(usage);
      return;
    }
    if (down && (usage == kUsagePrintScreen || usage == kUsageScreenshotKey)) {
      Screenshot();
      swallowed_.insert(usage);
      return;
    }
    // Alt+P presses Pause for keyboards without one: its make codes, as the key itself sends.
    if (down && usage == kUsagePauseHotkey && alt) {
      swallowed_.insert(usage);
      if (!replay_) {
        typing_.Flush();
        input_.Push(Input::Key, kUsagePause, true, arrived);
        input_.Push(Input::Key, kUsagePause, false, arrived);
      }
      return;
    }
    if (!down && swallowed_.erase(usage)) return;
  }
  if (replay_ || !KeyNameOf(usage)) return;  // a replay takes its keys from the script
  // Nothing to hand on while another source holds the key too, or for the release of a key
  // pressed before the front end had the keyboard.
  if (!holds_.Hold(by, usage, down)) return;
  if (by == KeySource::Keyboard) {
    typing_.Key(usage, down, arrived, mods, text);
  } else {
    typing_.Flush();
    input_.Push(Input::Key, usage, down, arrived);
  }
}

void LiveLoop::Close() {
  typing_.Flush();
  input_.Push(Input::Close, 0, false, clock_.ToMachine(front_.WallNow()));
}

void LiveLoop::FocusLost() {
  const int64_t arrived = clock_.ToMachine(front_.WallNow());
  for (uint16_t usage : holds_.ReleaseAll()) typing_.Key(usage, false, arrived, {});
  swallowed_.clear();
}

Picture LiveLoop::ScreenshotPicture(const HostSettings& shown) {
  return shown.Shape == Aspect::Square
             ? ScalePictureAs(ScaleMode::Nearest, RenderScreen(), 1280, 800)
             : ScalePictureAs(shown.Scale, RenderScreen(), 1280, 960);
}

std::string LiveLoop::ScreenshotName(const char* program, int number) {
  char file[64];
  std::snprintf(file, sizeof file, "%s-%04d.png", program, number);
  return file;
}

void LiveLoop::Screenshot() {
  const Picture p = ScreenshotPicture(options_.Shots);
  const char* name = options_.Info->Name;
  if (front_.KeepScreenshot(p, ScreenshotName(name, ++shots_))) return;
  for (int n = 1; n < 10000; n++) {
    const std::string file = ScreenshotName(name, n);
    std::string error;
    bool existed = false;
    const std::string path = pc::DosWritePath(file);  // the game folder the program writes
    if (WritePngNew(path, p, error, existed)) {
      std::fprintf(stderr, "%s: screenshot %s\n", name, path.c_str());
      return;
    }
    if (!existed) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return;
    }
  }
  std::fprintf(stderr, "%s: no free screenshot name left\n", name);
}

// The keys and closes that came, stamped and recorded, into the machine: by machine time
// `until` at the latest, the run's deadline, so a key is taken in the run it came before.
void LiveLoop::HandInput(int64_t until) {
  typing_.Flush();
  // In a replay a close always quits: the keyboard is not the program's.
  try {
    while (std::optional<pc::KeyEvent> event =
               input_.Take(pc::Now(), std::max(until, pc::Now()), replay_ != nullptr))
      pc::HandKey(*event);
  } catch (const pc::CloseRequested&) {
    pc::RequestClose();  // the program ends on its own stack at its next wait
  }
}

// What the replay does up to machine time `reached`, where the machine stands waiting, up to
// its first input: what comes after an input is carried out at the machine's next wait, once
// the program has taken it (a screenshot after a key shows what the key did).
void LiveLoop::CarryOutReplay(int64_t reached) {
  Recorder* recorder = options_.Record;
  if (std::optional<Input> in = replay_->Next(pc::Now(), reached)) {
    if (in->What == Input::Close) {
      if (!options_.Virtual) {
        if (recorder) recorder->Close(in->Event.time);
        pc::RequestClose();
        return;
      }
      // A second close with no key in between: the first is still unanswered.
      if (closeUnanswered_) EndFromOutside();
      std::deque<pc::KeyEvent> escape;
      QueueClose(options_.Info->Close, in->Event.time, escape, recorder);
      closeUnanswered_ = true;
      for (pc::KeyEvent& key : escape) {
        key.time = pc::HandKey(key);
        if (recorder) recorder->Key(key);
      }
      return;
    }
    closeUnanswered_ = false;
    in->Event.time = pc::HandKey(in->Event);
    if (recorder) recorder->Key(in->Event);
  }
}

// The first display frame at or after wall time `wall`.
int64_t LiveLoop::NextFrame(int64_t wall) const {
  const int64_t refresh = options_.Refresh;
  if (wall <= frameBase_) return frameBase_;
  return frameBase_ + (wall - frameBase_ + refresh - 1) / refresh * refresh;
}

bool LiveLoop::ShowIfDue(int64_t wall) {
  const bool whole = front_.NeedsDrawing();
  if (!pending_ && !whole) return false;
  if (wall - lastShown_ < options_.Refresh - kMs) return false;
  lastShown_ = wall;
  pending_ = false;
  front_.Show(whole);
  return true;
}

// When to wake: the display frame in which the program's own code runs again, sooner when a
// changed picture waits, the text cursor blinks, the replay's next command is due or the
// front end must look on its own.
int64_t LiveLoop::WakeTime(int64_t wall) {
  int64_t wake = kFar;
  if (resumes_ < kFar / 2 && resumes_ - pc::Now() < LiveClock::kStall * 36000)
    wake = NextFrame(clock_.ToWall(resumes_));
  if (pending_ || front_.NeedsDrawing()) wake = std::min(wake, lastShown_ + options_.Refresh - kMs);
  if (pc::VideoMode() != 0x13 && pc::GetTextCursor().Shown)
    wake = std::min(wake, NextBlinkChange(wall));
  if (replay_ && !replay_->Done()) wake = std::min(wake, clock_.ToWall(replay_->Time()));
  if (std::optional<int64_t> look = front_.NextLook()) wake = std::min(wake, *look);
  return wake;
}

int LiveLoop::Run(int (*program)()) {
  pc::StartProgram(program);
  // However the loop ends, the program's stack unwinds before the loop's callers go on.
  struct StopProgram {
    ~StopProgram() { pc::StopProgram(); }
  } stop;
  int64_t wall = front_.WallNow();
  clock_.Start(wall);
  frameBase_ = plannedWake_ = wall;
  bool look = true;  // the front end's events are looked at once a wake-up
  for (;;) {
    try {
      CheckEndingSignal();
    } catch (const pc::CloseRequested&) {
      pc::RequestClose();  // the program ends on its own stack at its next wait
    }
    if (look) front_.Poll(*this);
    look = false;
    wall = front_.WallNow();
    // Away from the front end the machine's time stands still: only a close goes on.
    const bool away = front_.Away();
    if (int64_t gone = away ? 0 : front_.TakeAway()) clock_.StoodStill(gone);  // on where it stood
    int64_t target = kFar;
    if (away) {
      target = pc::Now();
    } else if (!options_.Virtual) {
      // Further behind than a stall (a dragged window, a debugger), the machine carries on
      // from where it stood instead of catching up in a burst.
      const int64_t behind = wall - std::max(clock_.ToWall(reached_), plannedWake_);
      if (behind > LiveClock::kStall) clock_.StoodStill(behind);
      target = clock_.ToMachine(wall);
    }
    // A key that came while the machine slept behind the clock is stamped into the step it
    // sleeps in, as if it had been awake: the program has it as soon as it could.
    HandInput(std::min(target, stepEnd_));
    int64_t deadline = target;
    int64_t replayAt = kFar;
    if (replay_ && !away) {
      // Used up, the replay ends when the machine asks for time beyond its end.
      replayAt = replay_->Done() ? replay_->Time() + 1 : replay_->Time();
      deadline = std::min(deadline, replayAt);
    }
    const pc::RunResult run = pc::RunUntil(deadline);
    front_.Ran();
    stepEnd_ = run.Why == pc::RunStop::Deadline ? run.StepEnd : kFar;
    if (run.Why == pc::RunStop::Ended) return run.ExitCode;
    if (run.Why == pc::RunStop::Frame) {
      if (!options_.Virtual && screen_.Changed(wall)) pending_ = true;
      continue;
    }
    if (away) {
      if (!ShowIfDue(wall))
        front_.Sleep(wall + (pending_ || front_.NeedsDrawing() ? 5 : 100) * kMs);
      look = true;
      continue;
    }
    reached_ = deadline;
    resumes_ = run.Resumes;
    if (deadline == replayAt) {
      if (replay_->Done()) throw ScriptEnded{};
      try {
        CarryOutReplay(deadline);
      } catch (const pc::CloseRequested&) {
        pc::RequestClose();
      }
      continue;
    }
    if (deadline < target) continue;
    // Caught up with the wall clock: what the machine shows now is this frame's picture.
    if (screen_.Changed(wall)) pending_ = true;
    if (ShowIfDue(wall)) {
      look = true;  // drawing may have read events the sleep would not see
      continue;
    }
    plannedWake_ = WakeTime(wall);
    front_.Sleep(plannedWake_);
    look = true;
  }
}

}  // namespace host
