// The host entry of host.h: the command line, the choice of host, and the end of a run as
// the terminal sees it (the text screen's last lines and the exit status).
#include "host/host.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "host/file_log.h"
#include "host/gamedir.h"
#include "host/host_args.h"
#include "host/script/headless.h"
#include "host/host_settings.h"
#include "host/hotkeys.h"
#include "host/layouts.h"
#include "host/messages.h"
#include "host/pad_map.h"
#include "host/scaling.h"
#include "host/screen.h"
#include "host/host_error.h"
#include "host/live_input.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "host/signals.h"
#include "host/live_host.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace host {

static void Usage(FILE* out, const ProgramInfo& info) {
  std::fprintf(out,
               "usage: %s [--headless SCRIPT | --replay SCRIPT] [--record FILE]\n"
               "         [--fullscreen | --windowed] [--scale nearest|sharp|integer]\n"
               "         [--no-focus-pause | --focus-pause] [--keyboard LAYOUT] [--gamedir DIR]\n"
               "         [--no-pad] [--help] [--version]\n",
               info.Name);
}

static void Help(const ProgramInfo& info, const char* gamedir) {
  Usage(stdout, info);
  std::printf(
      "\n"
      "  --headless SCRIPT  run without a window, keys and screenshots from SCRIPT\n"
      "  --replay SCRIPT    play SCRIPT in the window (the keyboard only closes it)\n"
      "  --record FILE      write the session's keys to FILE as a script\n"
      "  --fullscreen       start in fullscreen (Alt+Enter toggles it); --windowed: not\n"
      "  --scale MODE       sharp (the default): every row and column as big as the next,\n"
      "                     edges crisp; integer: rows whole multiples; nearest: plain\n"
      "  --integer-scale    the same as --scale integer\n"
      "  --no-focus-pause   keep running while the window is in the background\n"
      "                     (--focus-pause: stand still there, the default)\n"
      "  --keyboard LAYOUT  type with a layout of ours (us, de, fr, uk) instead of the\n"
      "                     desktop's; us types exactly as a US keyboard without a driver\n"
      "  --gamedir DIR      use DIR as the game folder (pictures, levels, settings)\n"
      "  --no-pad           leave gamepads and joysticks alone\n"
      "  --help             show this text\n"
      "  --version          show the version\n"
      "\n");
  if (info.Keys) std::printf("%s\n", info.Keys);
  std::printf("%s\n", HotkeyHelp());
  std::printf("%s\n", PadHelp(info.Pads));
  std::printf(
      "Keys act by their position; the characters they type (the answers Y and N, + and -,\n"
      "the forms) follow the desktop's keyboard layout, or the one --keyboard names.\n");
  std::printf(
      "%s Print Screen and F12 write numbered\n"
      "PNG screenshots there (into the player's folder when there are two).\n"
      "The window's size, position, fullscreen, scaling and focus pause are remembered in\n"
      "%s.\n",
      info.FolderHelp ? info.FolderHelp : "The program runs in its game folder.",
      // The file a window run writes: where no home folder is known, none.
      HostSettingsPath().empty() ? "no file (no home folder is known)"
                                 : HostSettingsPath().c_str());
  try {
    GameFolders folders = FindGameFolders(gamedir, false, info.FolderMarks);
    std::printf("\n%s", DescribeGameFolders(folders).c_str());
  } catch (const HostError& e) {
    std::printf("\n%s\n", e.Message.c_str());
  }
}

// The window's settings as the player left them, for the next run.
static void RememberSettings(const ProgramInfo& info, const LiveSession& window) {
  std::optional<HostSettings> settings = window.Settings();
  std::string error;
  if (settings && !WriteHostSettings(HostSettingsPath(), *settings, error))
    std::fprintf(stderr, "%s: %s\n", info.Name, error.c_str());
}

