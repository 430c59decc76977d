// A small libretro frontend for the tests: it loads a core with dlopen, answers its questions
// (folders, pixel format, log), hands it scripted RetroPad buttons and keyboard events, runs
// it frame by frame with the frame time it declared, and keeps the frames it shows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace retrotest {

// One frame as the core showed it: XRGB8888 pixels, row after row.
struct Frame {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};

struct KeyboardEvent {
  bool Down;
  unsigned Keycode;      // a retro_key
  uint32_t Character;    // what the layout typed, 0 for none
  uint16_t Modifiers;    // retro_mod bits
};

// A file's bytes (none when it cannot be read).
std::vector<uint8_t> ReadBytes(const std::string& path);

class Frontend {
 public:
  // Loads the core; its save directory and system directory are the ones given.
  Frontend(const std::string& core, const std::string& save, const std::string& system);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // retro_load_game with this content (empty: none); false when the core refused.
  bool Load(const std::string& content = "");
  void Unload();
  // One retro_run: the buttons held and the keyboard events of this frame first. The frame is
  // said to have lasted `us` microseconds (the core's own frame time when 0).
  void RunFrame(int64_t us = 0);

  // The RetroPad button `id` of port 0 is held from the next frame on (or let go).
  void Hold(unsigned id, bool held) { buttons_[id] = held; }
  // Given to the core's keyboard callback before the next frame.
  void Key(const KeyboardEvent& event) { keys_.push_back(event); }

  const Frame& LastFrame() const { return frame_; }
  int Frames() const { return frames_; }
  // The frame time the core declared, in microseconds (what each frame is said to last).
  int64_t FrameMicroseconds() const { return frameUs_; }
  const std::vector<std::string>& LogLines() const { return log_; }
  bool ShutdownAsked() const { return shutdown_; }
  double Fps() const { return fps_; }
  bool SupportsNoGame() const { return noGame_; }
  size_t SerializeSize() const;

 private:
  static bool Environment(unsigned cmd, void* data);
  static void Video(const void* data, unsigned width, unsigned height, size_t pitch);
  static void Poll() {}
  static int16_t State(unsigned port, unsigned device, unsigned index, unsigned id);
  static void LogLine(int level, const char* format, ...);

  template <typename F>
  F Sym(const char* name);

  void* lib_ = nullptr;
  std::string save_, system_;
  bool loaded_ = false, shutdown_ = false, noGame_ = false;
  double fps_ = 0;
  int64_t frameUs_ = 0;
  void (*frameTime_)(int64_t) = nullptr;
  void (*keyboard_)(bool, unsigned, uint32_t, uint16_t) = nullptr;
  std::map<unsigned, bool> buttons_;
  std::vector<KeyboardEvent> keys_;
  Frame frame_;
  int frames_ = 0;
  std::vector<std::string> log_;
};

}  // namespace retrotest
