// The window host: SDL2 puts the emulated screen in a resizable window at 4:3 (or with square
// pixels), sharp and letterboxed, and feeds the machine real keys stamped with machine time
// that follows the wall clock. It sleeps from one display frame to the next (or until input
// comes), then runs all the machine time that fell due meanwhile in one batch and presents
// once, only when the screen changed, so a program that redraws all the time costs little.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/window/gamepad.h"
#include "host/scaling.h"
#include "host/live_core.h"
#include "host/live_loop.h"
#include "host/screen.h"
#include "host/display_lost.h"
#include "host/headless/headless.h"
#include "host/host_error.h"
#include "host/signals.h"
#include "host/live_host.h"
#include "host/window/focus_pause.h"
#include "host/window/fullscreen.h"
#include "host/window/icon.h"
#include "host/window/renderer.h"
#ifdef ZK_HAVE_X11_PRESENT
#include "host/window/x11_repeat.h"
#endif
#include "pc/pc.h"
#include "pc/video.h"

namespace host {
namespace {

bool g_invisibleDisplayAllowed = false;  // AllowInvisibleDisplay: test programs only

int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int64_t kMs = kLiveMs;
// Sleeps up to this long are one exact sleep without looking at the window's events.
constexpr int64_t kShortSleep = 10 * kMs;

// True when SDL's OpenGL renderer would draw on the CPU (Mesa's llvmpipe under Xvfb, for
// one): its software renderer is then far cheaper. Probed on a hidden window of its own.
bool GlIsSoftware() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!probe) return false;
  bool software = false;
  SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED);
  SDL_RendererInfo info;
  if (r && SDL_GetRendererInfo(r, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0 &&
      SDL_GL_GetCurrentContext()) {
    using GetString = const unsigned char* (*)(unsigned);
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = glGetString ? reinterpret_cast<const char*>(glGetString(kGlRenderer)) : "";
    std::string n = name ? name : "";
    software = n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
               n.find("Software") != std::string::npos || n.find("swrast") != std::string::npos;
  }
  if (r) SDL_DestroyRenderer(r);
  SDL_DestroyWindow(probe);
  return software;
}

// Whether GL could run anywhere but on the CPU. On Linux it needs a GPU device: a DRM render
// node, or NVIDIA's own driver. Without one the probe above can only find a software GL, and
// loading the GL driver to learn that costs more than the rest of the start-up together.
bool MayHaveGpu() {
#ifdef __linux__
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

// True when a window whose frame's top left corner is at (x, y), w pixels wide, would show a
// good piece of its top edge, where the title bar is, on some display: a remembered position
// on a screen that is gone, or one the window could not be dragged back from, is not used.
bool TopEdgeOnSomeDisplay(int x, int y, int w) {
  constexpr int kGrip = 64;  // pixels of the top edge, across, a pointer can take hold of
  for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
    SDL_Rect d;
    if (SDL_GetDisplayBounds(i, &d) != 0) continue;
    int left = std::max(x, d.x), right = std::min(x + w, d.x + d.w);
    if (right - left >= kGrip && y >= d.y && y < d.y + d.h - kGrip) return true;
  }
  return false;
}

// Where the window is and how big, its frame's top left corner in the desktop's coordinates.
struct Geometry {
  int X = 0, Y = 0, W = 0, H = 0;
  int Display = 0;  // from 0
};

using Span = RowSpan;  // the columns of a row that changed since the window last showed it

class WindowHost : public FrontEnd, public LiveSession {
 public:
  WindowHost(const ProgramInfo& info, const LiveOptions& options);
  ~WindowHost() override;
  uint32_t StartTimeOfDay() const override { return startTimeOfDay_; }
  std::optional<HostSettings> Settings() const override;
  FrontEnd* Front() override { return this; }
  ScriptPlayer* Replay() override { return replay_ ? &*replay_ : nullptr; }
  int64_t Refresh() const override { return refresh_; }

  // The front end the live loop drives.
  int64_t WallNow() override;
  void Poll(LiveLoop& loop) override;
  void Sleep(int64_t wake) override;
  void Show(bool whole) override;
  bool Away() override { return focus_.Paused(); }
  int64_t TakeAway() override { return focus_.TakeAway(); }
  bool NeedsDrawing() override { return forceDraw_; }
  void ToggleFullscreen() override;
  std::optional<int64_t> NextLook() override {
    if (!pads_) return std::nullopt;
    return WallNow() + pads_->PollInterval();
  }

