// The headless host: no window and no sleeping. Machine time jumps from wait to wait while a
// script hands the machine its keys and writes its screenshots, so a run is a pure function
// of the script.
#pragma once

#include <deque>

#include "host/host.h"
#include "host/host_error.h"
#include "host/live_input.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "pc/pc.h"

namespace host {

class HeadlessHost : public pc::HostLink {
 public:
  HeadlessHost(Script script, CloseAction close, Recorder* recorder)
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
