// The headless host: no window and no sleeping. The live loop runs on a virtual clock, from
// one command of the script to the next, so a run is a pure function of the script. Every
// build has it for --headless: each front end's HostMain hands it to the host core.
#pragma once

#include "host/live_loop.h"
#include "pc/pc.h"

namespace host {

class HeadlessHost : public FrontEnd {
 public:
  int64_t WallNow() override { return pc::Now(); }
  void Poll(LiveLoop&) override {}
  void Sleep(int64_t) override {}
  void Show(bool) override {}
};

}  // namespace host
