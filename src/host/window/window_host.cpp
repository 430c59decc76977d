// The window host: SDL2 puts the emulated screen in a resizable window at 4:3, sharp and
// letterboxed, and feeds the machine real keys stamped with machine time that follows the
// wall clock. It sleeps from one display frame to the next (or until input comes), then runs
// all the machine time that fell due meanwhile in one batch and presents once, only when the
// screen changed, so a program that redraws all the time costs little.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/window/gamepad.h"
#include "host/hotkeys.h"
#include "host/keys.h"
#include "host/scaling.h"
#include "host/live_core.h"
#include "host/live_typing.h"
#include "host/screen.h"
#include "host/signals.h"
#include "host/live_host.h"
#include "pc/dos.h"
#include "host/window/focus_pause.h"
#include "host/window/fullscreen.h"
#include "host/window/icon.h"
#include "host/window/renderer.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace host {
namespace {

bool g_invisibleDisplayAllowed = false;  // AllowInvisibleDisplay: test programs only

int64_t WallNow() {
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

// True when a window at (x, y) of w x h would show at least a corner on some display (a
// remembered position on a screen that is gone is not used).
bool OnSomeDisplay(int x, int y, int w, int h) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
    SDL_Rect d;
    if (SDL_GetDisplayBounds(i, &d) != 0) continue;
    if (x + w > d.x + 32 && x < d.x + d.w - 32 && y + h > d.y + 32 && y < d.y + d.h - 32)
      return true;
  }
  return false;
}

using Span = RowSpan;  // the columns of a row that changed since the window last showed it

class WindowHost : public pc::HostLink, public LiveSession {
 public:
  WindowHost(const ProgramInfo& info, const LiveOptions& options, Recorder* recorder);
  ~WindowHost() override;
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override;
  // A frame point: the picture is shown when the batch of machine time is over, once.
  void Present() override {
    if (ScreenChanged()) pending_ = true;
  }
  uint32_t StartTimeOfDay() const override { return startTimeOfDay_; }
  std::optional<HostSettings> Settings() const override { return Current(); }
  HostSettings Current() const;

 private:
  int64_t ToMachine(int64_t wall) const { return clock_.ToMachine(wall); }
  int64_t ToWall(int64_t machine) const { return clock_.ToWall(machine); }
  void PumpEvents();
  void OnKey(const SDL_KeyboardEvent& key);
  void OnPadKey(PadKey key);
  void Queue(Input::Kind kind, uint16_t usage, bool down);
  void ReleaseHeld();
  bool ScreenChanged();
  bool MaybePresent();
  int64_t NextFrame(int64_t wall) const;
  void SleepUntil(int64_t wake);
  void Draw();
  void BuildFrame();
  void Screenshot();
  void ToggleFullscreen();
  bool StartVideo();
  void OpenTheWindow();

  ProgramInfo info_;
  LiveOptions options_;
  Recorder* recorder_;
  std::optional<ScriptPlayer> replay_;
  uint32_t startTimeOfDay_ = 0;

  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderBackend> renderer_;  // puts the frames on the screen
  std::vector<uint32_t> frame_;      // the screen as 0x00RRGGBB, 320x200 or 640x400
  int frameWidth_ = 0, frameHeight_ = 0;
  HostSettings windowed_;            // size and position while not fullscreen
  FocusPause focus_;                 // machine time stands still while the window is away
  FullscreenSwitch fullscreen_;

  LiveClock clock_;
  LiveInput input_;
  LiveTyping typing_;  // the character each key carries, from the player's layout
  KeyHolds holds_;                 // keys the program has been told are down, and by whom
  std::set<uint16_t> swallowed_;   // hotkeys down: their release stays with the host
  std::unique_ptr<Gamepads> pads_;  // pads as keys; none with --no-pad or in a replay

  ScreenWatch screen_;  // whether the screen changed since the window last took it
  bool forceDraw_ = true;   // the window needs drawing whole (new, resized, exposed)
  bool pending_ = false;    // a changed screen waits for the next display refresh
  Mode13Converter converter_;      // VGA memory through the DAC into frame_, what changed
  std::vector<Span> dirty_;        // per row of frame_: what changed since the last drawing
  int64_t lastPresent_ = 0;
  int64_t frameBase_ = 0;  // a display frame's time: the wake-ups keep to its grid
  int displayFd_ = -1;  // the X server's connection: a sleep wakes when it has something
  int64_t refresh_ = 16'666'667;
};

