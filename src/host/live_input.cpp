// The stamping rule and the live input queue of live_input.h.
#include "host/live_input.h"

#include <algorithm>

#include "host/keys.h"
#include "host/signals.h"
#include "pc/pc.h"

namespace host {

std::optional<int64_t> StampInput(int64_t raw, int64_t now, int64_t until, int64_t lastEmptyUntil) {
  // With now 5, lastEmptyUntil 5 and until 5, lo becomes 6 and no stamp fits.
  int64_t lo = std::max(now, lastEmptyUntil + 1);
  if (lo > until) return std::nullopt;
  int64_t t = std::clamp(raw, lo, until);
  constexpr int64_t kMs = 1'000'000;
  // Rounding up can't fall below lo: 1,200,001 becomes 2,000,000, but with until at 1,500,000 it
  // stays 1,200,001.
  int64_t whole = (t + kMs - 1) / kMs * kMs;
  return whole <= until ? whole : t;
}

std::optional<pc::KeyEvent> LiveInput::Take(int64_t now, int64_t until, bool closeQuits) {
  while (!queue_.empty()) {
    Pending p = queue_.front();
    std::optional<int64_t> stamp = StampInput(p.Raw, now, until, lastEmptyUntil_);
    // The input is still queued here, so a later wait can take it in its turn.
    if (!stamp) return std::nullopt;
    int64_t t = *stamp;
    queue_.pop_front();
    if (p.In.What == Input::Close) {
      if (closeQuits || close_ == CloseAction::Quit) {
        if (closed_) continue;  // one close is enough: the program is ending
        closed_ = true;
        if (recorder_) recorder_->Close(t);
        throw pc::CloseRequested{};
      }
      if (closeUnanswered_) EndFromOutside();
      closeUnanswered_ = true;
      // The release is pushed first so that the press ends up ahead of it; stamping t again in
      // this wait gives t.
      queue_.push_front({Input{Input::Key, {0, kUsageEscape, false}}, t, true});
      queue_.push_front({Input{Input::Key, {0, kUsageEscape, true}}, t, true});
      continue;
    }
    // The Escape made from a close must not count as an answer to that close.
    if (!p.FromClose) closeUnanswered_ = false;
    pc::KeyEvent event = p.In.Event;
    event.time = t;
    if (recorder_) recorder_->Key(event);
    return event;
  }
  return std::nullopt;
}

void QueueClose(CloseAction action, int64_t time, std::deque<pc::KeyEvent>& queue,
                Recorder* recorder) {
  if (action == CloseAction::Quit) {
    if (recorder) recorder->Close(time);
    throw pc::CloseRequested{};
  }
  // Both events share one time, so their queue order alone puts the press first.
  queue.push_back({time, kUsageEscape, true});
  queue.push_back({time, kUsageEscape, false});
}

}  // namespace host
