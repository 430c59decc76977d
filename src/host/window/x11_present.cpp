// The picture put into the window over a connection of our own to the X server. SDL's window
// surface waits for the server's reply after every update, which wakes the host a second time
// each frame; here a put is only flushed, and the server's note that it has read the shared
// memory comes back as an event on this connection, looked at before the next picture is
// written into it. So at most one picture is on its way, and a slow server slows the
// pictures down instead of piling them up.
#include "host/window/x11_present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/scaling.h"

namespace host {
namespace {

// Errors while the server attaches the shared memory: a server on another machine cannot.
bool g_attachFailed = false;
int OnAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}

class X11Present : public RenderBackend {
 public:
  X11Present(SDL_Window* window, Display* display, ::Window target, Visual* visual)
      : window_(window), display_(display), target_(target), visual_(visual) {
    completion_ = XShmGetEventBase(display_) + ShmCompletion;
    XGCValues values;
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, target_, GCGraphicsExposures, &values);
  }
  ~X11Present() override {
    Release();
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }

  // Sizes the shared image to a window of w x h; false when the server cannot take it.
  bool Allocate(int w, int h) {
    Release();
    image_ = XShmCreateImage(display_, visual_, 24, ZPixmap, nullptr, &shm_, unsigned(w),
                             unsigned(h));
    if (!image_) return false;
    if (image_->bits_per_pixel != 32 || image_->byte_order != LSBFirst) return Release(), false;
    shm_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * h, IPC_CREAT | 0600);
    if (shm_.shmid < 0) return Release(), false;
    void* at = shmat(shm_.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(shm_.shmid, IPC_RMID, nullptr);
      shm_.shmid = -1;
      return Release(), false;
    }
    shm_.shmaddr = image_->data = static_cast<char*>(at);
    shm_.readOnly = False;
    // The one round trip: whether the server could attach the memory.
    g_attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(OnAttachError);
    Bool attached = XShmAttach(display_, &shm_);
    XSync(display_, False);
    XSetErrorHandler(previous);
    // The segment goes when both sides have let go of it, even if the program dies.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (!attached || g_attachFailed) return Release(), false;
    attached_ = true;
    width_ = w, height_ = h;
    return true;
  }

  void Draw(const WindowFrame& frame, ScaleMode mode, Aspect shape, bool wholeAsked) override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    bool resized = w != width_ || h != height_;
    if (resized && !Allocate(w, h)) return;
    WaitForPut();  // the server has read the last picture: the memory is ours again
    host::Area area = ScaledArea(mode, w, h, shape);
    bool whole = wholeAsked || resized || area.X != lastArea_.X || area.Y != lastArea_.Y ||
                 area.W != lastArea_.W || area.H != lastArea_.H || frame.Width != drawnWidth_;
    uint8_t* base = reinterpret_cast<uint8_t*>(image_->data);
    if (whole) {
      std::memset(base, 0, size_t(image_->bytes_per_line) * height_);
      lastArea_ = area;
    }
    scaler_.Draw(frame.Pixels, frame.Width, frame.Height, frame.Dirty, whole, mode, base,
                 image_->bytes_per_line, area, rects_);
    drawnWidth_ = frame.Width;
    if (whole) {
      rects_.clear();
      rects_.push_back(host::Area{0, 0, width_, height_});
    }
    for (size_t i = 0; i < rects_.size(); i++) {
      const host::Area& r = rects_[i];
      bool last = i + 1 == rects_.size();
      XShmPutImage(display_, target_, gc_, image_, r.X, r.Y, r.X, r.Y, unsigned(r.W),
                   unsigned(r.H), last ? True : False);
    }
    if (!rects_.empty()) {
      inFlight_ = true;
      counts_.Puts++;
      XFlush(display_);
    }
  }

  X11PresentCounts Counts() {
    X11PresentCounts c = counts_;
    c.EventsWaiting = XEventsQueued(display_, QueuedAfterReading);
    return c;
  }

 private:
  static Bool IsCompletion(Display*, XEvent* event, XPointer self) {
    return event->type == reinterpret_cast<X11Present*>(self)->completion_;
  }

  // Takes the server's note that the last put is done. It has nearly always come already
  // (a frame has passed since), and then this reads it without sleeping; else one sleep on
  // the connection until it comes. A server that stays silent for a quarter of a second is
  // not waited for any longer: at worst a picture is drawn into while it is read, which a
  // later picture mends. The connection is looked at only here, while a note is awaited.
  void WaitForPut() {
    if (!inFlight_) return;
    inFlight_ = false;
    XEvent event;
    auto self = reinterpret_cast<XPointer>(this);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    for (;;) {
      if (XCheckIfEvent(display_, &event, IsCompletion, self)) {
        counts_.Completions++;
        return;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, int(left) + 1);
    }
    counts_.Overdrawn++;
  }

  void Release() {
    WaitForPut();
    if (attached_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);  // the server has let go before the memory goes
      attached_ = false;
    }
    if (image_) {
      if (image_->data) shmdt(image_->data);
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    shm_ = XShmSegmentInfo{};
    width_ = height_ = 0;
  }

  SDL_Window* window_;
  Display* display_;  // our own connection, not SDL's: its events are only our puts' notes
  ::Window target_;
  Visual* visual_;
  GC gc_;
  int completion_ = 0;  // the event type of a finished put
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool attached_ = false;
  bool inFlight_ = false;  // a put whose note has not been taken yet
  int width_ = 0, height_ = 0;
  FrameScaler scaler_;
  std::vector<host::Area> rects_;  // what the scaler wrote, for the puts
  host::Area lastArea_{0, 0, 0, 0};
  int drawnWidth_ = 0;  // frame width last scaled into the image
  X11PresentCounts counts_;
};

}  // namespace

std::optional<X11PresentCounts> CountsOfX11Present(RenderBackend& backend) {
  if (auto* present = dynamic_cast<X11Present*>(&backend)) return present->Counts();
  return std::nullopt;
}

std::unique_ptr<RenderBackend> OpenX11Present(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11 || !wm.info.x11.display)
    return nullptr;
  // SDL's connection is read by SDL's event loop; the puts' notes come on one of our own.
  Display* display = XOpenDisplay(XDisplayString(wm.info.x11.display));
  if (!display) return nullptr;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  XWindowAttributes attributes;
  if (!XShmQueryVersion(display, &major, &minor, &pixmaps) ||
      !XGetWindowAttributes(display, wm.info.x11.window, &attributes) || attributes.depth != 24 ||
      attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) {
    XCloseDisplay(display);
    return nullptr;
  }
  auto present = std::make_unique<X11Present>(window, display, wm.info.x11.window,
                                              attributes.visual);
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (!present->Allocate(std::max(w, 1), std::max(h, 1))) return nullptr;
  return present;
}

}  // namespace host
