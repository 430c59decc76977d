// The libretro core: a frontend loads the program as a shared object and calls for one frame
// at a time. This adapter is the live loop's front end: it turns the frontend's callbacks
// (RetroPad, keyboard, frame times) into the loop's keys and its wall clock, and the pictures
// the loop shows into the frontend's frames. The player's files are in the frontend's save
// directory, the shipped ones in the installed data folder or its system directory. See
// docs/libretro.md.
#include <dlfcn.h>
#include <unistd.h>
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <vector>

#include "files/replace_file.h"
#include "host/file_log.h"
#include "host/gamedir.h"
#include "host/host_error.h"
#include "host/keys.h"
#include "host/level_overlay.h"
#include "host/libretro/core_program.h"
#include "host/libretro/loop_stack.h"
#include "host/libretro/retro_keys.h"
#include "host/live_core.h"
#include "host/live_loop.h"
#include "host/live_typing.h"
#include "host/own_files.h"
#include "host/recorder.h"
#include "host/pad_map.h"
#include "host/screen.h"
#include "host/script.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/run.h"
#include "pc/video.h"

#ifndef ZK_DATA_FROM_CORE
#define ZK_DATA_FROM_CORE "../../../share/zarvo-krenith"
#endif

namespace {

namespace fs = std::filesystem;

// The VGA's refresh in mode 13h and text mode alike, and one frame of it in microseconds, the
// step of machine time a frame takes when the frontend tells no frame times.
constexpr double kRefreshHz = 70.086;
constexpr retro_usec_t kFrameUs = retro_usec_t(1e6 / kRefreshHz + 0.5);
constexpr int kPads = 2;

retro_environment_t g_env = nullptr;
retro_video_refresh_t g_video = nullptr;
retro_input_poll_t g_poll = nullptr;
retro_input_state_t g_input = nullptr;
retro_log_printf_t g_log = nullptr;

void Log(retro_log_level level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(retro_log_level level, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_log)
    g_log(level, "%s: %s\n", CoreProgramInfo().Name, line);
  else
    std::fprintf(stderr, "%s: %s\n", CoreProgramInfo().Name, line);
}

// A line the player should see: in the frontend's log and on its screen for a few seconds.
void Tell(const std::string& line) {
  Log(RETRO_LOG_INFO, "%s", line.c_str());
  static std::string shown;
  shown = std::string(CoreProgramInfo().Name) + ": " + line;
  retro_message message{shown.c_str(), 4 * 60};
  if (g_env) g_env(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

// The name the frontend lists the core by (and sorts its saves by): the program's title.
const char* LibraryName() {
  const host::ProgramInfo& program = CoreProgramInfo();
  return program.Title ? program.Title : program.Name;
}

std::string Directory(unsigned which) {
  const char* dir = nullptr;
  if (!g_env || !g_env(which, &dir) || !dir || !*dir) return "";
  return dir;
}

// The installed data folder, found from this library's own place, so any prefix works.
std::string InstalledData() {
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&CoreProgramRun), &self) || !self.dli_fname) return "";
  std::error_code ec;
  fs::path data = fs::path(self.dli_fname).parent_path() / ZK_DATA_FROM_CORE;
  data = fs::weakly_canonical(data, ec);
  return !ec && fs::is_directory(data, ec) ? data.string() : "";
}

bool HoldsMarks(const std::string& folder) {
  std::error_code ec;
  for (const char* const* mark = CoreProgramInfo().FolderMarks; mark && *mark; ++mark)
    if (fs::is_regular_file(fs::path(folder) / *mark, ec)) return true;
  return false;
}

// A key or a RetroPad change that came since the last frame.
struct Event {
  host::KeySource By;
  uint16_t Usage;  // 0: text alone (a character the keyboard sent without a key)
  bool Down;
  host::DesktopModifiers Mods;
  std::string Text;
};

