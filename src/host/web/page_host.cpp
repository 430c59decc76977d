// The browser host: it plays the window host's part in a web page. The emulated screen goes
// into the page's canvas (the page scales it to 4:3, sharp), keys come from
// KeyboardEvent.code while the canvas has the focus, and the machine sleeps across display
// frames (requestAnimationFrame) to the one at which something falls due or input comes, so
// the page stays live, pictures follow the display and the files the program wrote are kept
// before it goes on. The host entry (host.cpp) is the same as on the desktop: it opens this
// host where it would open a window.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "host/live_core.h"
#include "host/live_typing.h"
#include "host/scaling.h"
#include "host/screen.h"
#include "host/web/browser_keys.h"
#include "host/web/page_keys.h"
#include "host/live_host.h"
#include "host/script/script_player.h"
#include "pc/pc.h"
#include "pc/video.h"

// ---- the page's side ------------------------------------------------------------------
// The canvas is Module.canvas; the page sizes it. Each picture is RGBA, width x height, of
// which the rectangle x, y, w, h changed.
EM_JS(void, zk_web_draw, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  var canvas = Module['canvas'];
  if (!canvas) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    x = 0, y = 0, w = width, h = height;  // a resized canvas is blank: all of it
  }
  var ctx = canvas.getContext('2d', {alpha: false});
  var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  ctx.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
  var pacing = Module['zkPacing'];
  if (pacing) pacing.drawnAt = pacing.frameAt;
});
// Sleeps until the first display frame at which the wall clock has reached `due` (ns of
// WallNow; infinity for never), or the first one after input arrived (zk_web_input), in
// web/zk-host-lib.js. The machine then runs up to the wall clock and the picture it leaves
// is drawn in that same frame: the display paces the pictures, the wall clock the machine.
// The frames between, with nothing due, never rewind the program's stack. A hidden page has
// no display frames: it waits.
extern "C" void zk_web_next_frame(double due);
extern "C" void zk_web_input();
// Hands the files the program wrote to the browser's storage and sleeps until it has them.
extern "C" void zk_web_keep_files();
EM_JS(int, zk_web_files_dirty, (), {
  return Module['zkFilesDirty'] && Module['zkFilesDirty']() ? 1 : 0;
});
EM_JS(void, zk_web_started, (), {
  if (Module['zkStarted']) Module['zkStarted']();
});

namespace host {
namespace {

int64_t WallNow() { return int64_t(emscripten_get_now() * 1e6); }

class WebHost : public pc::HostLink, public LiveSession {
 public:
  WebHost(const ProgramInfo& info, const LiveOptions& options, Recorder* recorder);
  ~WebHost() override;
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override;
  void Present() override { KeepFiles(); }
  uint32_t StartTimeOfDay() const override { return startTimeOfDay_; }

  void OnKey(const EmscriptenKeyboardEvent& e, bool down, bool& handled);
  // The page's buttons, touch controls and pads.
  void PressFromPage(uint16_t usage, bool down) { Hold(KeySource::Page, usage, down); }
  void ReleaseHeld();
  void RequestClose() { Queue(Input::Close, 0, false); }
  // The key the program moves left (0), right (1) or fires (2) with now.
  uint16_t PlayKey(int which) const { return UsageForScanCode(PlayScansOf(info_)[size_t(which)]); }

 private:
  int64_t ToMachine(int64_t wall) const { return clock_.ToMachine(wall); }
  int64_t ToWall(int64_t machine) const { return clock_.ToWall(machine); }
  void Queue(Input::Kind kind, uint16_t usage, bool down);
  // `mods` and `text`: what the keyboard reported with the key, for the character it types;
  // the page's buttons and pads press keys the BIOS's own table types.
  void Hold(KeySource by, uint16_t usage, bool down, const DesktopModifiers& mods = {},
            std::optional<std::string_view> text = std::nullopt);
  void KeepFiles();
  void DrawIfChanged();
  void Draw();