 private:
  void OnKey(LiveLoop& loop, const SDL_KeyboardEvent& key);
  void BuildFrame();
  bool StartVideo();
  void OpenTheWindow();
  Geometry Now() const;
  void SettleFrame(std::optional<SDL_Point> at);
  ManagerState States() const;
  void NoteNormal();

  ProgramInfo info_;
  LiveOptions options_;
  std::optional<ScriptPlayer> replay_;
  uint32_t startTimeOfDay_ = 0;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderBackend> renderer_;  // puts the frames on the screen
  std::vector<uint32_t> frame_;      // the screen as 0x00RRGGBB, 320x200 or 640x400
  int frameWidth_ = 0, frameHeight_ = 0;
  int display_ = 0;                  // the display the window opens on, from 0
  Geometry opened_;                  // the window as it opened, before any maximising
  // The normal window beneath a maximised or fullscreen one: as it was last seen in neither
  // state, and as it was before that (see NoteNormal).
  Geometry normal_, normalBefore_;
  bool hasManager_ = false;          // a window manager frames, maximises and fullscreens it
  bool moved_ = false;               // the window moved or changed size or state since last seen
  bool toggledFullscreen_ = false;   // Alt+Enter was pressed
  FocusPause focus_;                 // machine time stands still while the window is away
  FullscreenSwitch fullscreen_;

  std::unique_ptr<Gamepads> pads_;  // pads as keys; none with --no-pad or in a replay

  bool forceDraw_ = true;   // the window needs drawing whole (new, resized, exposed)
  ScreenConverter converter_;      // the screen into frame_, and what changed
  std::vector<Span> dirty_;        // per row of frame_: what changed since the last drawing
#ifdef ZK_HAVE_X11_PRESENT
  std::unique_ptr<X11KeyRepeat> repeat_;  // the server's repeat off while focused
  Display* xDisplay_ = nullptr;           // SDL's connection, whose queue a sleep looks at first
#endif
  int displayFd_ = -1;  // the X server's connection: a sleep wakes when it has something
  int64_t refresh_ = 16'666'667;
};

WindowHost::WindowHost(const ProgramInfo& info, const LiveOptions& options)
    : info_(info), options_(options) {
  if (options_.Replay) {
    startTimeOfDay_ = options_.Replay->StartTimeOfDay;
    replay_.emplace(std::move(*options_.Replay));  // the player keeps the one copy of its text
    options_.Replay.reset();
  } else {
    startTimeOfDay_ = LocalTimeOfDay();
  }

  bool software = StartVideo();
  OpenTheWindow();
  try {
    renderer_ = OpenRenderer(window_, software);
  } catch (const HostError&) {
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw;
  }

#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display) {
    displayFd_ = ConnectionNumber(wm.info.x11.display);  // a macro: no libX11 link
#ifdef ZK_HAVE_X11_PRESENT
    xDisplay_ = wm.info.x11.display;
    repeat_ = std::make_unique<X11KeyRepeat>(wm.info.x11.display);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) repeat_->Focus(true);
#endif
  }
#endif

  if (!options_.NoPad && !replay_) pads_ = std::make_unique<Gamepads>(info_);

  pc::SetStartTimeOfDay(startTimeOfDay_);
}

// The display the window would open on as the player knows it (":0", "wayland-0"), and why
// no window can open there, in one line of ours: SDL's and the display libraries' own words
// are not for the player.
std::string DisplayVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

const char kHeadlessHint[] = "; --headless SCRIPT runs without a display";

std::string NoWindowOn(const std::string& x11, const std::string& wayland) {
  if (!x11.empty()) {
    // A local display's server listens on a socket of its number.
    std::string number = x11.substr(x11.rfind(':') + 1);
    number = number.substr(0, number.find('.'));
    std::error_code error;
    bool local = x11[0] == ':' || x11.rfind("unix:", 0) == 0;
    bool socket = std::filesystem::exists("/tmp/.X11-unix/X" + number, error);
    return "cannot open a window on display " + x11 +
           (local && !socket ? " (no X server runs there)"
                             : " (the X server there does not answer or refuses us)") +
           kHeadlessHint;
  }
  return "cannot open a window on Wayland display " + wayland +
         " (no compositor answers there)" + kHeadlessHint;
}