static void PrintTextScreen() {
  if (pc::VideoMode() == 0x13) return;
  std::vector<std::string> lines = TextScreenLines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The window's options: the remembered settings (a window run starts from them; a headless
// run neither reads nor writes them) with the command line's laid over them.
static LiveOptions WindowOptions(const HostArgs& args, const ProgramInfo& info) {
  LiveOptions window;
  window.NoPad = args.NoPad;
  window.Keyboard = args.Keyboard;
  if (!args.Headless) {
    std::string problem;
    window.Settings = ReadHostSettings(HostSettingsPath(), problem);
    if (!problem.empty())
      std::fprintf(stderr, "%s: %s; it is ignored and written anew at the end\n", info.Name,
                   problem.c_str());
  }
  if (args.Fullscreen) window.Settings.Fullscreen = *args.Fullscreen;
  if (args.Scale) window.Settings.Scale = *args.Scale;
  if (args.FocusPause) window.Settings.FocusPause = *args.FocusPause;
  return window;
}

// The script of --headless or --replay, or nothing after saying what is wrong with it.
static std::optional<Script> ScriptOf(const char* path, const ProgramInfo& info) {
  try {
    return LoadScript(path);
  } catch (const ScriptError& e) {
    if (e.Line > 0)
      std::fprintf(stderr, "%s: %s:%d: %s\n", info.Name, path, e.Line, e.what());
    else
      std::fprintf(stderr, "%s: %s\n", info.Name, e.what());
    return std::nullopt;
  }
}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  HostArgs args = ParseHostArgs(std::vector<std::string>(argv + (argc > 0), argv + argc));
  switch (args.What) {
    case HostArgs::Help:
      Help(info, args.GameDir ? args.GameDir->c_str() : nullptr);
      return 0;
    case HostArgs::Version:
      std::printf("%s %s\n", info.Name, info.Version);
      return 0;
    case HostArgs::Refused:
      std::fprintf(stderr, "%s: %s\n", info.Name, args.Error.c_str());
      if (args.Usage) Usage(stderr, info);
      return 2;
    case HostArgs::Run:
      break;
  }
  const char* headless = args.Headless ? args.Headless->c_str() : nullptr;
  const char* replay = args.Replay ? args.Replay->c_str() : nullptr;
  const char* record = args.Record ? args.Record->c_str() : nullptr;
  const char* gamedir = args.GameDir ? args.GameDir->c_str() : nullptr;
  LiveOptions window = WindowOptions(args, info);

  // The game folder, before any window opens.
  try {
    GameFolders folders = FindGameFolders(gamedir, true, info.FolderMarks);
    pc::SetDosFolders(folders.Player, folders.Installed);
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    return 1;
  }

  std::optional<Script> script;
  SetProgramFiles(info.OwnFiles);
  if (const char* path = headless ? headless : replay)
    if (!(script = ScriptOf(path, info))) return 2;

  CatchEndingSignals(info);
  Recorder recorder;
  std::vector<FileHash> expected;
  if (script) expected = script->FileHashes;
  std::unique_ptr<HeadlessHost> headlessHost;
  std::unique_ptr<LiveSession> windowSession;
  uint32_t start = 0;
  try {
    if (headless) {
      start = script->StartTimeOfDay;
      headlessHost = std::make_unique<HeadlessHost>(std::move(*script), info.Close,
                                                    record ? &recorder : nullptr);
      pc::AttachHost(headlessHost.get());
      pc::SetStartTimeOfDay(start);
    } else {
      if (replay) window.Replay = std::move(script);
      windowSession = OpenLiveHost(info, window, record ? &recorder : nullptr);
      start = windowSession->StartTimeOfDay();
    }
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    return 1;
  }
  if (record) {
    RecordEndingIn(&recorder);
    std::string error;
    if (!recorder.Open(record, start, error)) {
      std::fprintf(stderr, "%s: %s\n", info.Name, error.c_str());
      pc::AttachHost(nullptr);
      return 1;
    }
  }

  FileLog files(info.Name, record ? &recorder : nullptr, std::move(expected));
  int status;
  try {
    status = run();
    PrintTextScreen();
    if (status != 0 && pc::VideoMode() != 0x13) {
      std::string help = HelpfulLine(info, TextScreenLines(), files);
      if (!help.empty()) std::fprintf(stderr, "%s\n", help.c_str());
    }
  } catch (const ScriptEnded&) {
    std::fprintf(stderr, "script ended\n");
    status = 124;
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    status = 1;
  }
  if (windowSession) RememberSettings(info, *windowSession);
  if (record) {
    // A recording that could not be written whole is a failed run, whatever the program did.
    std::string error;
    if (!recorder.End(pc::Now(), error) && status != 1) {
      std::fprintf(stderr, "%s: %s\n", info.Name, error.c_str());
      status = 1;
    }
  }
  RecordEndingIn(nullptr);
  pc::AttachHost(nullptr);
  // Ended from outside: the status says by which signal, as a shell's would.
  if (EndingSignal() != 0) status = 128 + EndingSignal();
  return status;
}

}  // namespace host

#ifndef ZK_HAVE_WINDOW
namespace host {
void AllowInvisibleDisplay() {}
std::unique_ptr<LiveSession> OpenLiveHost(const ProgramInfo&, const LiveOptions&, Recorder*) {
  throw HostError{"this build has no window; run with --headless SCRIPT"};
}
}  // namespace host
#endif