  ProgramInfo info_;
  PageProgram program_;
  uint32_t startTimeOfDay_ = 0;
  LiveClock clock_;
  // The machine time up to which the last sleep let the machine fall behind the wall clock.
  int64_t quietUntil_ = -1;
  LiveInput input_;
  LiveTyping typing_{input_, nullptr};  // characters from KeyboardEvent.key
  KeyHolds holds_;
  std::set<uint16_t> swallowed_;
  ScreenWatch screen_;
  // The mode 13h picture last put on the canvas, to find the rectangle that changed.
  std::vector<uint8_t> drawnVga_, drawnDac_;
  std::vector<uint8_t> rgba_;
  // A recording played back (a play shared in a link): its keys, at their machine times;
  // the page's keys, buttons and pads are not the program's then, only Quit is.
  std::optional<ScriptPlayer> replay_;
  // The replay has reached the recording's end: the picture of that moment stays, whatever
  // the program's way out still does.
  bool replayOver_ = false;
};

WebHost* g_host = nullptr;

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
  bool handled = false;
  static_cast<WebHost*>(user)->OnKey(*e, type == EMSCRIPTEN_EVENT_KEYDOWN, handled);
  return handled;  // true: the browser does nothing of its own with the key (F1, arrows)
}
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  static_cast<WebHost*>(user)->ReleaseHeld();
  return false;
}
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  if (e->hidden) static_cast<WebHost*>(user)->ReleaseHeld();
  return false;
}

// Keys reach the program only while the canvas has the focus: the page's buttons and the
// browser keep theirs.
constexpr const char* kCanvas = "#canvas";


WebHost::WebHost(const ProgramInfo& info, const LiveOptions& options, Recorder* recorder)
    : info_(info),
      program_(info.Pads == PadLayout::Editor ? PageProgram::Editor : PageProgram::Game),
      input_(info.Close, recorder) {
  startTimeOfDay_ = LocalTimeOfDay();
  if (options.Replay) {
    replay_.emplace(*options.Replay);
    startTimeOfDay_ = options.Replay->StartTimeOfDay;
  }
  emscripten_set_keydown_callback(kCanvas, this, true, OnKeyEvent);
  emscripten_set_keyup_callback(kCanvas, this, true, OnKeyEvent);
  emscripten_set_blur_callback(kCanvas, this, true, OnBlur);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnBlur);
  emscripten_set_visibilitychange_callback(this, true, OnVisibility);
  clock_.Start(WallNow());
  g_host = this;
  pc::AttachHost(this);
  pc::SetStartTimeOfDay(startTimeOfDay_);
  zk_web_started();
}

WebHost::~WebHost() {
  pc::AttachHost(nullptr);
  g_host = nullptr;
  emscripten_set_keydown_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_keyup_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_blur_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
  DrawIfChanged();  // the last screen stays on the page
  KeepFiles();      // whatever the program wrote last is kept before the run is over
}

void WebHost::Queue(Input::Kind kind, uint16_t usage, bool down) {
  input_.Push(kind, usage, down, ToMachine(WallNow()));
  zk_web_input();
}

// A key held by the keyboard and the page at once goes down once and up when both let go.
void WebHost::Hold(KeySource by, uint16_t usage, bool down, const DesktopModifiers& mods,
                   std::optional<std::string_view> text) {
  // A replay takes its keys from the recording.
  if (replay_ || !KeyNameOf(usage) || !holds_.Hold(by, usage, down)) return;
  if (text) {
    typing_.Key(usage, down, ToMachine(WallNow()), mods, text);
    zk_web_input();
  } else {
    Queue(Input::Key, usage, down);
  }
}

void WebHost::ReleaseHeld() {
  for (uint16_t usage : holds_.ReleaseAll()) typing_.Key(usage, false, ToMachine(WallNow()), {});
  swallowed_.clear();
  zk_web_input();
}

