// The browser's front end of the live loop: it plays the window's part in a web page. The
// emulated screen goes into the page's canvas (the page scales it to 4:3, sharp), keys come
// from KeyboardEvent.code while the canvas has the focus and wait for the loop to look, and
// the loop's sleep is a sleep across display frames (requestAnimationFrame) to the one at
// which something falls due or input comes, so the page stays live, pictures follow the
// display and the files the program wrote are kept before it goes on. The host entry
// (host.cpp) is the same as on the desktop: it opens this front end where it would open a window.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <string_view>
#include <vector>

#include "host/headless/headless.h"
#include "host/keys.h"
#include "host/live_core.h"
#include "host/live_loop.h"
#include "host/screen.h"
#include "host/web/browser_keys.h"
#include "host/web/page_keys.h"
#include "host/live_host.h"
#include "host/page_description.h"
#include "host/pad_map.h"
#include "host/script_player.h"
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

EM_JS(void, zk_web_save_shot, (const char* name, const uint8_t* png, int size), {
  var blob = new Blob([HEAPU8.slice(png, png + size)], {type: 'image/png'});
  if (Module['zkSaveShot']) Module['zkSaveShot'](UTF8ToString(name), blob);
});

namespace host {
namespace {

int64_t WallNow() { return int64_t(emscripten_get_now() * 1e6); }

// What the browser's callbacks bring, kept until the loop looks (they come while it sleeps).
struct PageEvent {
  enum Kind { Key, Close, Blur, Shot } What = Key;
  KeySource By = KeySource::Keyboard;
  uint16_t Usage = 0;
  bool Down = false, Alt = false;
  DesktopModifiers Mods;
  std::optional<std::string> Text;
  int64_t Wall = 0;
};
PageEvent Event(PageEvent::Kind what, KeySource by = KeySource::Keyboard, uint16_t usage = 0,
                bool down = false) {
  PageEvent e;
  e.What = what, e.By = by, e.Usage = usage, e.Down = down;
  return e;
}

class WebHost : public FrontEnd, public LiveSession {
 public:
  WebHost(const ProgramInfo& info, const LiveOptions& options);
  ~WebHost() override;
  uint32_t StartTimeOfDay() const override { return startTimeOfDay_; }
  FrontEnd* Front() override { return this; }
  ScriptPlayer* Replay() override { return replay_ ? &*replay_ : nullptr; }

  // The front end the live loop drives.
  int64_t WallNow() override { return host::WallNow(); }
  void Poll(LiveLoop& loop) override;
  // Sleeps to the display frame at which the wall clock reaches `wake`, or input comes.
  void Sleep(int64_t wake) override {
    zk_web_next_frame(wake >= INT64_MAX / 8 ? HUGE_VAL : double(wake));
  }
  void Show(bool) override { DrawIfChanged(); }
  void Ran() override { KeepFiles(); }
  bool KeepScreenshot(const Picture& p, const std::string& name) override;

  void OnKey(const EmscriptenKeyboardEvent& e, bool down, bool& handled);
  // The page's buttons, touch controls and pads.
  void PressFromPage(uint16_t usage, bool down) {
    Queue(Event(PageEvent::Key, KeySource::Page, usage, down));
  }
  void ReleaseHeld() {
    pads_.Forget();  // a pad held still presses its keys again at its next reading
    Queue(Event(PageEvent::Blur));
  }
  void RequestClose() { Queue(Event(PageEvent::Close)); }
  void RequestShot() { Queue(Event(PageEvent::Shot)); }
  // The key the program moves left (0), right (1) or fires (2) with now.
  uint16_t PlayKey(int which) const { return UsageForScanCode(PlayScansOf(info_)[size_t(which)]); }
  // A pad of the page as the browser reads it (its standard layout): the buttons held, one
  // bit each, and the left stick; pressed by the program's pad table as the window presses it.
  void PadFromPage(int pad, uint32_t buttons, double x, double y);
  void PadGone(int pad);
  // The program's description for the page's legend, buttons and files.
  std::string Description() const { return PageDescription(info_, PlayKeysOf(PlayScansOf(info_))); }

 private:
  void Queue(PageEvent e) {
    e.Wall = WallNow();
    events_.push_back(std::move(e));
    zk_web_input();
  }
  void KeepFiles();
  void DrawIfChanged();
  void Draw();