// SDL's video, refusing a driver that shows nothing; true when drawing should take the
// software path (no GPU, or one emulated on the CPU).
bool WindowHost::StartVideo() {
  // SIGINT, SIGTERM and SIGHUP end the program through host/signals.cpp, not as a close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only the drivers of a display the desktop names: SDL would otherwise try them all, let a
  // display library print its own complaint, and settle for one that shows nothing.
  const std::string x11 = DisplayVariable("DISPLAY"), wayland = DisplayVariable("WAYLAND_DISPLAY");
  const bool chosenDriver = !DisplayVariable("SDL_VIDEODRIVER").empty();
  if (!chosenDriver) {
    // Wayland's library complains on its own without the runtime folder its socket is in.
    bool useWayland =
        !wayland.empty() && (wayland[0] == '/' || !DisplayVariable("XDG_RUNTIME_DIR").empty());
    std::string drivers = x11.empty() ? "" : "x11";
    if (useWayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty())
      throw HostError{std::string("cannot open a window: no display is set (DISPLAY is empty)") +
                      kHeadlessHint};
    SDL_SetHint("SDL_VIDEODRIVER", drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (chosenDriver)
      throw HostError{"cannot open a window with SDL_VIDEODRIVER=" +
                      DisplayVariable("SDL_VIDEODRIVER") + kHeadlessHint};
    throw HostError{NoWindowOn(x11, wayland)};
  }
  CatchLostDisplay();  // a display that goes away ends the run as a hang-up
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || ((std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) &&
                  !g_invisibleDisplayAllowed)) {
    SDL_Quit();
    throw HostError{std::string("cannot open a window: SDL's video driver \"") +
                    (driver ? driver : "none") + "\" shows nothing, there is no display" +
                    kHeadlessHint};
  }

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: sharp pixels
  bool software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && (!MayHaveGpu() || GlIsSoftware());
  if (software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Else SDL would put the software renderer's window surface on a GL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  // The display asked for; one that is not there (any more) is the first.
  display_ = options_.Settings.Display.value_or(1) - 1;
  if (display_ >= SDL_GetNumVideoDisplays()) {
    if (options_.DisplayChosen)
      std::fprintf(stderr, "%s: there is no display %d (there %s %d); the window opens on the "
                   "first\n", info_.Name, display_ + 1,
                   SDL_GetNumVideoDisplays() == 1 ? "is" : "are", SDL_GetNumVideoDisplays());
    display_ = 0;
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display_, &mode) == 0 && mode.refresh_rate > 0)
    refresh_ = 1'000'000'000 / mode.refresh_rate;
  return software;
}

// The window at the run's size and place (or a first run's), fullscreen as asked, with its
// icon and the text input the player's layout needs.
void WindowHost::OpenTheWindow() {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const HostSettings& settings = options_.Settings;
  // The size asked for, else three times 320x240 (320x200 with square pixels) where the
  // display has room for it, else twice.
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(display_, &usable);
  int scale = usable.w >= 1280 && usable.h >= 900 ? 3 : 2;
  int baseHeight = settings.Shape == Aspect::Square ? 200 : 240;
  int width = settings.Width.value_or(320 * scale),
      height = settings.Height.value_or(baseHeight * scale);
  // A size larger than the display it opens on is made to fit it (a remembered one quietly).
  if (width > usable.w || height > usable.h) {
    int fitW = std::max(kMinWindowWidth, std::min(width, usable.w)),
        fitH = std::max(kMinWindowHeight, std::min(height, usable.h));
    if (options_.SizeChosen)
      std::fprintf(stderr, "%s: --size %dx%d is larger than display %d (%dx%d); the window "
                   "opens at %dx%d\n", info_.Name, width, height, display_ + 1, usable.w,
                   usable.h, fitW, fitH);
    width = fitW, height = fitH;
  }
  // The remembered place, unless --display names a display to open in the middle of; moved
  // onto the display where the window would reach past its edges.
  int x = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display_)), y = x;
  bool placed = !options_.DisplayChosen && settings.X && settings.Y &&
                TopEdgeOnSomeDisplay(*settings.X, *settings.Y, width);
  std::optional<SDL_Point> at;
  if (placed) {
    SDL_Rect d = usable;
    SDL_GetDisplayBounds(display_, &d);
    at = SDL_Point{std::clamp(*settings.X, d.x, std::max(d.x, d.x + d.w - width)),
                   std::clamp(*settings.Y, d.y, std::max(d.y, d.y + d.h - height))};
    // A window manager puts the frame's corner where a new window asks to be; without one
    // the frame is the window. SettleFrame checks and mends it below.
    x = at->x, y = at->y;
  }
  const char* title = info_.Title ? info_.Title : info_.Name;
  window_ = SDL_CreateWindow(title, x, y, width, height, flags);
  if (!window_) {
    SDL_Quit();
    throw HostError{"cannot open a window of " + std::to_string(width) + "x" +
                    std::to_string(height) + " on display " + std::to_string(display_ + 1) +
                    " (the display refuses it)" + kHeadlessHint};
  }
  if (replay_) SDL_SetWindowTitle(window_, (std::string(title) + " (replay)").c_str());
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  SetWindowIcon(window_, info_.Icon);
  hasManager_ = HasWindowManager(window_);
  SettleFrame(at);
  // A window manager's frame comes around the window: one that would not fit the display so
  // is made smaller by the frame (a remembered or asked size alike), and moved onto it.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      (width + left + right > usable.w || height + top + bottom > usable.h)) {
    SDL_SetWindowSize(window_, std::max(kMinWindowWidth, std::min(width, usable.w - left - right)),
                      std::max(kMinWindowHeight, std::min(height, usable.h - top - bottom)));
    SDL_SetWindowPosition(window_, usable.x + left, usable.y + top);
  }
  opened_ = normal_ = normalBefore_ = Now();
  // Maximised over the normal window, which the window manager gives back when the player
  // un-maximises it.
  if (settings.Maximised && hasManager_) SDL_MaximizeWindow(window_);
  focus_.Enabled = settings.FocusPause;
  if (settings.Fullscreen) fullscreen_.Set(window_, true);
  // Keys go by position; the desktop's text for them gives their characters, unless a
  // layout of ours was chosen.
  if (!options_.Keyboard && !replay_)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

