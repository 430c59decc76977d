// The test frontend of frontend.h. One core at a time: the callbacks reach it through the
// one frontend that is loaded.
#include "frontend.h"

#include <dlfcn.h>
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace retrotest {
namespace {
// Drives a libretro core through its C entry points, looked up by name with dlsym. The constructor
// registers the static callbacks and initialises the core; Load, RunFrame and Unload then step it,
// and the destructor takes it down. Libretro callbacks carry no user pointer, so Environment,
// Video, State and LogLine find their object through this global, which is set from construction
// until destruction. What the core reports through them lands in the members that the header's
// accessors read.
Frontend* g_current = nullptr;
}

// An empty file and one that cannot be opened both give an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes;
  if (!file) return bytes;
  // The int keeps a 0xFF byte (255) distinct from EOF, which is negative.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(file);
  return bytes;
}

template <typename F>
F Frontend::Sym(const char* name) {
  void* p = dlsym(lib_, name);
  if (!p) throw std::runtime_error(std::string("the core has no ") + name);
  return reinterpret_cast<F>(p);
}

Frontend::Frontend(const std::string& core, const std::string& save, const std::string& system)
    : save_(save), system_(system) {
  if (g_current) throw std::runtime_error("one frontend at a time");
  // Kept mapped after dlclose, as a frontend that loads a core again keeps it: the next
  // frontend gets the same core, which must start afresh, and the leak checker still sees
  // what the core's globals hold.
  lib_ = dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  // Set only after dlopen succeeded, so a failed load leaves the place free, and before the calls
  // below, because a core may call Environment from within retro_set_environment.
  g_current = this;
  Sym<void (*)(retro_environment_t)>("retro_set_environment")(Environment);
  Sym<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(Video);
  Sym<void (*)(retro_input_poll_t)>("retro_set_input_poll")(Poll);
  Sym<void (*)(retro_input_state_t)>("retro_set_input_state")(State);
  Sym<void (*)(retro_audio_sample_t)>("retro_set_audio_sample")(nullptr);
  Sym<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(nullptr);
  Sym<void (*)()>("retro_init")();
}

// The game is unloaded before retro_deinit, and the global is cleared last because the core may
// still log while it shuts down.
Frontend::~Frontend() {
  Unload();
  Sym<void (*)()>("retro_deinit")();
  dlclose(lib_);
  g_current = nullptr;
}

bool Frontend::Load(const std::string& content) {
  retro_game_info game{};
  // Borrowed from content, so the path is good only during the call; the data field stays null and
  // the core has to open the file itself.
  game.path = content.c_str();
  loaded_ = Sym<bool (*)(const retro_game_info*)>("retro_load_game")(content.empty() ? nullptr : &game);
  retro_system_av_info av{};
  Sym<void (*)(retro_system_av_info*)>("retro_get_system_av_info")(&av);
  fps_ = av.timing.fps;
  return loaded_;
}

void Frontend::Unload() {
  // Makes a repeated call, or one after a refused load, do nothing, so the destructor can call it
  // unconditionally.
  if (!loaded_) return;
  Sym<void (*)()>("retro_unload_game")();
  loaded_ = false;
}

size_t Frontend::SerializeSize() const {
  // Sym is not const, so this const method looks the symbol up directly.
  return reinterpret_cast<size_t (*)()>(dlsym(lib_, "retro_serialize_size"))();
}

void Frontend::RunFrame(int64_t us) {
  for (const KeyboardEvent& e : keys_)
    if (keyboard_) keyboard_(e.Down, e.Keycode, e.Character, e.Modifiers);
  // Events are dropped even when no keyboard callback is registered; they never carry over to a
  // later frame.
  keys_.clear();
  // With a declared time of 16667, RunFrame() reports 16667 and RunFrame(5000) reports 5000.
  if (frameTime_) frameTime_(us ? us : frameUs_);
  Sym<void (*)()>("retro_run")();
  ++frames_;
}

bool Frontend::Environment(unsigned cmd, void* data) {
  Frontend& f = *g_current;
  switch (cmd) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      f.noGame_ = *static_cast<const bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = reinterpret_cast<retro_log_printf_t>(LogLine);
      return true;
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      *static_cast<const char**>(data) = f.save_.c_str();
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      *static_cast<const char**>(data) = f.system_.c_str();
      return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
      *static_cast<bool*>(data) = true;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      // Other formats are refused because Video copies four bytes per pixel.
      return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      f.keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK: {
      auto* cb = static_cast<const retro_frame_time_callback*>(data);
      f.frameTime_ = reinterpret_cast<void (*)(int64_t)>(cb->callback);
      f.frameUs_ = cb->reference;
      return true;
    }
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      f.log_.push_back(static_cast<const retro_message*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      f.shutdown_ = true;
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      // Every session is recorded, to be replayed headless.
      auto* variable = static_cast<retro_variable*>(data);
      if (std::string(variable->key).ends_with("_record")) {
        variable->value = "on";
        return true;
      }
      return false;
    }
    case RETRO_ENVIRONMENT_SET_VARIABLES:
    case RETRO_ENVIRONMENT_SET_GEOMETRY:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
      return true;
    default:
      return false;
  }
}

void Frontend::Video(const void* data, unsigned width, unsigned height, size_t pitch) {
  Frame& frame = g_current->frame_;
  if (!data) return;  // the same frame again
  frame.Width = int(width), frame.Height = int(height);
  frame.Pixels.resize(size_t(width) * height);
  // The pitch counts bytes and may exceed the row: at width 320 and pitch 1536, row 1 is read from
  // byte 1536 and stored from pixel 320, 1280 bytes long.
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(&frame.Pixels[size_t(y) * width], static_cast<const uint8_t*>(data) + y * pitch,
                width * 4);
}

int16_t Frontend::State(unsigned port, unsigned device, unsigned, unsigned id) {
  if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
  // Looked up with find so that asking about a button never held adds no entry.
  auto it = g_current->buttons_.find(id);
  return it != g_current->buttons_.end() && it->second ? 1 : 0;
}

void Frontend::LogLine(int, const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  // Cuts longer text to 2047 characters plus the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::string text = line;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  g_current->log_.push_back(text);
}

}  // namespace retrotest
