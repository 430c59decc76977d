// The page's headless run of page_headless.h.
#include "host/script/page_headless.h"

#include <algorithm>

#include "host/signals.h"

namespace host {

std::optional<pc::KeyEvent> PageHeadless::Wait(int64_t now, int64_t until) {
  CheckEndingSignal();
  if (queue_.empty()) {
    if (std::optional<Input> in = player_.Next(now, until)) {
      if (in->What == Input::Close) {
        // A second close with no key in between: the first is still unanswered.
        if (closeUnanswered_) EndFromOutside();
        QueueClose(close_, in->Event.time, queue_, recorder_);
        closeUnanswered_ = true;
      } else {
        closeUnanswered_ = false;
        queue_.push_back(in->Event);
      }
    }
  }
  if (!queue_.empty()) {
    pc::KeyEvent event = queue_.front();
    queue_.pop_front();
    event.time = std::max(event.time, now);
    if (recorder_) recorder_->Key(event);
    return event;
  }
  if (player_.EndedBefore(until)) throw ScriptEnded{};
  return std::nullopt;
}

}  // namespace host