WindowHost::~WindowHost() {
#ifdef ZK_HAVE_X11_PRESENT
  repeat_.reset();  // before the display's connection goes
#endif
  pads_.reset();
  renderer_.reset();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

// SDL gives the position of the window's inside; the frame's corner is that less the frame
// the window manager reports (_NET_FRAME_EXTENTS on X11; nothing without a window manager).
Geometry WindowHost::Now() const {
  Geometry g;
  int top = 0, left = 0;
  SDL_GetWindowPosition(window_, &g.X, &g.Y);
  SDL_GetWindowSize(window_, &g.W, &g.H);
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0)
    g.X -= left, g.Y -= top;
  g.Display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  return g;
}

// The window manager reports the frame a moment after the window shows: it is waited for
// (half a second at most), so that the window as it opened is known frame included. Window
// managers differ in what a new window's position means: most put the frame's corner there,
// some the inside's. A window asked to be `at` whose frame is not there is moved to where it
// should be, so it opens where the last run's was left and never creeps by its title bar.
void WindowHost::SettleFrame(std::optional<SDL_Point> at) {
  if (!hasManager_) return;
  int top = 0, left = 0;
  for (int waited = 0; waited < 500; waited += 10) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) return;
    if (top != 0 || left != 0) break;
    SDL_Delay(10);
  }
  Geometry g = Now();
  if (at && (g.X != at->x || g.Y != at->y))
    SDL_SetWindowPosition(window_, at->x + left, at->y + top);
}

// Maximised and fullscreen as the player sees them: the window manager's states, whoever
// set them (its own buttons and keys too); without one on X11 only Alt+Enter's fullscreen;
// elsewhere what SDL was told.
ManagerState WindowHost::States() const {
  if (std::optional<ManagerState> held = ReadManagerState(window_)) return *held;
  ManagerState s;
  s.Maximised = hasManager_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
  s.Fullscreen = fullscreen_.On();
  return s;
}

// Keeps the window's geometry while it is neither maximised nor fullscreen: the normal window
// to remember beneath those states. A window manager may report a maximised window's new
// size a moment before its state, so that size may be taken as normal once: Settings then
// finds the maximised window as large as the "normal" one, and takes the one before it.
void WindowHost::NoteNormal() {
  moved_ = false;
  ManagerState state = States();
  Geometry g = Now();
  if (state.Maximised || state.Fullscreen) return;
  if (g.X != normal_.X || g.Y != normal_.Y || g.W != normal_.W || g.H != normal_.H)
    normalBefore_ = normal_, normal_ = g;
}

std::optional<HostSettings> WindowHost::Settings() const {
  HostSettings s = options_.Remembered;
  ManagerState state = States();
  Geometry now = Now();
  if (state.Maximised || state.Fullscreen)
    now = now.W == normal_.W && now.H == normal_.H ? normalBefore_ : normal_;
  if (now.W != opened_.W || now.H != opened_.H) s.Width = now.W, s.Height = now.H;
  if (now.X != opened_.X || now.Y != opened_.Y || now.Display != opened_.Display)
    s.X = now.X, s.Y = now.Y, s.Display = now.Display + 1;
  // Fullscreen is remembered when the player changed it, by Alt+Enter or the window
  // manager's own key; --fullscreen and --windowed alone leave the remembered one.
  if (toggledFullscreen_ || state.Fullscreen != options_.Settings.Fullscreen)
    s.Fullscreen = state.Fullscreen;
  s.Maximised = state.Maximised;
  return s;
}