void WebHost::OnKey(const EmscriptenKeyboardEvent& e, bool down, bool& handled) {
  std::optional<uint16_t> found = UsageOfCode(e.code);
  if (!found) return;
  uint16_t usage = *found;
  if (down && usage == kUsageReturn && e.altKey) {
    swallowed_.insert(usage);  // Alt+Enter is the page's: it toggles fullscreen
    return;
  }
  if (!down && swallowed_.erase(usage)) return;
  if (down) {
    PageKey key{usage, bool(e.ctrlKey), bool(e.altKey), bool(e.metaKey)};
    if (!PageTakesKey(program_, key, PlayScansOf(info_))) {
      swallowed_.insert(usage);  // the browser's: its release is the browser's too
      return;
    }
  }
  handled = true;
  if (e.repeat) return;  // the emulated keyboard makes its own repeats
  // KeyboardEvent.key is what the player's layout typed; AltGr shows as Ctrl+Alt on some
  // systems and as neither on others. A release of a key pressed before the canvas had the
  // focus is dropped.
  Hold(KeySource::Keyboard, usage, down,
       {e.ctrlKey != 0, e.altKey && !e.ctrlKey, e.altKey && e.ctrlKey, 0},
       std::string_view(e.key));
}

void WebHost::KeepFiles() {
  if (zk_web_files_dirty()) zk_web_keep_files();
}

std::optional<pc::KeyEvent> WebHost::Wait(int64_t now, int64_t until) {
  KeepFiles();
  // Behind the wall clock no further than the sleep before allowed is no stall.
  clock_.BeginWait(std::max(now, quietUntil_), WallNow());
  // A wait for "whenever something happens" may name a machine time centuries away.
  bool forever = until - now > LiveClock::kStall * 36000;
  int64_t target = forever ? INT64_MAX / 2 : ToWall(until);
  // Up to `quiet` only the BIOS's handlers would run (the title menu's ticks in its BIOS
  // wait): nothing to show or keep, so the page may sleep through those display frames and
  // the machine catch up when it wakes. A replay's next key may be the program's to handle.
  int64_t quiet = pc::ProgramResumes();
  if (replay_) quiet = std::min(quiet, replay_->Time());
  quiet = std::max(quiet, until);
  bool blinking = pc::VideoMode() != 0x13 && pc::GetTextCursor().Shown;
  for (;;) {
    // In a replay a close always quits: the keyboard is not the program's.
    if (std::optional<pc::KeyEvent> event = input_.Take(now, until, replay_.has_value()))
      return event;
    if (replay_) {
      // The recording's keys carry their machine times: each is handed over within the wait
      // it falls in, whatever the wall clock says, so that the end of the recording is seen
      // before the machine runs a tick past it and the replay stops where the play stopped.
      if (std::optional<Input> in = replay_->Next(now, until)) {
        if (in->What == Input::Close) throw pc::CloseRequested{};
        return in->Event;
      }
      if (replay_->EndedBefore(until)) {
        DrawIfChanged();  // the recording's last moment stays on the page
        replayOver_ = true;
        throw ScriptEnded{};
      }
    }
    if (WallNow() >= target) {
      input_.NothingUntil(until);
      return std::nullopt;
    }
    // The machine has caught up with the wall clock: what it shows now is this display
    // frame's picture. It sleeps to the frame in which the program's own code runs again,
    // or the cursor's blink changes the screen, or input comes.
    DrawIfChanged();
    int64_t wake = forever ? target : ToWall(quiet);
    if (blinking) wake = std::min(wake, NextBlinkChange(WallNow()));
    if (!forever) quietUntil_ = std::max(quietUntil_, quiet);
    zk_web_next_frame(forever && wake == target ? HUGE_VAL : double(wake));
  }
}

void WebHost::DrawIfChanged() {
  if (replayOver_) return;
  if (screen_.Changed(WallNow())) Draw();
}

