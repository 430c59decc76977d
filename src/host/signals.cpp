// The ending signals of signals.h. The handler only notes the signal and wakes the host's
// sleep through a pipe; everything else happens at the next wait, outside the handler.
#include "host/signals.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "host/host_error.h"
#include "host/live_input.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "pc/pc.h"

namespace host {
namespace {

volatile sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
const ProgramInfo* g_info = nullptr;
bool g_kept = false, g_keptWork = false;  // the end recorded; the work kept
Recorder* g_recorder = nullptr;

void OnEndingSignal(int number) {
  if (g_signal != 0) _exit(128 + number);  // asked twice: the program did not get to it
  g_signal = number;
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(g_pipe[1], &byte, 1);
    (void)ignored;
  }
}

}  // namespace

void CatchEndingSignals(const ProgramInfo& info) {
  g_info = &info;
  g_kept = g_keptWork = false;
  if (g_pipe[0] < 0 && pipe(g_pipe) == 0) {
    for (int fd : g_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : g_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

void RecordEndingIn(Recorder* recorder) { g_recorder = recorder; }

int EndingSignal() { return g_signal; }

int EndingSignalFd() { return g_pipe[0]; }

void CheckEndingSignal() {
  if (g_signal != 0) EndFromOutside();
}

void EndFromOutside() {
  // The user's work first: a recording that cannot be written must not cost the level.
  if (g_info && g_info->KeepUnsavedWork && !g_keptWork) {
    g_keptWork = true;
    const std::string line = g_info->KeepUnsavedWork();
    if (!line.empty()) {
      std::fprintf(stderr, "%s: %s\n", g_info->Name, line.c_str());
      std::fflush(stderr);
    }
  }
  if (!g_kept) {
    g_kept = true;
    if (g_recorder) g_recorder->Close(pc::Now());
  }
  throw pc::CloseRequested{};
}

}  // namespace host