void WindowHost::ToggleFullscreen() {
  if (moved_) NoteNormal();
  fullscreen_.Set(window_, !fullscreen_.On());
  toggledFullscreen_ = true;
  forceDraw_ = true;
}

int64_t WindowHost::WallNow() { return SteadyNow(); }

void WindowHost::OnKey(LiveLoop& loop, const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // the emulated keyboard makes its own repeats
  // The key's character on the desktop's layout comes as text after it (loop.Text); its
  // plain character tells AltGr from Alt.
  const SDL_Keycode plain = key.keysym.sym;
  loop.Key(KeySource::Keyboard, uint16_t(key.keysym.scancode), key.type == SDL_KEYDOWN,
           (key.keysym.mod & KMOD_ALT) != 0,
           {(key.keysym.mod & KMOD_CTRL) != 0, (key.keysym.mod & KMOD_LALT) != 0,
            (key.keysym.mod & KMOD_RALT) != 0, plain & SDLK_SCANCODE_MASK ? 0 : char32_t(plain)});
}

void WindowHost::Poll(LiveLoop& loop) {
  if (pads_) pads_->Update(WallNow());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:  // the last window's close
        loop.Close();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        OnKey(loop, e.key);
        break;
      case SDL_TEXTINPUT:
        loop.Text(e.text.text);
        break;
      case SDL_WINDOWEVENT:
#ifdef ZK_HAVE_X11_PRESENT
        if (repeat_ && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                        e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
          repeat_->Focus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
#endif
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          loop.FocusLost();
          if (pads_) pads_->Forget();
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          forceDraw_ = true;
        if (e.window.event == SDL_WINDOWEVENT_MOVED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          moved_ = true;
        focus_.OnWindowEvent(e.window.event, WallNow());
        break;
      default:
        // A pad's key: held while the keyboard or a pad holds it, let go when the last lets go.
        if (pads_)
          for (PadKey key : pads_->Handle(e))
            loop.Key(KeySource::Pad, key.Usage, key.Down, false, {});
        break;
    }
  }
  if (moved_) NoteNormal();  // once for all the window's events of this look
}

// Sleeps until wall time `wake` or until an event arrives. On X, one exact sleep that still
// ends the moment the X server sends an event (or a signal comes). Elsewhere, up to a tick or
// so, one exact sleep (an event that comes meanwhile is taken right after it, within a
// tick); longer waits wake for events at once.
void WindowHost::Sleep(int64_t wake) {
#ifdef ZK_HAVE_X11_PRESENT
  // Events the library read off the connection meanwhile (while a picture was put, say) wait
  // in its queue, where polling the connection would not see them: the loop looks at once.
  if (xDisplay_ && XEventsQueued(xDisplay_, QueuedAlready) > 0) return;
#endif
  int64_t left = wake - WallNow();
  if (left > 0 && displayFd_ >= 0) {
    pollfd fds[2] = {{displayFd_, POLLIN, 0}, {EndingSignalFd(), POLLIN, 0}};
    timespec t{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
    ppoll(fds, EndingSignalFd() >= 0 ? 2 : 1, &t, nullptr);
  } else if (left > kShortSleep) {
    SDL_WaitEventTimeout(nullptr, int(std::min<int64_t>(left / kMs - 1, 1000)));
  } else if (left > 0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(left));
  }
}

// Turns the screen into 0x00RRGGBB pixels and marks the source rows that differ from what
// the window shows: only what changed is converted, and only that is scaled.
void WindowHost::BuildFrame() {
  bool cursorOn = pc::GetTextCursor().Shown && CursorBlinkOn(WallNow());
  converter_.Convert(cursorOn, frame_, frameWidth_, frameHeight_, dirty_);
}

void WindowHost::Show(bool whole) {
  BuildFrame();
  renderer_->Draw({frame_.data(), frameWidth_, frameHeight_, dirty_.data()},
                  options_.Settings.Scale, options_.Settings.Shape, whole);
  forceDraw_ = false;
}

}  // namespace

void AllowInvisibleDisplay() { g_invisibleDisplayAllowed = true; }

static std::unique_ptr<LiveSession> OpenWindow(const ProgramInfo& info, const LiveOptions& options,
                                               Recorder*) {
  return std::make_unique<WindowHost>(info, options);
}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  HeadlessHost headless;
  return HostMainWith(argc, argv, info, run, OpenWindow, headless);
}

}  // namespace host