WindowHost::WindowHost(const ProgramInfo& info, const LiveOptions& options, Recorder* recorder)
    : info_(info),
      options_(options),
      recorder_(recorder),
      input_(info.Close, recorder),
      typing_(input_, options.Keyboard) {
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
  if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display)
    displayFd_ = ConnectionNumber(wm.info.x11.display);  // a macro: no libX11 link
#endif

  if (!options_.NoPad && !replay_) pads_ = std::make_unique<Gamepads>(info_);

  clock_.Start(WallNow());
  frameBase_ = WallNow();
  pc::AttachHost(this);
  pc::SetStartTimeOfDay(startTimeOfDay_);
}

// SDL's video, refusing a driver that shows nothing; true when drawing should take the
// software path (no GPU, or one emulated on the CPU).
bool WindowHost::StartVideo() {
  // SIGINT, SIGTERM and SIGHUP end the program through host/signals.cpp, not as a close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw HostError{std::string("no display can be opened (") + SDL_GetError() +
                    "); run with --headless SCRIPT to play without a window"};
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || ((std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) &&
                  !g_invisibleDisplayAllowed)) {
    SDL_Quit();
    throw HostError{std::string("no display can be opened (SDL video driver \"") +
                    (driver ? driver : "none") +
                    "\" shows nothing); run with --headless SCRIPT to play without a window"};
  }

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour: sharp pixels
  bool software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && (!MayHaveGpu() || GlIsSoftware());
  if (software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Else SDL would put the software renderer's window surface on a GL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    refresh_ = 1'000'000'000 / mode.refresh_rate;
  return software;
}

// The window at its remembered size and place (or a first run's), fullscreen as remembered,
// with its icon and the text input the player's layout needs.
void WindowHost::OpenTheWindow() {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const HostSettings& settings = options_.Settings;
  // The remembered size, else three times 320x240 where the desktop has room for it, else twice.
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int scale = usable.w >= 1280 && usable.h >= 900 ? 3 : 2;
  int width = settings.Width.value_or(320 * scale), height = settings.Height.value_or(240 * scale);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (settings.X && settings.Y && OnSomeDisplay(*settings.X, *settings.Y, width, height))
    x = *settings.X, y = *settings.Y;
  const char* title = info_.Title ? info_.Title : info_.Name;
  window_ = SDL_CreateWindow(title, x, y, width, height, flags);
  if (!window_) {
    std::string error = SDL_GetError();
    SDL_Quit();
    throw HostError{"no window can be opened (" + error + ")"};
  }
  if (replay_) SDL_SetWindowTitle(window_, (std::string(title) + " (replay)").c_str());
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SetWindowIcon(window_);
  windowed_ = settings;
  windowed_.Width = width, windowed_.Height = height;
  focus_.Enabled = settings.FocusPause;
  if (settings.Fullscreen) fullscreen_.Set(window_, true);
  // Keys go by position; the desktop's text for them gives their characters, unless a
  // layout of ours was chosen.
  if (typing_.WantsText() && !replay_)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

WindowHost::~WindowHost() {
  pc::AttachHost(nullptr);
  pads_.reset();
  renderer_.reset();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

HostSettings WindowHost::Current() const {
  HostSettings s = windowed_;
  s.Fullscreen = fullscreen_.On();
  if (!s.Fullscreen) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    s.X = x, s.Y = y, s.Width = w, s.Height = h;
  }
  return s;
}

void WindowHost::ToggleFullscreen() {
  if (!fullscreen_.On()) windowed_ = Current();
  fullscreen_.Set(window_, !fullscreen_.On());
  forceDraw_ = true;
}

void WindowHost::Queue(Input::Kind kind, uint16_t usage, bool down) {
  typing_.Flush();
  input_.Push(kind, usage, down, ToMachine(WallNow()));
}

void WindowHost::ReleaseHeld() {
  for (uint16_t usage : holds_.ReleaseAll()) typing_.Key(usage, false, ToMachine(WallNow()), {});
  swallowed_.clear();
}

void WindowHost::OnKey(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // the emulated keyboard makes its own repeats
  uint16_t usage = uint16_t(key.keysym.scancode);
  bool down = key.type == SDL_KEYDOWN;
  if (down && usage == kUsageReturn && (key.keysym.mod & KMOD_ALT)) {
    ToggleFullscreen();
    swallowed_.insert(usage);
    return;
  }
  if (down && (usage == kUsagePrintScreen || usage == kUsageScreenshotKey)) {
    Screenshot();
    swallowed_.insert(usage);
    return;
  }
  // Alt+P presses Pause for keyboards without one: its make codes, as the key itself sends.
  if (down && usage == kUsagePauseHotkey && (key.keysym.mod & KMOD_ALT)) {
    swallowed_.insert(usage);
    if (!replay_) {
      Queue(Input::Key, kUsagePause, true);
      Queue(Input::Key, kUsagePause, false);
    }
    return;
  }
  if (!down && swallowed_.erase(usage)) return;
  if (replay_ || !KeyNameOf(usage)) return;  // a replay takes its keys from the script
  // Nothing to hand on while a pad holds the key too, or for the release of a key pressed
  // before the window had the focus.
  if (!holds_.Hold(KeySource::Keyboard, usage, down)) return;
  // The key's character on the desktop's layout comes as text after it (typing_.Text); its
  // plain character tells AltGr from Alt.
  const SDL_Keycode plain = key.keysym.sym;
  typing_.Key(usage, down, ToMachine(WallNow()),
              {(key.keysym.mod & KMOD_CTRL) != 0, (key.keysym.mod & KMOD_LALT) != 0,
               (key.keysym.mod & KMOD_RALT) != 0,
               plain & SDLK_SCANCODE_MASK ? 0 : char32_t(plain)});
}

// A pad's key: held while the keyboard or a pad holds it, let go when the last lets go.
void WindowHost::OnPadKey(PadKey key) {
  if (holds_.Hold(KeySource::Pad, key.Usage, key.Down)) Queue(Input::Key, key.Usage, key.Down);
}

void WindowHost::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:  // the last window's close
        Queue(Input::Close, 0, false);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        typing_.Flush();  // a press's text comes right after it, or not at all
        OnKey(e.key);
        break;
      case SDL_TEXTINPUT:
        typing_.Text(e.text.text);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          ReleaseHeld();
          if (pads_) pads_->Forget();
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          forceDraw_ = true;
        if (!fullscreen_.On()) {
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            windowed_.Width = e.window.data1, windowed_.Height = e.window.data2;
          if (e.window.event == SDL_WINDOWEVENT_MOVED)
            windowed_.X = e.window.data1, windowed_.Y = e.window.data2;
        }
        focus_.OnWindowEvent(e.window.event, WallNow());
        break;
      default:
        if (pads_)
          for (PadKey key : pads_->Handle(e)) OnPadKey(key);
        break;
    }
  }
  typing_.Flush();
}

