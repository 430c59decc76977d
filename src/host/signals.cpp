// The ending signals of signals.h. The handler only notes the signal and wakes the host's
// sleep through a pipe; everything else happens at the next wait, outside the handler. A
// closing terminal sends two hangups, a logout a termination and a hangup: the first one
// starts the ending, the later ones are noted and change nothing.
#include "host/signals.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

#include "host/host_error.h"
#include "host/recorder.h"
#include "pc/pc.h"

namespace host {
namespace {

volatile sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
bool g_kept = false, g_keptWork = false;  // the end recorded; the work kept
Recorder* g_recorder = nullptr;
std::function<void()> g_keep;  // what keeps the unsaved work (KeepWorkWhenEnded)

// How long the unsaved work may take to be written once the program is ended from outside
// before the process gives up on it (a disk that does not answer).
constexpr unsigned kKeepSeconds = 5;
char g_notKept[256] = "";  // the line said when the work could not be written in time

volatile sig_atomic_t g_ending = 0;  // the ending has started (at a wait)
timespec g_firstAt{};                // when the first ending signal came

void OnEndingSignal(int number) {
  if (g_signal != 0) {
    // Noted, and the ending is not cut short. Only a program that has not reached a wait
    // within the bound since the first signal (it computes without end) is ended at once.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!g_ending && now.tv_sec - g_firstAt.tv_sec > time_t(kKeepSeconds)) _exit(128 + g_signal);
    return;
  }
  clock_gettime(CLOCK_MONOTONIC, &g_firstAt);
  g_signal = number;
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = write(g_pipe[1], &byte, 1);
    (void)ignored;
  }
}

// The work's write blocked past kKeepSeconds: said, and the process ends as the signal says.
void OnKeepTimeout(int) {
  ssize_t ignored = write(2, g_notKept, std::strlen(g_notKept));
  (void)ignored;
  _exit(g_signal != 0 ? 128 + g_signal : 1);
}

}  // namespace

// The program's lines saying where its unsaved work went (once per run).
static std::string KeptWork(const ProgramInfo& info) {
  if (!info.KeepUnsavedWork || g_keptWork) return "";
  g_keptWork = true;
  // The lines must not end the process when the reader of standard error is gone (a pager
  // closed with the terminal).
  signal(SIGPIPE, SIG_IGN);
  // Bounded: a write that hangs must not keep an ended program alive for ever.
  std::snprintf(g_notKept, sizeof g_notKept,
                "%s: the unsaved work was not kept: its file was still not written after %u "
                "seconds\n",
                info.Name, kKeepSeconds);
  struct sigaction timeout {}, saved {};
  timeout.sa_handler = OnKeepTimeout;
  sigemptyset(&timeout.sa_mask);
  sigaction(SIGALRM, &timeout, &saved);
  const unsigned before = alarm(kKeepSeconds);
  const std::string lines = info.KeepUnsavedWork();
  alarm(before);
  sigaction(SIGALRM, &saved, nullptr);
  return lines;
}

void KeepUnsavedWorkOnce(const ProgramInfo& info) {
  const std::string lines = KeptWork(info);
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::fprintf(stderr, "%s: %s\n", info.Name, lines.substr(at, end - at).c_str());
    at = end + 1;
  }
  std::fflush(stderr);
}

void EndWithoutDisplay(const ProgramInfo& info, const std::string& display) {
  static bool entered = false;
  if (entered) _exit(128 + (g_signal != 0 ? g_signal : SIGHUP));  // it failed while ending
  entered = true;
  // A hang-up, as a logout brings one, unless an ending signal came first.
  if (g_signal == 0) {
    clock_gettime(CLOCK_MONOTONIC, &g_firstAt);
    g_signal = SIGHUP;
  }
  g_ending = 1;
  std::string line = std::string(info.Name) + ": the display " + display + " went away";
  const std::string lines = KeptWork(info);
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    line += "; " + lines.substr(at, end - at);
    at = end + 1;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  // The recording ends with the close, as a hang-up's does, and is written whole.
  if (g_recorder) {
    std::string error;
    try {
      if (!g_kept) g_recorder->Close(pc::Now());
      g_kept = true;
      if (!g_recorder->End(pc::Now(), error)) throw HostError{error};
    } catch (const HostError& e) {
      std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(128 + g_signal);
}

void CatchEndingSignals() {
  g_kept = g_keptWork = false;
  g_ending = 0;
  if (g_pipe[0] < 0 && pipe(g_pipe) == 0) {
    for (int fd : g_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : g_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  // One handler at a time: signals pending together would otherwise nest, the last set up
  // (the highest number) running first.
  sigemptyset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
  // A file-size limit makes a write fail (EFBIG) rather than end the process unannounced.
  signal(SIGXFSZ, SIG_IGN);
}

void RecordEndingIn(Recorder* recorder) { g_recorder = recorder; }

int EndingSignal() { return g_signal; }

int EndingSignalFd() { return g_pipe[0]; }

void CheckEndingSignal() {
  if (g_signal != 0) EndFromOutside();
}

void KeepWorkWhenEnded(std::function<void()> keep) { g_keep = std::move(keep); }

void EndFromOutside() {
  g_ending = 1;
  // The user's work first, while the program still holds it: a recording that cannot be
  // written must not cost the level.
  if (g_keep) g_keep();
  if (!g_kept) {
    g_kept = true;
    if (g_recorder) g_recorder->Close(pc::Now());
  }
  throw pc::CloseRequested{};
}

}  // namespace host
