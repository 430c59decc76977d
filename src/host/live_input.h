// Input that arrives as it comes, from a window or a page: what one input is, the rule that
// stamps it with the machine time of the wait that hands it on, and what a close means.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

#include "host/host.h"
#include "host/recorder.h"
#include "pc/pc.h"

namespace host {

// One input a script or a window hands the machine.
struct Input {
  enum Kind { Key, Close } What = Key;
  pc::KeyEvent Event;  // for Close only the time counts
};

// The machine time at which a host that takes keys as they come (the window) hands on a key
// that arrived at machine time `raw`, in a wait from `now` to `until`: not before `now`, and
// strictly after `lastEmptyUntil`, the end of the last wait that handed nothing on, so that a
// replay of the recording finds the key in the very same wait. Whole milliseconds where they
// fit, so recordings read as people write scripts. Nothing when no such time is in the wait.
std::optional<int64_t> StampInput(int64_t raw, int64_t now, int64_t until, int64_t lastEmptyUntil);

// Input that arrives as it comes, from a window or a page: queued with the machine time it
// arrived at, stamped into the wait that hands it on (StampInput), and a close turned into
// what it means to the program. Both live hosts take their keys through one of these.
class LiveInput {
 public:
  LiveInput(CloseAction close, Recorder* recorder) : close_(close), recorder_(recorder) {}
  void Push(Input::Kind kind, uint16_t usage, bool down, int64_t arrived,
            int16_t character = pc::kBiosTable) {
    queue_.push_back({Input{kind, pc::KeyEvent{0, usage, down, character}}, arrived});
  }
  // The first queued input that may be handed on in the wait from `now` to `until`, stamped
  // and recorded. A close that quits (always, with `closeQuits`) throws pc::CloseRequested;
  // one close is enough, a second is dropped. A close that became Escape followed by another
  // with no key in between ends the program from outside (the first is still unanswered).
  std::optional<pc::KeyEvent> Take(int64_t now, int64_t until, bool closeQuits = false);
  // The wait up to `until` handed nothing on.
  void NothingUntil(int64_t until) { lastEmptyUntil_ = std::max(lastEmptyUntil_, until); }

 private:
  struct Pending {
    Input In;
    int64_t Raw;  // machine time the input arrived at, before it is stamped
    bool FromClose = false;  // the Escape a close became
  };
  CloseAction close_;
  Recorder* recorder_;
  // The `until` of the last wait that handed nothing on: no input may be stamped at or
  // before it, or a replay would hand it on one wait earlier than the live host did.
  int64_t lastEmptyUntil_ = -1;
  std::deque<Pending> queue_;
  bool closed_ = false;
  bool closeUnanswered_ = false;  // a close became Escape and no key came since
};

// Turns a close request into what it means to the program: CloseRequested thrown (Quit) or
// an Escape press and release queued (Escape). Recorded either way.
void QueueClose(CloseAction action, int64_t time, std::deque<pc::KeyEvent>& queue,
                Recorder* recorder);

}  // namespace host