// In mode 13h only the rectangle that holds every changed pixel is converted and put on the
// canvas: the browser then composites only that part again, which is most of what a picture
// costs it (a level in play changes a fraction of the screen each frame).
void WebHost::Draw() {
  if (pc::VideoMode() == 0x13) {
    const uint8_t* dac = pc::DacTable();
    uint32_t xrgb[256];
    XrgbPalette(xrgb);
    uint8_t palette[256][4];
    for (int i = 0; i < 256; i++) {
      palette[i][0] = uint8_t(xrgb[i] >> 16), palette[i][1] = uint8_t(xrgb[i] >> 8);
      palette[i][2] = uint8_t(xrgb[i]), palette[i][3] = 255;
    }
    const uint8_t* vga = pc::VgaMemory();
    int x0 = 0, y0 = 0, x1 = 320, y1 = 200;
    // The picture on the canvas has the same colours: only what moved is drawn again.
    bool partial = rgba_.size() == 64000 * 4 && drawnVga_.size() == 64000 &&
                   std::equal(drawnDac_.begin(), drawnDac_.end(), dac);
    if (partial) {
      x0 = 320, y0 = 200, x1 = 0, y1 = 0;
      for (int y = 0; y < 200; y++) {
        const uint8_t* a = drawnVga_.data() + y * 320;
        const uint8_t* b = vga + y * 320;
        if (std::memcmp(a, b, 320) == 0) continue;
        int l = 0, r = 319;
        while (a[l] == b[l]) l++;
        while (a[r] == b[r]) r--;
        x0 = std::min(x0, l), x1 = std::max(x1, r + 1);
        y0 = std::min(y0, y), y1 = y + 1;
      }
      if (x1 <= x0) return;
    }
    drawnVga_.assign(vga, vga + 64000);
    drawnDac_.assign(dac, dac + 768);
    rgba_.resize(64000 * 4);
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        std::memcpy(&rgba_[size_t(y * 320 + x) * 4], palette[vga[y * 320 + x]], 4);
    zk_web_draw(rgba_.data(), 320, 200, x0, y0, x1 - x0, y1 - y0);
  } else {
    pc::TextCursor c = pc::GetTextCursor();
    Picture p = RenderScreen(c.Shown && CursorBlinkOn(WallNow()));
    size_t n = size_t(p.Width) * p.Height;
    rgba_.resize(n * 4);
    for (size_t i = 0; i < n; i++) {
      std::memcpy(&rgba_[i * 4], &p.Rgb[i * 3], 3);
      rgba_[i * 4 + 3] = 255;
    }
    zk_web_draw(rgba_.data(), p.Width, p.Height, 0, 0, p.Width, p.Height);
    rgba_.clear();  // the next mode 13h picture is drawn whole
    drawnVga_.clear();
  }
}

}  // namespace

static std::unique_ptr<LiveSession> OpenPage(const ProgramInfo& info, const LiveOptions& options,
                                             Recorder* recorder) {
  return std::make_unique<WebHost>(info, options, recorder);
}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  return HostMainWith(argc, argv, info, run, OpenPage);
}

}  // namespace host

// The page's Quit button: closing the window, as the desktop has it.
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_close() {
  if (host::g_host) host::g_host->RequestClose();
}
// The page's key buttons, touch controls and pads press physical keys, as the keyboard does.
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_key(int usage, int down) {
  if (host::g_host && usage > 0 && usage < 0x10000) host::g_host->PressFromPage(uint16_t(usage), down);
}
// The key the game moves left (0), right (1) or fires (2) with, as the program has it now.
extern "C" EMSCRIPTEN_KEEPALIVE int zk_web_play_key(int which) {
  if (which < 0 || which > 2 || !host::g_host) return 0;
  return host::g_host->PlayKey(which);
}
// The page's Shot button: the screen as the window's Print Screen writes it, 1280x960 at 4:3
// and scaled sharp (the window's own default), as a PNG.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* zk_web_screenshot(int* size) {
  static std::vector<uint8_t> png;
  if (!host::EncodePng(host::ScalePictureAs(host::ScaleMode::Sharp, host::RenderScreen(), 1280, 960),
                       png))
    png.clear();
  *size = int(png.size());
  return png.data();
}
// VGA memory and the DAC as the scripts' dump has them, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* zk_web_dump(int* size) {
  static std::vector<uint8_t> dump;
  dump = host::ScreenDump();
  *size = int(dump.size());
  return dump.data();
}
// The key table's name of a usage, for the page's key legend: the names scripts use.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_key_name(int usage) {
  const char* name = usage > 0 && usage < 0x10000 ? host::KeyNameOf(uint16_t(usage)) : nullptr;
  return name ? name : "";
}
