// A load for measuring the window host: the timer at 127 Hz and a whole new frame drawn and
// copied to VGA memory on every tick, as the game loop does, for the given seconds of
// machine time. At the end it prints the CPU time it used per second of wall time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "pc/pc.h"

namespace {

double g_seconds = 10;
bool g_sparse = false;  // a still background with one moving square instead of a new frame
// --latency: the screen is one colour, and each X key swaps it. As in the game, the keyboard
// handler only notes the key, the tick acts on it, and the frame loop draws what the tick set.
bool g_latency = false;
volatile uint8_t g_xPressed = 0, g_colour = 1;

void KeyboardHandler() {
  if (pc::InPort(0x60) == 0x2D) g_xPressed = 1;  // X's make code
  pc::OutPort(0x20, 0x20);
}

void TickHandler() {
  if (g_xPressed) {
    g_xPressed = 0;
    g_colour = uint8_t(3 - g_colour);
  }
}

double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Load() {
  try {
    pc::Registers r;
    r.ax = 0x13;
    pc::Interrupt(0x10, r);
    pc::OutPort(0x43, 0x36);  // channel 0, both bytes, square wave
    pc::OutPort(0x40, 9395 & 0xFF);
    pc::OutPort(0x40, 9395 >> 8);
    static uint8_t frame[64000];
    if (g_latency) {
      pc::SetVector(0x09, KeyboardHandler);
      pc::SetVector(0x1C, TickHandler);
      pc::OutPort(0x3C8, 1);
      for (uint8_t v : {63, 63, 63, 0, 0, 0}) pc::OutPort(0x3C9, v);  // 1 white, 2 black
    }
    double cpu0 = CpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    int frames = 0;
    while (pc::Now() < int64_t(g_seconds * 1e9)) {
      uint32_t ticks = pc::PeekWord(0x40, 0x6C);
      if (g_latency) {
        // A square moves along the bottom, so the window redraws all the time, as in play.
        std::memset(frame, g_colour, 64000);
        for (int y = 0; y < 16; y++) std::memset(frame + (y + 180) * 320 + ticks % 304, 15, 16);
      } else if (g_sparse) {
        for (int y = 0; y < 200; y++) std::memset(frame + y * 320, y, 320);
        for (int y = 0; y < 16; y++) std::memset(frame + (y + 92) * 320 + ticks % 304, 15, 16);
      } else {
        for (int y = 0; y < 200; y++) std::memset(frame + y * 320, int((y + ticks) & 0xFF), 320);
      }
      std::memcpy(pc::VgaMemory(), frame, 64000);
      pc::FramePoint();
      frames++;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = CpuSeconds() - cpu0;
    std::fprintf(stderr, "frames %d, machine %.1f s, wall %.2f s, cpu %.3f s: %.2f %% of one core\n",
                 frames, pc::Now() / 1e9, wall, cpu, 100 * cpu / wall);
    return 0;
  } catch (const pc::CloseRequested&) {
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // [--seconds N] [--sparse | --latency] come first; the rest is the host's command line.
  for (;;) {
    if (argc > 2 && std::strcmp(argv[1], "--seconds") == 0) {
      g_seconds = std::atof(argv[2]);
      argv[2] = argv[0];
      argc -= 2, argv += 2;
    } else if (argc > 1 && (std::strcmp(argv[1], "--sparse") == 0 ||
                            std::strcmp(argv[1], "--latency") == 0)) {
      (argv[1][2] == 's' ? g_sparse : g_latency) = true;
      argv[1] = argv[0];
      argc--, argv++;
    } else {
      break;
    }
  }
  host::ProgramInfo info{"zk_host_load", "1.0", host::CloseAction::Quit};
  return host::HostMain(argc, argv, info, Load);
}
