#!/usr/bin/env bash
# Measures the window host's input latency under Xvfb: a small X client presses X through
# the XTEST extension and watches the window until its picture changes. The program is
# zk_host_load --latency: its keyboard handler notes the key, the next tick swaps the screen's
# colour, the frame loop draws it, as in the game. Prints the delays in milliseconds.
# Usage: bench/host_window_latency.sh BUILD_DIR [PRESSES]
set -euo pipefail
build="$1"
presses="${2:-60}"
load="$(realpath "$build/src/host/zk_host_load")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/probe.cpp" <<'CPP'
// Presses X in the window named argv[1] and times the change of its pixel at (20, 20).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
extern "C" int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);

static Window Find(Display* d, Window w, const char* name) {
  char* n = nullptr;
  if (XFetchName(d, w, &n) && n) {
    bool same = std::strcmp(n, name) == 0;
    XFree(n);
    if (same) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) found = Find(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

static unsigned long Pixel(Display* d, Window w) {
  XImage* image = XGetImage(d, w, 20, 20, 1, 1, AllPlanes, ZPixmap);
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return p;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  Window w = 0;
  for (int i = 0; i < 100 && !w; i++) {
    w = Find(d, DefaultRootWindow(d), argv[1]);
    if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!w) return 2;
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeyCode x = XKeysymToKeycode(d, XK_x);
  std::vector<double> ms;
  std::srand(1);
  for (int i = 0; i < std::atoi(argv[2]); i++) {
    unsigned long before = Pixel(d, w);
    auto t0 = std::chrono::steady_clock::now();
    XTestFakeKeyEvent(d, x, True, 0);
    XFlush(d);
    double elapsed = 0;
    while (Pixel(d, w) == before && elapsed < 500)
      elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
    ms.push_back(elapsed);
    XTestFakeKeyEvent(d, x, False, 0);
    XFlush(d);
    // A pause of 60 to 100 ms, so the presses fall at every phase of the ticks and refreshes.
    std::this_thread::sleep_for(std::chrono::microseconds(60000 + std::rand() % 40000));
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%zu presses: min %.1f ms, median %.1f ms, mean %.1f ms, 95th %.1f ms, max %.1f ms\n",
              ms.size(), ms.front(), ms[ms.size() / 2], sum / ms.size(), ms[ms.size() * 95 / 100],
              ms.back());
  return 0;
}
CPP
g++ -O2 -std=c++17 -o "$work/probe" "$work/probe.cpp" -lX11 -l:libXtst.so.6

display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
DISPLAY="$display" "$load" --seconds 3600 --latency >/dev/null 2>&1 &
lpid=$!
DISPLAY="$display" "$work/probe" zk_host_load "$presses"
kill -TERM "$lpid"
wait "$lpid" 2>/dev/null || true
kill "$xpid"
wait "$xpid" 2>/dev/null || true