// One run of the program, from a load (or a reset) to its end or the unload: the front end
// the live loop drives. Its wall clock is the frames' own time, moved on by the frame time
// the frontend tells; the frontend's pause calls no frame, so the machine stands still.
struct Session : host::FrontEnd {
  const host::ProgramInfo& Info = CoreProgramInfo();
  std::unique_ptr<host::LevelOverlay> Overlay;
  std::unique_ptr<host::Recorder> Record;
  // The files the program read, noted in the recording as a window's recording notes them.
  std::optional<host::FileLog> Files;
  std::optional<host::LiveLoop> Loop;
  host::LoopStack Stack;
  // A frontend may call the keyboard callback from its video thread (RetroArch's threaded
  // video): the events are handed over under a lock.
  std::mutex EventsLock;
  std::vector<Event> Events;
  void Add(Event e) {
    std::lock_guard<std::mutex> hold(EventsLock);
    Events.push_back(std::move(e));
  }
  host::PadPresses Pads;
  int64_t Wall = 0, FrameEnd = 0;
  retro_usec_t NextStep = 0;  // what the frontend said the coming frame lasts; 0: untold
  bool Polled = false, Shown = false, Started = false, Ended = false;
  int ExitCode = 0;
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;

  int64_t WallNow() override { return Wall; }
  // The frame's input came at its start; then the frame's time passes.
  void Poll(host::LiveLoop& loop) override {
    if (Polled) return;
    Polled = true;
    std::vector<Event> events;
    {
      std::lock_guard<std::mutex> hold(EventsLock);
      events.swap(Events);
    }
    for (const Event& e : events) {
      if (e.Usage == 0)
        loop.Text(e.Text);
      else if (e.By == host::KeySource::Keyboard)
        loop.Key(e.By, e.Usage, e.Down, e.Mods.LeftAlt || e.Mods.RightAlt, e.Mods,
                 e.Text.empty() ? std::nullopt : std::optional<std::string_view>(e.Text));
      else
        loop.Key(e.By, e.Usage, e.Down, false, {});
    }
    Wall = FrameEnd;
  }
  void Sleep(int64_t) override { Stack.Yield(); }
  void Show(bool) override;
};
std::unique_ptr<Session> g_session;
bool g_canDupe = false;  // the frontend shows the last picture again for a frame without one
std::string g_content;  // the level file loaded as content, "" for none

void OnKeyboard(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  if (!g_session || g_session->Ended) return;
  const uint16_t usage = host::UsageOfRetroKey(keycode);
  // What the player's layout typed: the character follows it, the scan codes the position.
  std::string text = down && character != 0 ? host::Utf8Of(char32_t(character)) : "";
  if (usage == 0 && (keycode != RETROK_UNKNOWN || text.empty())) return;
  g_session->Add(
      {host::KeySource::Keyboard, usage, down, host::ModifiersOfRetro(modifiers), text});
}

// The key a RetroPad control held in `direction` presses: the program's own pad table, as it
// stands now (the keys of play are the program's settings). The one place the core reads it.
uint16_t PadKey(host::PadControl control, int direction) {
  const host::ProgramInfo& info = g_session->Info;
  return host::PadUsage(info.Pads, host::PlayKeysOf(host::PlayScansOf(info)), control, direction);
}

void PollPads() {
  std::vector<host::PadKey> changes;
  for (int pad = 0; pad < kPads; ++pad) {
    for (int i = 0; i < host::kRetroButtonCount; ++i) {
      const host::RetroButton& b = host::kRetroButtons[i];
      const bool held = g_input(unsigned(pad), RETRO_DEVICE_JOYPAD, 0, b.Id) != 0;
      g_session->Pads.Set(pad, b.Control, held ? PadKey(b.Control, 1) : 0, changes);
    }
    for (auto [id, control] : {std::pair{RETRO_DEVICE_ID_ANALOG_X, host::PadControl::LeftStickX},
                               std::pair{RETRO_DEVICE_ID_ANALOG_Y, host::PadControl::LeftStickY}}) {
      const int value = g_input(unsigned(pad), RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, id);
      g_session->Pads.Set(pad, control, PadKey(control, host::AxisDirection(value)), changes);
    }
  }
  for (const host::PadKey& key : changes)
    g_session->Add({host::KeySource::Pad, key.Usage, key.Down, {}, ""});
}