  ProgramInfo info_;
  uint32_t startTimeOfDay_ = 0;
  std::deque<PageEvent> events_;
  PadPresses pads_;
  std::set<uint16_t> swallowed_;  // keys the browser keeps: their releases are its too
  ScreenWatch screen_;
  // The mode 13h picture last put on the canvas, to find the rectangle that changed.
  std::vector<uint8_t> drawnVga_, drawnDac_;
  std::vector<uint8_t> rgba_;
  // A recording played back (a play shared in a link): its keys, at their machine times;
  // the page's keys, buttons and pads are not the program's then, only Quit is.
  std::optional<ScriptPlayer> replay_;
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

WebHost::WebHost(const ProgramInfo& info, const LiveOptions& options) : info_(info) {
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
  g_host = this;
  pc::SetStartTimeOfDay(startTimeOfDay_);
  zk_web_started();
}

WebHost::~WebHost() {
  g_host = nullptr;
  emscripten_set_keydown_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_keyup_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_blur_callback(kCanvas, nullptr, true, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
  DrawIfChanged();  // the last screen stays on the page
  KeepFiles();      // whatever the program wrote last is kept before the run is over
}

void WebHost::Poll(LiveLoop& loop) {
  while (!events_.empty()) {
    PageEvent e = std::move(events_.front());
    events_.pop_front();
    switch (e.What) {
      case PageEvent::Key:
        if (e.Text)
          loop.Key(e.By, e.Usage, e.Down, e.Alt, e.Mods, std::string_view(*e.Text), e.Wall);
        else
          loop.Key(e.By, e.Usage, e.Down, e.Alt, e.Mods, std::nullopt, e.Wall);
        break;
      case PageEvent::Close: loop.Close(); break;
      case PageEvent::Blur: loop.FocusLost(); break;
      case PageEvent::Shot: loop.Screenshot(); break;
    }
  }
}

void WebHost::PadFromPage(int pad, uint32_t buttons, double x, double y) {
  std::vector<PadKey> out;
  const GameKeys keys = PlayKeysOf(PlayScansOf(info_));
  auto set = [&](PadControl control, int direction) {
    pads_.Set(pad, control, PadUsage(info_.Pads, keys, control, direction), out);
  };
  for (int i = 0; i < kStandardPadButtons; ++i) {
    PadControl control;
    if (StandardPadButton(i, control)) set(control, int(buttons >> i & 1));
  }
  set(PadControl::LeftStickX, AxisDirection(int(x * 32767)));
  set(PadControl::LeftStickY, AxisDirection(int(y * 32767)));
  for (const PadKey& key : out) Queue(Event(PageEvent::Key, KeySource::Pad, key.Usage, key.Down));
}

void WebHost::PadGone(int pad) {
  std::vector<PadKey> out;
  pads_.Unplug(pad, out);
  for (const PadKey& key : out) Queue(Event(PageEvent::Key, KeySource::Pad, key.Usage, key.Down));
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
    if (!PageTakesKey(info_.PageKeys, key, PlayScansOf(info_))) {
      swallowed_.insert(usage);  // the browser's: its release is the browser's too
      return;
    }
  }
  handled = true;
  if (e.repeat) return;  // the emulated keyboard makes its own repeats
  // KeyboardEvent.key is what the player's layout typed; AltGr shows as Ctrl+Alt on some
  // systems and as neither on others. A release of a key pressed before the canvas had the
  // focus is dropped (by the loop's holds).
  PageEvent event = Event(PageEvent::Key, KeySource::Keyboard, usage, down);
  event.Mods = {e.ctrlKey != 0, e.altKey && !e.ctrlKey, e.altKey && e.ctrlKey, 0};
  event.Text = std::string(e.key);
  Queue(std::move(event));
}

bool WebHost::KeepScreenshot(const Picture& p, const std::string& name) {
  std::vector<uint8_t> png;
  if (EncodePng(p, png)) zk_web_save_shot(name.c_str(), png.data(), int(png.size()));
  return true;
}

void WebHost::KeepFiles() {
  if (zk_web_files_dirty()) zk_web_keep_files();
}

void WebHost::DrawIfChanged() {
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
                                             Recorder*) {
  return std::make_unique<WebHost>(info, options);
}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  HeadlessHost headless;
  return HostMainWith(argc, argv, info, run, OpenPage, headless);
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
// The page's Shot button: the screenshot the window's Print Screen writes, scaled and named
// by the live loop, handed to the page (Module.zkSaveShot) as a download.
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_screenshot() {
  if (host::g_host) host::g_host->RequestShot();
}
// VGA memory and the DAC as the scripts' dump has them, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* zk_web_dump(int* size) {
  static std::vector<uint8_t> dump;
  dump = host::ScreenDump();
  *size = int(dump.size());
  return dump.data();
}
// The page's typing box (a touch screen's keyboard): the character typed, pressed as the keys
// that type it on the usual layout; 8 is Backspace and 13 Return.
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_type(int c) {
  if (!host::g_host) return;
  std::optional<host::TypedKey> key;
  if (c == 8) key = host::TypedKey{*host::KeyUsage("Backspace"), false};
  else if (c == 13) key = host::TypedKey{host::kUsageReturn, false};
  else if (c > 0 && c < 0x80) key = host::KeyForChar(char(c));
  if (!key) return;
  if (key->Shift) host::g_host->PressFromPage(host::kUsageLeftShift, true);
  host::g_host->PressFromPage(key->Usage, true);
  host::g_host->PressFromPage(key->Usage, false);
  if (key->Shift) host::g_host->PressFromPage(host::kUsageLeftShift, false);
}
// The page's pads, read at each display frame while one is connected.
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_pad(int pad, int buttons, double x, double y) {
  if (host::g_host) host::g_host->PadFromPage(pad, uint32_t(buttons), x, y);
}
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_pad_gone(int pad) {
  if (host::g_host) host::g_host->PadGone(pad);
}
// The browser's codes of every key of the key table as a JSON array, for the keyboard lock of
// fullscreen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_key_codes() {
  static std::string answer;
  answer = "[";
  for (const std::string& code : host::KeyTableCodes())
    answer += (answer.size() > 1 ? ",\"" : "\"") + code + "\"";
  answer += "]";
  return answer.c_str();
}
// The running program's description as JSON (host/page_description.h), "" before it runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_program() {
  static std::string answer;
  answer = host::g_host ? host::g_host->Description() : std::string();
  return answer.c_str();
}
// The key table's name of a usage, for the page's key legend: the names scripts use.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zk_web_key_name(int usage) {
  const char* name = usage > 0 && usage < 0x10000 ? host::KeyNameOf(uint16_t(usage)) : nullptr;
  return name ? name : "";
}
// The machine time the run has reached, in milliseconds: a level tried in a hidden page
// tells after how much play it ended.
extern "C" EMSCRIPTEN_KEEPALIVE double zk_web_machine_ms() { return double(pc::Now()) / 1e6; }
