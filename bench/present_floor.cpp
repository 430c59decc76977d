// The floor the window host's CPU is set against: the least a program can do to show a
// 960x720 picture on X every display frame. It sleeps to each frame on an absolute clock,
// takes the server's completion event of the last put, changes one row of the picture and
// puts the whole picture by MIT-SHM. No emulation, no scaling.
// Usage: zk_present_floor [SECONDS]   (prints the CPU per cent of one core it used)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  const int w = 960, h = 720;
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "zk_present_floor: no X display with MIT-SHM\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, w, h, 0, 0, 0);
  XStoreName(display, window, "zk_present_floor");
  XMapWindow(display, window);
  XGCValues values;
  values.graphics_exposures = False;
  GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr, &shm,
                                  w, h);
  shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * h, IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  std::memset(image->data, 0x40, size_t(image->bytes_per_line) * h);
  const int completion = XShmGetEventBase(display) + ShmCompletion;

  const int64_t frame = 1'000'000'000 / 60;
  double cpu0 = CpuSeconds();
  int64_t start = Now(), next = start;
  int frames = 0;
  while (Now() - start < int64_t(seconds * 1e9)) {
    next += frame;
    timespec t{time_t(next / 1'000'000'000), long(next % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
    // The memory is written again only when the server has read it: a frame after the put,
    // its completion event has nearly always come.
    if (frames > 0)
      for (;;) {
        XEvent event;
        if (XCheckTypedEvent(display, completion, &event)) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
      }
    // A row of the picture changes, as a picture that moves would.
    std::memset(image->data + size_t(frames % h) * size_t(image->bytes_per_line), frames & 0xFF,
                size_t(image->bytes_per_line));
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, w, h, True);
    XFlush(display);
    frames++;
  }
  double wall = double(Now() - start) / 1e9;
  std::printf("floor %.3f %% of one core, %d frames in %.1f s\n",
              100 * (CpuSeconds() - cpu0) / wall, frames, wall);
  XShmDetach(display, &shm);
  XDestroyImage(image);
  shmdt(shm.shmaddr);
  XCloseDisplay(display);
  return 0;
}
