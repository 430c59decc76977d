// The host entry of host.h: the command line, the choice of host, and the end of a run as
// the terminal sees it (the text screen's last lines and the exit status).
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/file_log.h"
#include "host/gamedir.h"
#include "host/host_args.h"
#include "host/script/headless.h"
#include "host/host_settings.h"
#include "host/hotkeys.h"
#include "host/level_overlay.h"
#include "host/messages.h"
#include "host/pad_map.h"
#include "host/screen.h"
#include "host/host_error.h"
#include "host/live_loop.h"
#include "host/script/recorder.h"
#include "host/script/script_player.h"
#include "host/signals.h"
#include "host/text_wrap.h"
#include "host/live_host.h"
#ifdef __EMSCRIPTEN__
#include "host/script/page_headless.h"
#endif
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/replace_file.h"
#include "pc/video.h"

namespace host {

static std::string UsageText(const ProgramInfo& info) {
  const std::string indent(std::string(info.Name).size() + 8, ' ');
  return std::string("usage: ") + info.Name +
         " [--headless SCRIPT | --replay SCRIPT] [--record FILE]\n" + indent +
         "[--fullscreen | --windowed] [--size WxH] [--display N]\n" + indent +
         "[--scale nearest|sharp|integer] [--aspect 4:3|square]\n" + indent +
         "[--no-focus-pause | --focus-pause] [--keyboard LAYOUT]\n" + indent +
         "[--gamedir DIR] [--no-pad]" + (info.LevelFile ? " [--level FILE]" : "") +
         " [--help] [--version]\n";
}

// Every line within 80 columns as written here; WrapText breaks them for a narrower terminal.
// The folders' lines at the end are paths, which are not broken.
static void Help(const ProgramInfo& info, const char* gamedir) {
  std::string text = UsageText(info);
  text +=
      "\n"
      "  --headless SCRIPT  run without a window, keys and screenshots from SCRIPT\n"
      "  --replay SCRIPT    play SCRIPT in the window (the keyboard only closes it)\n"
      "  --record FILE      write the session's keys to FILE as a script\n"
      "  --fullscreen       start on the full screen (Alt+Enter toggles it);\n"
      "                     --windowed: in a window\n"
      "  --size WxH         the window's inside W x H pixels, at least 320x200\n"
      "  --display N        the window and the full screen on display N (from 1)\n"
      "  --scale MODE       sharp (the default): every row and column as big as the\n"
      "                     next, edges crisp; integer: rows whole multiples;\n"
      "                     nearest: plain\n"
      "  --integer-scale    the same as --scale integer\n"
      "  --aspect SHAPE     4:3 (the default): as the monitors of the time showed it;\n"
      "                     square: square pixels, 320x200 times a whole number\n"
      "  --no-focus-pause   keep running while the window is in the background\n"
      "                     (--focus-pause: stand still there, the default)\n"
      "  --keyboard LAYOUT  type with a layout of ours (us, de, fr, uk) instead of the\n"
      "                     desktop's; us types exactly as a US keyboard without a\n"
      "                     driver\n"
      "  --gamedir DIR      use DIR as the game folder (pictures, levels, settings)\n"
      "  --no-pad           leave gamepads and joysticks alone\n";
  if (info.LevelFile)
    text +=
        "  --level FILE       play FILE (any name) alone as level 1, in a folder of its\n"
        "                     own: the game's own levels and the player's are left alone\n";
  text +=
      "  -h, --help         show this text\n"
      "  --version          show the version\n"
      "\n";
  if (info.Keys) text += std::string(info.Keys) + "\n";
  text += std::string(HotkeyHelp()) + "\n";
  text += std::string(PadHelp(info.Pads)) + "\n";
  text +=
      "Keys act by their position; the characters they type (the answers Y and N,\n"
      "+ and -, the forms) follow the desktop's keyboard layout, or the one --keyboard\n"
      "names.\n";
  text += std::string(info.FolderHelp ? info.FolderHelp : "The program runs in its game folder.") +
          "\n";
  text +=
      "Print Screen and F12 write numbered PNG screenshots there (into the player's\n"
      "folder when there are two).\n"
      "What is changed in the window is remembered for the next run: its size, position\n"
      "and display, and fullscreen (Alt+Enter); scaling, aspect and focus pause are\n"
      "read from there too. The options above are for this run only. The file is\n";
  // The file a window run writes: where no home folder is known, none.
  text += (HostSettingsPath().empty() ? "no file (no home folder is known)" : HostSettingsPath()) +
          " (see zk-host.cfg(5)).\n";
  std::fputs(WrapText(text, HelpWidth()).c_str(), stdout);
  // The folders' lines whole, as paths to copy.
  try {
    GameFolders folders = FindGameFolders(gamedir, false, info.FolderMarks);
    std::printf("\n%s", DescribeGameFolders(folders).c_str());
  } catch (const HostError& e) {
    std::printf("\n%s\n", e.Message.c_str());
  }
}

std::string VersionLine(const ProgramInfo& info) {
  std::string line = std::string(info.Name) + " " + info.Version;
  if (!info.TitleLine) return line;
  std::string title = info.TitleLine;
  size_t open = title.rfind(" (");
  if (open != std::string::npos && title.back() == ')')
    title = title.substr(0, open) + ", " + title.substr(open + 2, title.size() - open - 3);
  return line + " (" + title + ")";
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
static void SetOwnFilesForSaves(const ProgramInfo& info) {
  std::vector<std::string> patterns;
  for (const char* const* p = info.OwnFiles; p && *p; ++p) patterns.push_back(*p);
  std::string shots = std::string(info.Name) + "-*.png";
  for (char& c : shots)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  patterns.push_back(shots);
  pc::SetOwnFiles(std::move(patterns));
}

static LiveOptions WindowOptions(const HostArgs& args, const ProgramInfo& info) {
  LiveOptions window;
  window.NoPad = args.NoPad;
  window.Keyboard = args.Keyboard;
  // A window run starts from the remembered settings; a headless run neither reads nor
  // writes them. The command line's options are for this run only: they are laid over the
  // remembered settings here, and what is written back at the end is the remembered settings
  // with what the player changed in the window.
  if (!args.Headless) {
    std::string problem;
    window.Remembered = ReadHostSettings(HostSettingsPath(), problem);
    if (!problem.empty())
      std::fprintf(stderr, "%s: %s; it is ignored and written anew at the end\n", info.Name,
                   problem.c_str());
  }
  window.Settings = window.Remembered;
  if (args.Fullscreen) window.Settings.Fullscreen = *args.Fullscreen;
  if (args.Scale) window.Settings.Scale = *args.Scale;
  if (args.Shape) window.Settings.Shape = *args.Shape;
  if (args.FocusPause) window.Settings.FocusPause = *args.FocusPause;
  if (args.Size) window.Settings.Width = args.Size->Width, window.Settings.Height = args.Size->Height;
  if (args.Display) window.Settings.Display = *args.Display, window.DisplayChosen = true;
  return window;
}

// The script of --headless or --replay, or nothing after saying what is wrong with it.
static std::optional<Script> ScriptOf(const char* path, const ProgramInfo& info) {
  try {
    return LoadScript(path, info.OwnFiles);
  } catch (const ScriptError& e) {
    if (e.Line > 0)
      std::fprintf(stderr, "%s: %s:%d: %s\n", info.Name, path, e.Line, e.what());
    else
      std::fprintf(stderr, "%s: %s\n", info.Name, e.what());
    return std::nullopt;
  }
}

namespace {

int RunHost(int argc, char** argv, const ProgramInfo& info, int (*run)(), OpenLive open) {
  HostArgs args = ParseHostArgs(std::vector<std::string>(argv + (argc > 0), argv + argc));
  switch (args.What) {
    case HostArgs::Help:
      Help(info, args.GameDir ? args.GameDir->c_str() : nullptr);
      return 0;
    case HostArgs::Version:
      std::printf("%s\n", VersionLine(info).c_str());
      return 0;
    case HostArgs::Refused:
      std::fprintf(stderr, "%s: %s; try --help\n", info.Name, args.Error.c_str());
      return 2;
    case HostArgs::Run:
      break;
  }
  if (args.Level && !info.LevelFile) {
    std::fprintf(stderr, "%s: unknown option \"--level\"; try --help\n", info.Name);
    return 2;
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
    // Whatever route a name takes (a link, a folder that is one), the installed data stays
    // as installed, also for root.
    pc::SetWriteProtectedFolder(InstalledDataFolder());
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    return 1;
  }
  // One level alone: its folder lasts as long as the run.
  std::unique_ptr<LevelOverlay> overlay;
  if (args.Level) {
    try {
      overlay = std::make_unique<LevelOverlay>(*args.Level, info.LevelFile, info.LevelPrefix);
    } catch (const HostError& e) {
      std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
      return 1;
    }
  }

  // The program's own files: what no host output may be written over, and (with the
  // screenshots the window names after the program) whose interrupted saves may be tidied.
  SetOwnFilesForSaves(info);
  // A recording that could not be written is said before the program starts.
  if (record) {
    const std::string refused = RecordingRefused(record, info.OwnFiles);
    if (!refused.empty()) {
      std::fprintf(stderr, "%s: %s\n", info.Name, refused.c_str());
      return 2;
    }
  }

  std::optional<Script> script;
  if (const char* path = headless ? headless : replay)
    if (!(script = ScriptOf(path, info))) return 2;

  CatchEndingSignals(info);
  Recorder recorder;
  std::vector<FileHash> expected;
  if (script) expected = script->FileHashes;
  HeadlessHost headlessHost;
  std::optional<ScriptPlayer> headlessScript;
#ifdef __EMSCRIPTEN__
  // The page's program still runs on the page's one stack, its hosts inside its waits.
  std::unique_ptr<PageHeadless> pageHeadless;
#endif
  std::unique_ptr<LiveSession> windowSession;
  uint32_t start = 0;
  try {
    if (headless) {
      start = script->StartTimeOfDay;
#ifdef __EMSCRIPTEN__
      pageHeadless = std::make_unique<PageHeadless>(std::move(*script), info.Close,
                                                    record ? &recorder : nullptr);
      pc::AttachHost(pageHeadless.get());
#else
      headlessScript.emplace(std::move(*script));
#endif
      pc::SetStartTimeOfDay(start);
    } else {
      if (replay) window.Replay = std::move(script);
      if (!open) throw HostError{"this build has no window; run with --headless SCRIPT"};
      windowSession = open(info, window, record ? &recorder : nullptr);
      start = windowSession->StartTimeOfDay();
    }
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    return 1;
  }
  if (record) {
    RecordEndingIn(&recorder);
    std::string error;
    if (!recorder.Open(record, start, error, info.OwnFiles)) {
      std::fprintf(stderr, "%s: %s\n", info.Name, error.c_str());
      pc::AttachHost(nullptr);
      return 1;
    }
  }

  FileLog files(info.Name, record ? &recorder : nullptr, std::move(expected));
  // The live loop drives the program, in the front end the run has; the page's host still
  // waits inside the program's own calls.
  LoopOptions loop;
  loop.Info = &info;
  loop.Record = record ? &recorder : nullptr;
  loop.Keyboard = args.Keyboard;
  loop.Shots = window.Settings;
  FrontEnd* front = nullptr;
#ifndef __EMSCRIPTEN__
  if (headlessScript) {
    front = &headlessHost;
    loop.Virtual = true;
    loop.Replay = &*headlessScript;
  } else if (windowSession && (front = windowSession->Front())) {
    loop.Replay = windowSession->Replay();
    loop.Refresh = windowSession->Refresh();
  }
#endif
  int status;
  try {
    status = front ? LiveLoop(*front, loop).Run(run) : run();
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
    // The run cannot go on (a recording or a script's file that cannot be written): what the
    // user would lose is kept as an ending signal keeps it.
    KeepUnsavedWorkOnce();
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

}  // namespace

int HostMainWith(int argc, char** argv, const ProgramInfo& info, int (*run)(), OpenLive open) {
  int status = RunHost(argc, argv, info, run, open);
#ifdef __EMSCRIPTEN__
  // In a page the program has slept through the browser's display frames, so what main
  // returns reaches no one: the page learns the status from the exit itself.
  std::exit(status);
#endif
  return status;
}

}  // namespace host
