// The browser host: it plays the window host's part in a web page. The emulated screen goes
// into the page's canvas (the page scales it to 4:3, sharp), keys come from
// KeyboardEvent.code, and every wait of the machine sleeps in emscripten_sleep, so the page
// stays live and idles while the program waits. The host entry (host.cpp) is the same as on
// the desktop: it opens this host where it would open a window, and runs scripts headless.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <set>
#include <vector>

#include "host/keys.h"
#include "host/live_typing.h"
#include "host/screen.h"
#include "host/web_keys.h"
#include "host/window.h"
#include "pc/pc.h"
#include "pc/video.h"

// ---- the page's side ------------------------------------------------------------------
// The canvas is Module.canvas; the page sizes it. Each frame is RGBA, width x height.
EM_JS(void, zk_web_draw, (const uint8_t* rgba, int width, int height), {
  var canvas = Module['canvas'];
  if (!canvas) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  var ctx = canvas.getContext('2d');
  var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  ctx.putImageData(new ImageData(pixels, width, height), 0, 0);
});
// The page keeps the files the program wrote (web/zk-fs.js); cheap when nothing changed.
EM_JS(void, zk_web_persist, (int final), {
  if (Module['zkPersist']) Module['zkPersist'](!!final);
});
EM_JS(int, zk_web_persist_busy, (), {
  return Module['zkPersistBusy'] && Module['zkPersistBusy']() ? 1 : 0;
});
EM_JS(void, zk_web_started, (), {
  if (Module['zkStarted']) Module['zkStarted']();
});

namespace host {
namespace {

constexpr int64_t kMs = 1'000'000;
// Further behind the wall clock than this (a hidden tab, a debugger), the machine carries on
// from where it stood instead of catching up in a burst.
constexpr int64_t kStall = 100 * kMs;
constexpr int64_t kBlinkHalf = 267 * kMs;
constexpr int64_t kFrame = 16 * kMs;
// How often the files in the game folder are looked at for something new to keep.
constexpr int64_t kPersistEvery = 250 * kMs;

int64_t WallNow() { return int64_t(emscripten_get_now() * 1e6); }

class WebHost : public pc::HostLink, public WindowSession {
 public:
  explicit WebHost(const ProgramInfo& info, Recorder* recorder);
  ~WebHost() override;
  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override;
  void Present() override { MaybePresent(); }
  uint32_t StartTimeOfDay() const override { return startTimeOfDay_; }

  void OnKey(const EmscriptenKeyboardEvent& e, bool down, bool& handled);
  void ReleaseHeld();
  void RequestClose() { Queue(Input::Close, 0, false); }

 private:
  int64_t ToMachine(int64_t wall) const { return machineBase_ + (wall - wallBase_); }
  int64_t ToWall(int64_t machine) const { return wallBase_ + (machine - machineBase_); }
  void Queue(Input::Kind kind, uint16_t usage, bool down);
  void MaybePresent();
  void Draw();

  ProgramInfo info_;
  Recorder* recorder_;
  uint32_t startTimeOfDay_ = 0;
  int64_t wallBase_ = 0, machineBase_ = 0;
  LiveInput input_;
  LiveTyping typing_{input_, nullptr};  // characters from KeyboardEvent.key
  std::set<uint16_t> held_;
  std::set<uint16_t> swallowed_;
  std::vector<uint8_t> shown_, state_;
  std::vector<uint8_t> rgba_;
  int64_t lastPresent_ = -kFrame;
  bool heldBack_ = false;
  int64_t lastPersist_ = 0;
};

WebHost* g_host = nullptr;

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
  bool handled = false;
  static_cast<WebHost*>(user)->OnKey(*e, type == EMSCRIPTEN_EVENT_KEYDOWN, handled);
  return handled;  // true: the browser does nothing of its own with the key (F1, Tab, arrows)
}
EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  static_cast<WebHost*>(user)->ReleaseHeld();
  return false;
}
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  if (e->hidden) static_cast<WebHost*>(user)->ReleaseHeld();
  return false;
}

WebHost::WebHost(const ProgramInfo& info, Recorder* recorder)
    : info_(info), recorder_(recorder), input_(info.Close, recorder) {
  // The time of day of the player's clock, as the window host takes it.
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  int centis = int(int64_t(emscripten_get_now()) % 1000 / 10);
  startTimeOfDay_ =
      uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + centis);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyEvent);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyEvent);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnBlur);
  emscripten_set_visibilitychange_callback(this, true, OnVisibility);
  wallBase_ = WallNow();
  g_host = this;
  pc::AttachHost(this);
  pc::SetStartTimeOfDay(startTimeOfDay_);
  zk_web_started();
}

WebHost::~WebHost() {
  pc::AttachHost(nullptr);
  g_host = nullptr;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
  MaybePresent();  // the last screen stays on the page
  // Whatever the program wrote last is in the browser's storage before the run is over.
  zk_web_persist(1);
  for (int i = 0; i < 500 && zk_web_persist_busy(); i++) emscripten_sleep(10);
}

void WebHost::Queue(Input::Kind kind, uint16_t usage, bool down) {
  input_.Push(kind, usage, down, ToMachine(WallNow()));
}

void WebHost::ReleaseHeld() {
  for (uint16_t usage : held_) typing_.Key(usage, false, ToMachine(WallNow()), {});
  held_.clear();
  swallowed_.clear();
}

