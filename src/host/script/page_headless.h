// The headless run in the page (the levels' small pictures): the script carried out inside
// the program's own waits, on the page's one stack, until the page's program runs on a stack
// of its own there too (see docs/architecture.md).
#pragma once

#include <deque>

#include "host/host.h"
#include "host/host_error.h"
#include "host/live_input.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "pc/pc.h"

namespace host {

class PageHeadless : public pc::HostLink {
 public:
  PageHeadless(Script script, CloseAction close, Recorder* recorder)
      : player_(std::move(script)), close_(close), recorder_(recorder) {}
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override;
  void Present() override {}

 private:
  ScriptPlayer player_;
  CloseAction close_;
  Recorder* recorder_;
  std::deque<pc::KeyEvent> queue_;  // the Escape press and release a close stands for
  bool closeUnanswered_ = false;    // a close became Escape and no key came since
};

}  // namespace host
