// The host entry of host.h: the command line, the choice of host, and the end of a run as
// the terminal sees it (the text screen's last lines and the exit status).
#include "host/host.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "host/gamedir.h"
#include "host/headless.h"
#include "host/pad_map.h"
#include "host/screen.h"
#include "host/session.h"
#include "host/signals.h"
#include "host/window.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace host {

static void Usage(FILE* out, const ProgramInfo& info) {
  std::fprintf(out,
               "usage: %s [--headless SCRIPT | --replay SCRIPT] [--record FILE] [--fullscreen] "
               "[--integer-scale] [--gamedir DIR] [--no-pad] [--help] [--version]\n",
               info.Name);
}

static void Help(const ProgramInfo& info, const char* gamedir) {
  Usage(stdout, info);
  std::printf(
      "\n"
      "  --headless SCRIPT  run without a window, keys and screenshots from SCRIPT\n"
      "  --replay SCRIPT    play SCRIPT in the window (the keyboard only closes it)\n"
      "  --record FILE      write the session's keys to FILE as a script\n"
      "  --fullscreen       start in fullscreen (Alt+Enter toggles it)\n"
      "  --integer-scale    scale the screen by whole multiples only\n"
      "  --gamedir DIR      use DIR as the game folder (pictures, levels, settings)\n"
      "  --no-pad           leave gamepads and joysticks alone\n"
      "  --help             show this text\n"
      "  --version          show the version\n"
      "\n"
      "In the window, Print Screen writes a numbered PNG into the game folder (the player's\n"
      "folder when there are two).\n"
      "%s",
      PadHelp(PadLayoutFor(info.Name)));
  try {
    std::printf("\n%s", DescribeGameFolders(FindGameFolders(gamedir, false)).c_str());
  } catch (const HostError& e) {
    std::printf("\n%s\n", e.Message.c_str());
  }
}

// --gamedir's value wherever it stands on the command line, for --help.
static const char* GameDirArgument(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i++)
    if (std::strcmp(argv[i], "--gamedir") == 0) return argv[i + 1];
  return nullptr;
}

static void PrintTextScreen() {
  if (pc::VideoMode() == 0x13) return;
  std::vector<std::string> lines = TextScreenLines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  const char* headless = nullptr;
  const char* replay = nullptr;
  const char* record = nullptr;
  const char* gamedir = nullptr;
  WindowOptions window;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    auto value = [&](const char*& into) {
      if (i + 1 >= argc || into) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--help") {
      Help(info, GameDirArgument(argc, argv));
      return 0;
    } else if (arg == "--version") {
      std::printf("%s %s\n", info.Name, info.Version);
      return 0;
    } else if (arg == "--headless") {
      ok = value(headless);
    } else if (arg == "--replay") {
      ok = value(replay);
    } else if (arg == "--record") {
      ok = value(record);
    } else if (arg == "--gamedir") {
      ok = value(gamedir);
    } else if (arg == "--fullscreen") {
      window.Fullscreen = true;
    } else if (arg == "--integer-scale") {
      window.IntegerScale = true;
    } else if (arg == "--no-pad") {
      window.NoPad = true;
    } else {
      ok = false;
    }
    if (!ok || (headless && replay)) {
      Usage(stderr, info);
      return 2;
    }
  }

  // The game folder, before any window opens.
  try {
    GameFolders folders = FindGameFolders(gamedir, true);
    pc::SetDosFolders(folders.Player, folders.Installed);
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    return 1;
  }

  std::optional<Script> script;
  if (const char* path = headless ? headless : replay) {
    try {
      script = LoadScript(path);
    } catch (const ScriptError& e) {
      if (e.Line > 0)
        std::fprintf(stderr, "%s: %s:%d: %s\n", info.Name, path, e.Line, e.what());
      else
        std::fprintf(stderr, "%s: %s\n", info.Name, e.what());
      return 2;
    }
  }

  CatchEndingSignals(info);
  Recorder recorder;
  std::unique_ptr<HeadlessHost> headlessHost;
  std::unique_ptr<WindowSession> windowSession;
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
      windowSession = OpenWindow(info, window, record ? &recorder : nullptr);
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

  int status;
  try {
    status = run();
    PrintTextScreen();
  } catch (const ScriptEnded&) {
    std::fprintf(stderr, "script ended\n");
    status = 124;
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    status = 1;
  }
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
std::unique_ptr<WindowSession> OpenWindow(const ProgramInfo&, const WindowOptions&, Recorder*) {
  throw HostError{"this build has no window; run with --headless SCRIPT"};
}
}  // namespace host
#endif