std::optional<pc::KeyEvent> WindowHost::Wait(int64_t now, int64_t until) {
  clock_.BeginWait(now, WallNow());
  if (ScreenChanged()) pending_ = true;
  bool blinking = pc::VideoMode() != 0x13 && pc::GetTextCursor().Shown;
  for (;;) {
    CheckEndingSignal();
    PumpEvents();
    // In a replay a close always quits: the keyboard is not the program's.
    if (std::optional<pc::KeyEvent> event = input_.Take(now, until, replay_.has_value()))
      return event;
    if (focus_.Paused()) {
      // Away from the window the machine's time stands still: the host does not come back.
      if (MaybePresent()) continue;
      SDL_WaitEventTimeout(nullptr, pending_ || forceDraw_ ? 5 : 100);
      continue;
    }
    if (int64_t away = focus_.TakeAway()) clock_.StoodStill(away);  // time goes on where it stood
    int64_t wall = WallNow();
    if (replay_) {
      int64_t horizon = std::min(until, ToMachine(wall));
      if (std::optional<Input> in = replay_->Next(now, horizon)) {
        if (in->What == Input::Close) {
          if (recorder_) recorder_->Close(in->Event.time);
          throw pc::CloseRequested{};
        }
        if (recorder_) recorder_->Key(in->Event);
        return in->Event;
      }
      if (replay_->EndedBefore(until)) throw ScriptEnded{};
    }
    // A wait for "whenever something happens" may name a machine time centuries away.
    bool forever = until - now > LiveClock::kStall * 36000;
    int64_t target = forever ? INT64_MAX / 2 : ToWall(until);
    // Machine time already due runs on at once: the batch goes on until the machine has
    // caught up with the wall clock.
    if (wall >= target) {
      input_.NothingUntil(until);
      return std::nullopt;
    }
    // Caught up: what the machine shows now is this display frame's picture.
    if (blinking && ScreenChanged()) pending_ = true;
    if (MaybePresent()) continue;
    // Sleep to the display frame in which the wait ends (and the machine time after it is
    // run), or until an event arrives: one wake-up a frame, however often the program waits.
    int64_t due = target;
    if (replay_ && !replay_->Done()) due = std::min(due, ToWall(replay_->Time()));
    int64_t wake = forever && due == target ? due : NextFrame(due);
    if (pending_ || forceDraw_) wake = std::min(wake, lastPresent_ + refresh_ - kMs);
    if (blinking) wake = std::min(wake, NextBlinkChange(WallNow()));
    if (pads_) wake = std::min(wake, WallNow() + pads_->PollInterval());
    SleepUntil(wake);
  }
}