void WebHost::OnKey(const EmscriptenKeyboardEvent& e, bool down, bool& handled) {
  std::optional<uint16_t> found = UsageOfCode(e.code);
  if (!found) return;
  uint16_t usage = *found;
  // Browser and system keys stay theirs: with the Meta key held, and the Meta keys themselves.
  if (e.metaKey || usage == 227 || usage == 231) return;
  handled = true;
  if (e.repeat) return;  // the emulated keyboard makes its own repeats
  if (down && usage == kUsageReturn && e.altKey) {
    swallowed_.insert(usage);  // Alt+Enter is the page's: it toggles fullscreen
    handled = false;
    return;
  }
  if (!down && swallowed_.erase(usage)) return;
  if (down) {
    if (!held_.insert(usage).second) return;
  } else if (!held_.erase(usage)) {
    return;  // a key pressed before the page had the focus
  }
  // KeyboardEvent.key is what the player's layout typed; AltGr shows as Ctrl+Alt on some
  // systems and as neither on others.
  typing_.Key(usage, down, ToMachine(WallNow()),
              {e.ctrlKey != 0, e.altKey && !e.ctrlKey, e.altKey && e.ctrlKey, 0},
              std::string_view(e.key));
}

std::optional<pc::KeyEvent> WebHost::Wait(int64_t now, int64_t until) {
  if (WallNow() - ToWall(now) > kStall) {
    machineBase_ = now;
    wallBase_ = WallNow();
  }
  for (;;) {
    if (WallNow() - lastPersist_ >= kPersistEvery) {
      lastPersist_ = WallNow();
      zk_web_persist(0);
    }
    if (std::optional<pc::KeyEvent> event = input_.Take(now, until)) return event;
    int64_t target = ToWall(until);
    if (WallNow() >= target) {
      input_.NothingUntil(until);
      return std::nullopt;
    }
    MaybePresent();
    int64_t wake = target;
    if (pc::VideoMode() != 0x13 && pc::GetTextCursor().Shown)
      wake = std::min(wake, (WallNow() / kBlinkHalf + 1) * kBlinkHalf);
    if (heldBack_) wake = std::min(wake, lastPresent_ + kFrame);  // shown soon
    int64_t left = wake - WallNow();
    // The browser's timers have millisecond steps: sleep the whole milliseconds, and give
    // the page its turn at least once so keys and painting get through.
    emscripten_sleep(unsigned(std::clamp<int64_t>(left / kMs, 0, 1000)));
  }
}

void WebHost::MaybePresent() {
  state_.clear();
  uint8_t mode = pc::VideoMode();
  state_.push_back(mode);
  if (mode == 0x13) {
    state_.insert(state_.end(), pc::VgaMemory(), pc::VgaMemory() + 64000);
    state_.insert(state_.end(), pc::DacTable(), pc::DacTable() + 768);
  } else {
    const uint8_t* text = &pc::g_memory[pc::kTextBase];
    state_.insert(state_.end(), text, text + 4000);
    pc::TextCursor c = pc::GetTextCursor();
    bool on = c.Shown && WallNow() / kBlinkHalf % 2 == 0;
    state_.push_back(uint8_t(on ? c.Row : 255));
    state_.push_back(uint8_t(c.Col));
  }
  heldBack_ = false;
  if (state_ == shown_) return;
  int64_t wall = WallNow();
  if (wall - lastPresent_ < kFrame - kMs) {
    heldBack_ = true;  // at most one picture a display frame; Wait comes back for it
    return;
  }
  shown_.swap(state_);
  lastPresent_ = wall;
  Draw();
}

void WebHost::Draw() {
  if (pc::VideoMode() == 0x13) {
    const uint8_t* dac = pc::DacTable();
    uint8_t palette[256][4];
    for (int i = 0; i < 256; i++) {
      for (int c = 0; c < 3; c++) {
        uint8_t v = dac[i * 3 + c] & 63;
        palette[i][c] = uint8_t(v << 2 | v >> 4);
      }
      palette[i][3] = 255;
    }
    rgba_.resize(64000 * 4);
    const uint8_t* vga = pc::VgaMemory();
    for (int i = 0; i < 64000; i++) std::memcpy(&rgba_[size_t(i) * 4], palette[vga[i]], 4);
    zk_web_draw(rgba_.data(), 320, 200);
  } else {
    pc::TextCursor c = pc::GetTextCursor();
    Picture p = RenderScreen(c.Shown && WallNow() / kBlinkHalf % 2 == 0);
    size_t n = size_t(p.Width) * p.Height;
    rgba_.resize(n * 4);
    for (size_t i = 0; i < n; i++) {
      std::memcpy(&rgba_[i * 4], &p.Rgb[i * 3], 3);
      rgba_[i * 4 + 3] = 255;
    }
    zk_web_draw(rgba_.data(), p.Width, p.Height);
  }
}

}  // namespace

std::unique_ptr<WindowSession> OpenWindow(const ProgramInfo& info, const WindowOptions& options,
                                          Recorder* recorder) {
  if (options.Replay) throw HostError{"the page plays no replays; give the script as ?script="};
  return std::make_unique<WebHost>(info, recorder);
}

}  // namespace host

// The page's Quit button: closing the window, as the desktop has it.
extern "C" EMSCRIPTEN_KEEPALIVE void zk_web_close() {
  if (host::g_host) host::g_host->RequestClose();
}