// The screen as it stands: mode 13h through the DAC at 320x200, the text screen at 640x400.
void Session::Show(bool) {
  const bool graphics = pc::VideoMode() == 0x13;
  const int width = graphics ? 320 : host::kTextPixelWidth;
  const int height = graphics ? 200 : host::kTextPixelHeight;
  if (width != Width || height != Height) {
    Width = width, Height = height;
    Pixels.assign(size_t(width) * size_t(height), 0);
    retro_game_geometry geometry{unsigned(width), unsigned(height), 640, 400, 4.0f / 3.0f};
    g_env(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
  }
  if (graphics) {
    host::RenderMode13Xrgb(Pixels.data());
  } else {
    const pc::TextCursor cursor = pc::GetTextCursor();
    const host::Picture p = host::RenderScreen(cursor.Shown && host::CursorBlinkOn(Wall));
    for (size_t i = 0; i < Pixels.size(); ++i)
      Pixels[i] = uint32_t(p.Rgb[i * 3]) << 16 | uint32_t(p.Rgb[i * 3 + 1]) << 8 | p.Rgb[i * 3 + 2];
  }
  Shown = true;
}

// The program's end: its last lines go to the log, and the frontend is asked to close.
void ProgramEnded() {
  Session& s = *g_session;
  s.Ended = true;
  // Its last words on the text screen, shown in the frontend when it ended on an error.
  if (pc::VideoMode() != 0x13) {
    for (const std::string& line : host::TextScreenLines()) {
      if (line.empty()) continue;
      if (s.ExitCode != 0) Tell(line);
      else Log(RETRO_LOG_INFO, "%s", line.c_str());
    }
  }
  Log(RETRO_LOG_INFO, "the program ended with code %d", s.ExitCode);
  g_env(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
}

// The loop runs until it sleeps, its frame's picture shown.
void ResumeLoop() {
  Session& s = *g_session;
  s.Stack.Resume();
  if (s.Ended) ProgramEnded();
}

// The program's own lines at its start (the editor names the levels kept when an editor was
// ended, and what an interrupted save left) go to standard error, which a frontend's player
// does not see: during the first run they are caught and told in the frontend. What else came
// there meanwhile (the frontend's own log) goes on to standard error as it was.
void ResumeLoopTellingErrors() {
  std::fflush(stderr);
  FILE* caught = std::tmpfile();
  const int saved = caught ? dup(2) : -1;
  if (saved < 0) {
    if (caught) std::fclose(caught);
    return ResumeLoop();
  }
  dup2(fileno(caught), 2);
  ResumeLoop();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(caught);
  char line[1024];
  const std::string prefix = std::string(CoreProgramInfo().Name) + ": ";
  std::vector<std::string> told;
  while (std::fgets(line, sizeof line, caught)) {
    std::string text = line;
    if (text.compare(0, prefix.size(), prefix) != 0) {
      std::fputs(text.c_str(), stderr);
      continue;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    told.push_back(text.substr(prefix.size()));
  }
  std::fclose(caught);
  for (const std::string& text : told) Tell(text);
}

void OnFrameTime(retro_usec_t usec) {
  if (g_session) g_session->NextStep = usec;
}

bool RecordingWanted() {
  const std::string key = std::string(CoreProgramInfo().Name) + "_record";
  retro_variable variable{key.c_str(), nullptr};
  return g_env(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) && variable.value &&
         std::strcmp(variable.value, "on") == 0;
}

// A recording of the session's keys in the player's folder, which --headless or --replay
// plays to the same run: "<name>-session-NNNN.txt", the first free number.
std::unique_ptr<host::Recorder> OpenRecording(const std::string& player, uint32_t clock) {
  auto recorder = std::make_unique<host::Recorder>();
  for (int n = 1; n < 10000; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-session-%04d.txt", CoreProgramInfo().Name, n);
    const std::string path = (fs::path(player) / name).string();
    std::error_code ec;
    if (fs::exists(path, ec)) continue;
    std::string error;
    if (!recorder->Open(path, clock, error)) {
      Tell(error);
      return nullptr;
    }
    Log(RETRO_LOG_INFO, "recording the session in %s", path.c_str());
    return recorder;
  }
  return nullptr;
}

// The folders and the program's start, for a load or a reset.
bool StartSession(const char* content) {
  const host::ProgramInfo& info = CoreProgramInfo();
  std::string save = Directory(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY);
  const std::string system = Directory(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY);
  if (save.empty()) save = system;
  if (save.empty()) {
    Tell("the frontend names no save directory for the player's folder");
    return false;
  }
  // A frontend that sorts saves by core names a folder of the core's own: both cores share
  // one player's folder beside those, so the game plays what the editor saved.
  while (!save.empty() && save.back() == '/') save.pop_back();
  if (fs::path(save).filename() == LibraryName()) save = fs::path(save).parent_path().string();
  const std::string player = (fs::path(save) / "zarvo-krenith").string();
  std::error_code ec;
  fs::create_directories(player, ec);
  if (!fs::is_directory(player, ec)) {
    Tell("cannot make the player's folder " + player);
    return false;
  }
  // The shipped pictures and levels: installed with the core, or in the system directory.
  std::string installed = InstalledData();
  if (installed.empty() || !HoldsMarks(installed)) {
    const std::string beside = system.empty() ? "" : (fs::path(system) / "zarvo-krenith").string();
    if (!beside.empty() && HoldsMarks(beside)) installed = beside;
    else if (!system.empty() && HoldsMarks(system)) installed = system;
    else
      Tell("the game's pictures are neither installed nor in " +
           (beside.empty() ? std::string("the system directory") : beside));
  }
  auto session = std::make_unique<Session>();
  if (content) {
    try {
      session->Overlay = std::make_unique<host::LevelOverlay>(content, info.LevelFile, info.LevelPrefix,
                                                              info.Name, info.LevelProblem);
    } catch (const host::HostError& e) {
      Tell(e.Message);
      return false;
    }
  }
  pc::ResetMachine();
  pc::AttachHost(nullptr);
  pc::SetDosFolders(player, installed);
  files::SetWriteProtectedFolder(installed);
  // What interrupted saves of the program's files and the loop's screenshots left, before the
  // program reads its files, as a start of the programs tidies it.
  host::TidyAtStart(info, host::GameFolders{player, installed});
  const uint32_t clock = host::LocalTimeOfDay();
  pc::SetStartTimeOfDay(clock);
  Log(RETRO_LOG_INFO, "the machine's clock starts at %s", host::FormatClock(clock).c_str());
  if (RecordingWanted()) session->Record = OpenRecording(player, clock);
  session->Files.emplace(info.Name, session->Record.get(), std::vector<host::FileHash>{});
  host::LoopOptions options;
  options.Info = &info;
  options.Record = session->Record.get();
  options.Refresh = int64_t(kFrameUs) * 1000;
  session->Loop.emplace(*session, options);
  Session* s = session.get();
  s->Stack.Start([s] {
    try {
      s->ExitCode = s->Loop->Run(CoreProgramRun);
    } catch (const host::HostError& e) {
      Log(RETRO_LOG_ERROR, "%s", e.Message.c_str());
      s->ExitCode = 1;
    } catch (const std::exception& e) {
      Log(RETRO_LOG_ERROR, "%s", e.what());
      s->ExitCode = 1;
    }
    s->Ended = true;
  });
  g_session = std::move(session);
  return true;
}

// Closing with the program still running: what the player would lose is kept as an ending
// signal keeps it, and the program then ends through its exit procedures.
void EndSession() {
  if (!g_session) return;
  Session& s = *g_session;
  if (s.Started && !s.Ended) {
    if (s.Info.KeepUnsavedWork) {
      const std::string lines = s.Info.KeepUnsavedWork();
      size_t at = 0;
      while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        Log(RETRO_LOG_WARN, "%s", lines.substr(at, end - at).c_str());
        at = end + 1;
      }
    }
    if (s.Record) s.Record->Close(pc::Now());
    pc::RequestClose();
    for (int i = 0; i < 1000 && !s.Ended; ++i) {
      s.Polled = false;
      s.FrameEnd = s.Wall + int64_t(kFrameUs) * 1000;
      s.Stack.Resume();
    }
  }
  s.Stack.Drop();  // a loop that did not end unwinds, and stops the program
  if (s.Record) {
    std::string error;
    if (!s.Record->End(pc::Now(), error)) Log(RETRO_LOG_ERROR, "%s", error.c_str());
  }
  g_session.reset();  // the level played alone: its folder goes
  pc::SetDosFolders("");
  files::SetWriteProtectedFolder("");
}

// The RetroPad's buttons named by the keys they press, for the frontend's binding menu.
void DescribeInput() {
  static std::vector<retro_input_descriptor> descriptors;
  static std::string axes[2];
  descriptors.clear();
  for (int i = 0; i < host::kRetroButtonCount; ++i) {
    const host::RetroButton& b = host::kRetroButtons[i];
    if (const char* name = host::KeyNameOf(PadKey(b.Control, 1)))
      descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, b.Id, name});
  }
  const unsigned ids[2] = {RETRO_DEVICE_ID_ANALOG_X, RETRO_DEVICE_ID_ANALOG_Y};
  const host::PadControl sticks[2] = {host::PadControl::LeftStickX, host::PadControl::LeftStickY};
  for (int i = 0; i < 2; ++i) {
    const char* less = host::KeyNameOf(PadKey(sticks[i], -1));
    const char* more = host::KeyNameOf(PadKey(sticks[i], 1));
    if (!less || !more) continue;
    axes[i] = std::string(less) + " / " + more;
    descriptors.push_back({0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, ids[i], axes[i].c_str()});
  }
  descriptors.push_back({0, 0, 0, 0, nullptr});
  g_env(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t env) {
  g_env = env;
  bool noGame = true;
  env(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  retro_log_callback log{};
  g_log = env(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
  // One option: the session's keys recorded as a script that --headless or --replay plays.
  static const std::string key = std::string(CoreProgramInfo().Name) + "_record";
  static const retro_variable options[] = {
      {key.c_str(), "Record each session as a script in the player's folder; off|on"},
      {nullptr, nullptr}};
  env(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(options));
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { g_video = cb; }
// The programs make no sound: nothing is ever sent to the frontend's audio.
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t) {}
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { g_poll = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { g_input = cb; }

RETRO_API void retro_init(void) {}
RETRO_API void retro_deinit(void) { EndSession(); }

RETRO_API void retro_get_system_info(retro_system_info* info) {
  const host::ProgramInfo& program = CoreProgramInfo();
  std::memset(info, 0, sizeof *info);
  info->library_name = LibraryName();
  info->library_version = program.Version;
  info->valid_extensions = program.LevelFile ? ZK_LEVEL_EXTENSIONS : "";
  info->need_fullpath = true;  // a level is read from its file, as --level reads it
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry = {320, 200, 640, 400, 4.0f / 3.0f};
  info->timing.fps = kRefreshHz;
  info->timing.sample_rate = 44100;  // never sent to: the frontend's pacing is its video's
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  const host::ProgramInfo& info = CoreProgramInfo();
  const char* content = game && game->path && *game->path ? game->path : nullptr;
  if (content && !info.LevelFile) {
    Tell("takes no content: it edits the levels of the player's folder");
    return false;
  }
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!g_env(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "the frontend cannot show XRGB8888 pictures");
    return false;
  }
  g_canDupe = false;
  g_env(RETRO_ENVIRONMENT_GET_CAN_DUPE, &g_canDupe);
  g_content = content ? content : "";
  if (!StartSession(content)) return false;
  retro_keyboard_callback keyboard{OnKeyboard};
  g_env(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  // Machine time follows the frontend's own frame times, so the game keeps its speed on any
  // display; its pause stands the machine still.
  retro_frame_time_callback frameTime{OnFrameTime, kFrameUs};
  g_env(RETRO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK, &frameTime);
  DescribeInput();
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }
RETRO_API void retro_unload_game(void) { EndSession(); }

RETRO_API void retro_reset(void) {
  // The program starts again, on the same content: its unsaved work is kept first, as at a
  // close.
  EndSession();
  StartSession(g_content.empty() ? nullptr : g_content.c_str());
}

RETRO_API void retro_run(void) {
  if (!g_session) return;
  g_poll();
  Session& s = *g_session;
  if (!s.Ended) {
    PollPads();
    // A frame far longer than a frame (the frontend stalled): the machine carries on from
    // where it stood, without a burst of catch-up ticks.
    retro_usec_t step = s.NextStep > 0 ? s.NextStep : kFrameUs;
    if (step * 1000 > host::LiveClock::kStall) step = kFrameUs;
    s.NextStep = 0;
    s.FrameEnd = s.Wall + step * 1000;
    s.Polled = s.Shown = false;
    if (!s.Started) {
      s.Started = true;
      ResumeLoopTellingErrors();
    } else {
      ResumeLoop();
    }
  }
  if (s.Shown || s.Pixels.empty() || !g_canDupe) {
    if (s.Pixels.empty()) s.Show(true);
    g_video(s.Pixels.data(), unsigned(s.Width), unsigned(s.Height), size_t(s.Width) * 4);
  } else {
    g_video(nullptr, unsigned(s.Width), unsigned(s.Height), size_t(s.Width) * 4);  // the same again
  }
}

RETRO_API unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }

// No save states: a session is its files, which the program writes itself.
RETRO_API size_t retro_serialize_size(void) { return 0; }
RETRO_API bool retro_serialize(void*, size_t) { return false; }
RETRO_API bool retro_unserialize(const void*, size_t) { return false; }
RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }

}  // extern "C"