// Sleeps until wall time `wake` or until an event arrives. On X, one exact sleep that still
// ends the moment the X server sends an event (or a signal comes). Elsewhere, up to a tick or
// so, one exact sleep (an event that comes meanwhile is taken right after it, within a
// tick); longer waits wake for events at once.
void WindowHost::SleepUntil(int64_t wake) {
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

// True when the screen differs from what the window shows. The program only runs between
// the host's calls, so this is asked once per call, not while the host sleeps.
bool WindowHost::ScreenChanged() { return screen_.Changed(WallNow()); }

// The first display frame at or after wall time `wall`.
int64_t WindowHost::NextFrame(int64_t wall) const {
  if (wall <= frameBase_) return frameBase_;
  return frameBase_ + (wall - frameBase_ + refresh_ - 1) / refresh_ * refresh_;
}

// True when it drew: the X calls of a present may have read events into Xlib's queue,
// where a sleep on the connection would not see them.
bool WindowHost::MaybePresent() {
  if (!pending_ && !forceDraw_) return false;
  int64_t wall = WallNow();
  if (wall - lastPresent_ < refresh_ - kMs) return false;  // Wait comes back for it
  lastPresent_ = wall;
  Draw();
  pending_ = forceDraw_ = false;
  return true;
}

// Turns the screen into 0x00RRGGBB pixels and marks the source rows that differ from what
// the window shows. In mode 13h only the changed rows of VGA memory are converted.
void WindowHost::BuildFrame() {
  if (pc::VideoMode() == 0x13) {
    if (frameWidth_ != 320) converter_.Forget();  // frame_ held the text screen
    frameWidth_ = 320, frameHeight_ = 200;
    frame_.resize(320 * 200);
    dirty_.resize(200);
    converter_.Convert(frame_.data(), dirty_.data());
  } else {
    // Text changes seldom: the whole screen each time.
    pc::TextCursor c = pc::GetTextCursor();
    Picture p = RenderScreen(c.Shown && CursorBlinkOn(WallNow()));
    frameWidth_ = p.Width, frameHeight_ = p.Height;
    frame_.resize(size_t(p.Width) * p.Height);
    dirty_.assign(p.Height, Span{0, uint16_t(p.Width)});
    converter_.Forget();
    const uint8_t* in = p.Rgb.data();
    for (uint32_t& px : frame_) px = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2], in += 3;
  }
}

void WindowHost::Draw() {
  BuildFrame();
  renderer_->Draw({frame_.data(), frameWidth_, frameHeight_, dirty_.data()},
                  options_.Settings.Scale, forceDraw_);
}

// Print Screen: the screen as the window shows it, 4:3 and scaled the window's way, into the
// first free numbered file in the folder the program's own files are written to.
void WindowHost::Screenshot() {
  Picture p = ScalePictureAs(options_.Settings.Scale, RenderScreen(), 1280, 960);
  for (int n = 1; n < 10000; n++) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%04d.png", info_.Name, n);
    std::string error;
    bool existed = false;
    std::string path = pc::DosWritePath(name);  // the game folder the program writes
    if (WritePngNew(path, p, error, existed)) {
      std::fprintf(stderr, "%s: screenshot %s\n", info_.Name, path.c_str());
      return;
    }
    if (!existed) {
      std::fprintf(stderr, "%s: %s\n", info_.Name, error.c_str());
      return;
    }
  }
  std::fprintf(stderr, "%s: no free screenshot name left\n", info_.Name);
}

}  // namespace

void AllowInvisibleDisplay() { g_invisibleDisplayAllowed = true; }

std::unique_ptr<LiveSession> OpenLiveHost(const ProgramInfo& info, const LiveOptions& options,
                                          Recorder* recorder) {
  return std::make_unique<WindowHost>(info, options, recorder);
}

}  // namespace host
